// Mounting, serving and unmounting the disk, and the count of flushes that arms the cut. The
// requests are served one at a time on one thread: the disk is memory, and one thread keeps
// the order of the requests the order in which the disk sees them.
#include "tests/powercut/PowerCutMount.h"

#define FUSE_USE_VERSION 312
#include <fuse_lowlevel.h>

#include <pthread.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>

namespace {
// The process a thread belongs to ("Tgid:" of its status), or 0.
pid_t processOf(int tid)
{
    std::ifstream status("/proc/" + std::to_string(tid) + "/status");
    std::string key;
    pid_t tgid = 0;
    while (status >> key)
        if (key == "Tgid:" && status >> tgid)
            return tgid;
    return 0;
}
} // namespace

CPowerCutMount::CPowerCutMount(CPowerCutDisk* disk, const std::string& mountpoint)
    : m_disk(disk), m_mountpoint(mountpoint)
{
    // default_permissions: the kernel checks access by the modes the disk reports.
    const char* argv[] = {"powercut_fs", "-o", "default_permissions,fsname=powercut,subtype=powercut"};
    struct fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
    m_session = fuse_session_new(&args, &PowerCut_ops(), sizeof(fuse_lowlevel_ops), this);
    fuse_opt_free_args(&args);
    if (!m_session) {
        m_why = "fuse_session_new failed (is /dev/fuse there and readable?)";
        return;
    }
    if (fuse_session_mount(m_session, m_mountpoint.c_str()) != 0) {
        m_why = "cannot mount a FUSE file system on " + m_mountpoint + " (needs /dev/fuse and root or fusermount3)";
        fuse_session_destroy(m_session);
        m_session = nullptr;
        return;
    }
    m_mounted = true;
    m_loop = std::thread([this] { fuse_session_loop(m_session); });
}

CPowerCutMount::~CPowerCutMount()
{
    if (m_mounted)
        unmount(PowerCut_FlushedOnly);
}

void CPowerCutMount::cutAtFlush(int n)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_cutAt = n;
}

bool CPowerCutMount::cutMade()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cut;
}

std::vector<std::string> CPowerCutMount::flushes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_flushes;
}

bool CPowerCutMount::passFlush(PowerCut_Ino ino, bool folder, bool dataOnly, int pid)
{
    m_flushes.push_back(std::string(folder     ? "fsync folder "
                                    : dataOnly ? "fdatasync "
                                               : "fsync ") +
                        m_disk->pathOf(ino));
    if (m_cutAt == 0 || int(m_flushes.size()) != m_cutAt)
        return true;
    m_cut = true;
    const pid_t victim = processOf(pid);
    if (victim > 0 && victim != getpid())
        kill(victim, SIGKILL);
    return false;
}

void CPowerCutMount::unmount(PowerCut_CutKind kind)
{
    if (!m_mounted)
        return;
    // A killed process's files are closed as it is reaped; until then the mount is busy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool gone;
    while (!(gone = umount2(m_mountpoint.c_str(), 0) == 0) && errno == EBUSY &&
           std::chrono::steady_clock::now() < deadline)
        usleep(10000);
    // The kernel ends the connection as the file system goes, and the loop with it. A mount
    // still busy (a process of the suite's that hangs on) is detached, and the loop told to end
    // and woken from its read by a signal, so that the suite fails instead of waiting for ever.
    if (!gone) {
        umount2(m_mountpoint.c_str(), MNT_DETACH);
        fuse_session_exit(m_session);
        struct sigaction wake = {};
        wake.sa_handler = [](int) {};
        sigaction(SIGUSR2, &wake, nullptr);
        pthread_kill(m_loop.native_handle(), SIGUSR2);
    }
    m_loop.join();
    // Gone already: this only lets the session go of its device and the mount point's name.
    fuse_session_unmount(m_session);
    fuse_session_destroy(m_session);
    m_session = nullptr;
    m_mounted = false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_disk->cut(kind);
}
