// One folder handle, reopened only when the folder changes; a folder that could not be opened is
// tried again by the next read, as before it was held. Whether the folder is distant is asked
// once per open where the caller wants to know (fstatfs): a network file system's or a FUSE server's type, which the kernel
// reports for the mount, not anything the folder's own server could claim.
#include "platform/posix/PosixHeldFolder.h"

#include "platform/posix/PosixLinkTree.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
bool distant(int fd)
{
    struct statfs st;
    if (fd < 0 || fstatfs(fd, &st) != 0)
        return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x65735546: // FUSE (sshfs, rclone, gvfs's fuse)
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x5346414F: // AFS
    case 0x47504653: // GPFS
        return true;
    default:
        return false;
    }
}
} // namespace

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
    auto handle = std::make_shared<PosixHeldFolder_Handle>(fd, err, askDistant && distant(fd));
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
