// The run of another program with a deadline (see PosixProgram.h).
#include "platform/posix/PosixProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Starts a child with its output on two pipes, gathers both streams into one result and reaps the
// child. The order matters: the parent drops its write ends after the spawn, reads until both
// streams end or time runs out, kills a late child, and only then collects its status.
extern char** environ;

namespace {
long long nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Reads both pipes until they close or the deadline passes; false at the deadline.
bool readUntilClosed(int outFd, int errFd, long long deadline, PosixProgram_Result* r)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&r->out, &r->err};
    int open = 2;
    while (open > 0) {
        // Taken anew each round, so neither a signal nor a trickle of output stretches the
        // deadline.
        const long long left = deadline - nowMs();
        if (left <= 0)
            return false;
        int n = poll(fds, 2, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come without POLLIN; the read then returns 0, which marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[8192];
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips a negative descriptor, so an ended pipe no longer wakes the loop; the
                // caller still closes the real one.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return true;
}
} // namespace

PosixProgram_Result PosixProgram_run(const std::vector<std::string>& argv, int timeoutMs)
{
    PosixProgram_Result r;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return r.err = std::strerror(errno), r;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        r.err = std::strerror(errno);
        close(outPipe[0]), close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies at 1 and 2 lack close-on-exec and so outlive the exec.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With a write end still open here, the reads would never see the end of the stream.
    close(outPipe[1]), close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]), close(errPipe[0]);
        r.spawnError = spawned;
        r.err = argv[0] + ": " + std::strerror(spawned);
        return r;
    }
    const bool ended = readUntilClosed(outPipe[0], errPipe[0], nowMs() + timeoutMs, &r);
    close(outPipe[0]), close(errPipe[0]);
    // Must precede the wait, which otherwise lasts as long as the child does.
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        r.err = argv[0] + " gave no answer within " + std::to_string(timeoutMs) + " ms";
        return r;
    }
    // Exit status 3 gives ran true and exitCode 3; death by signal 9 gives ran false, exitCode -1
    // and an err that replaces the text read.
    r.ran = WIFEXITED(status);
    r.exitCode = r.ran ? WEXITSTATUS(status) : -1;
    if (!r.ran)
        r.err = argv[0] + " ended by signal " + std::to_string(WTERMSIG(status));
    return r;
}
