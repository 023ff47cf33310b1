// One folder handle, reopened only when the folder changes.
#include "platform/posix/HeldFolder.h"

#include <fcntl.h>
#include <unistd.h>

int PosixHeldFolder::open(std::string_view folder)
{
    if (m_fd >= 0 && folder == m_path)
        return m_fd;
    release();
    m_path.assign(folder);
    m_fd = ::open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return m_fd;
}

void PosixHeldFolder::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
