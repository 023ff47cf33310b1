// One folder handle, reopened only when the folder changes; a folder that could not be opened is
// tried again by the next read, as before it was held. Whether the folder is distant is asked
// once per open where the caller wants to know (fstatfs): a network file system's or a FUSE server's type, which the kernel
// reports for the mount, not anything the folder's own server could claim.
#include "platform/posix/PosixHeldFolder.h"

#include "platform/posix/PosixLinkTree.h"
#include "platform/posix/PosixFileFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>


PosixFile_Status PosixHeldFolder_Handle::failure() const
{
    return refused.result != PosixFile_Ok ? refused : PosixFile_failure(err, "stat");
}

PosixHeldFolder_Handle::~PosixHeldFolder_Handle()
{
    if (fd >= 0)
        ::close(fd);
}

int PosixHeldFolder::open(std::string_view folder, bool askDistant)
{
    if (m_handle && m_handle->fd >= 0 && folder == m_path)
        return m_handle->fd;
    release();
    m_path.assign(folder);
    PosixFile_Status refused;
    const int fd = PosixLinkTree_open(m_path, O_PATH | O_DIRECTORY | O_CLOEXEC, &refused);
    const int err = fd < 0 ? errno : 0;
    auto handle = std::make_shared<PosixHeldFolder_Handle>(fd, err, askDistant && PosixFile_onDistantFs(fd));
    handle->judged = PosixLinkTree_below(m_path) != std::string::npos;
    handle->refused = std::move(refused);
    m_handle = std::move(handle);
    errno = m_handle->err;
    return fd;
}

void PosixHeldFolder::release()
{
    m_handle.reset();
    m_path.clear();
}
