// One folder handle, reopened only when the folder changes; a folder that could not be opened is
// tried again by the next read, as before it was held. Whether the folder is distant is asked
// once per open where the caller wants to know (fstatfs): a network file system's or a FUSE server's type, which the kernel
// reports for the mount, not anything the folder's own server could claim.
#include "platform/posix/PosixHeldFolder.h"

#include "platform/posix/PosixFileFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>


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
    const int fd = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int err = fd < 0 ? errno : 0;
    m_handle = std::make_shared<const PosixHeldFolder_Handle>(fd, err, askDistant && PosixFile_onDistantFs(fd));
    errno = m_handle->err;
    return fd;
}

void PosixHeldFolder::release()
{
    m_handle.reset();
    m_path.clear();
}
