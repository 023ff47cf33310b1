// One folder handle, reopened only when the folder changes; a folder that could not be opened is
// tried again by the next read, as before it was held.
#include "platform/posix/HeldFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

PosixHeldFolder_Handle::~PosixHeldFolder_Handle()
{
    if (fd >= 0)
        ::close(fd);
}

int PosixHeldFolder::open(std::string_view folder)
{
    if (m_handle && m_handle->fd >= 0 && folder == m_path)
        return m_handle->fd;
    release();
    m_path.assign(folder);
    const int fd = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    m_handle = std::make_shared<const PosixHeldFolder_Handle>(fd, fd < 0 ? errno : 0);
    errno = m_handle->err;
    return fd;
}

void PosixHeldFolder::release()
{
    m_handle.reset();
    m_path.clear();
}
