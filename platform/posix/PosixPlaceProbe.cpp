// Probing places in child processes. The child does nothing but system calls (open, fstat,
// getdents64, write, _exit), which stay safe after fork whatever the parent held; the parent
// reaps each child it heard from and, for one it killed, tries once without blocking and
// otherwise leaves it to the system at exit rather than wait on a process stuck in the kernel.
#include "platform/posix/PosixPlaceProbe.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixPathMap.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {
// The host path of a place's root, or empty when the drive table and the mounts know none.
std::string rootOf(const std::string& place)
{
    char utf8[1024];
    posixfs::WinPath p;
    if (!CodePage_toUtf8(place.c_str(), utf8, sizeof utf8) || !posixfs::parseWindows(std::string(utf8) + "\\", p))
        return {};
    if (p.drive)
        return posixfs::driveFolder(p.drive);
    std::string root;
    return posixfs::shareRoot(p.server, p.share, root) ? root : std::string();
}

[[noreturn]] void childProbe(const std::string& root, int out)
{
    char answer = 'N';
    int fd = open(root.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        alignas(8) char buf[4096];
        if (syscall(SYS_getdents64, fd, buf, sizeof buf) >= 0)
            answer = 'A';
    }
    ssize_t ignored = write(out, &answer, 1);
    (void)ignored;
    _exit(0);
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
};

Child startProbe(const std::string& root)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        childProbe(root, pipeFds[1]);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return {};
    }
    return {pid, pipeFds[0]};
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void finish(Child& c, bool answered)
{
    close(c.fd);
    c.fd = -1;
    if (!answered)
        kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, answered ? 0 : WNOHANG);
}
} // namespace

std::string PosixPlace_of(const char* winPath)
{
    char utf8[1024];
    posixfs::WinPath p;
    if (!CodePage_toUtf8(winPath, utf8, sizeof utf8) || !posixfs::parseWindows(utf8, p))
        return {};
    std::string key = p.drive ? std::string(1, p.drive) + ":" : "\\\\" + p.server + "\\" + p.share;
    char back[1024];
    return CodePage_fromUtf8(TextAscii_upper(key).c_str(), back, sizeof back) ? back : std::string();
}

std::vector<PosixPlace_State> PosixPlace_probe(const std::vector<std::string>& places, int timeoutMs)
{
    std::vector<PosixPlace_State> states(places.size(), PosixPlace_NotMapped);
    std::vector<Child> children(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        std::string root = rootOf(places[i]);
        if (!root.empty())
            children[i] = startProbe(root);
    }
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].fd >= 0) {
                fds.push_back({children[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        long long left = deadline - nowMs();
        if (fds.empty() || left <= 0)
            break;
        if (poll(fds.data(), fds.size(), int(left)) < 0)
            continue; // a signal: the deadline still holds
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents)
                continue;
            char answer = 0;
            Child& c = children[which[k]];
            if (read(c.fd, &answer, 1) == 1 && answer == 'A')
                states[which[k]] = PosixPlace_Answers;
            finish(c, true);
        }
    }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].fd >= 0) {
            states[i] = PosixPlace_Silent;
            finish(children[i], false);
        }
    return states;
}
