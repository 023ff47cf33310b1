// Probing places in child processes, and the run's record of the network mounts. The child makes
// system calls and glibc's realpath, whose allocations stay safe after fork (glibc resets its
// allocator's locks in the child); it writes one answer, a state letter, an errno, the resolved
// path and, when asked, the folder's names, and exits. The parent reads each child's answer to its
// end, reaps a child it heard from and, for one it killed, tries once without blocking and
// otherwise leaves it to the system at exit rather than wait on a process stuck in the kernel.
//
// The local walk of PosixPlace_locate is realpath's, one name at a time: lstat of each name and
// readlink of each link, up to 40 links (the kernel's own limit), but before each name it asks the
// mount table whether the name is, or lies in, a network mount, and stops there untouched.
#include "platform/posix/PosixPlaceProbe.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixMountTable.h"
#include "platform/posix/PosixPathMap.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"
#include "text/TextCatalogue.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

namespace {
int g_timeoutMs = 3000;

struct MountRecord {
    PosixPlace_State state = PosixPlace_Answers;
    int err = 0;
    bool heard = false; // a probe's child answered from it
};
std::map<std::string, MountRecord> g_mounts;

// errno values with which a mount says its server or connection is gone, as opposed to a name
// that is not there or not allowed.
bool isGoneErrno(int e)
{
    switch (e) {
    case ENOTCONN:
    case EIO:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case ESTALE:
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
    case EREMOTEIO:
        return true;
    default:
        return false;
    }
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > at)
            names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

std::string joined(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string parentOf(const std::string& dir)
{
    size_t slash = dir.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// --- the child --------------------------------------------------------------------------------

// Answer: letter ('A' answered, 'N' answered that the path is no usable folder, 'G' gone), the
// errno (4 bytes), the resolved path and the names, each ended by a NUL.
void writeAll(int out, const char* data, size_t size)
{
    while (size) {
        ssize_t n = write(out, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

[[noreturn]] void answer(int out, char letter, int err, const char* path)
{
    char head[5] = {letter};
    std::memcpy(head + 1, &err, sizeof err);
    writeAll(out, head, sizeof head);
    writeAll(out, path, std::strlen(path) + 1);
    _exit(0);
}

[[noreturn]] void childProbe(const std::string& path, bool wantFolder, bool listNames, int out)
{
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real))
        answer(out, isGoneErrno(errno) ? 'G' : 'N', errno, "");
    int fd = open(real, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        answer(out, isGoneErrno(errno) ? 'G' : 'N', errno, real);
    if (!S_ISDIR(st.st_mode))
        answer(out, wantFolder ? 'N' : 'A', wantFolder ? ENOTDIR : 0, real);
    alignas(8) char buf[8192];
    long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n < 0)
        answer(out, isGoneErrno(errno) ? 'G' : 'N', errno, real);
    char head[5] = {'A'};
    writeAll(out, head, sizeof head);
    writeAll(out, real, std::strlen(real) + 1);
    while (listNames && n > 0) {
        for (long at = 0; at < n;) {
            auto* e = reinterpret_cast<struct dirent64*>(buf + at);
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                writeAll(out, e->d_name, std::strlen(e->d_name) + 1);
            at += e->d_reclen;
        }
        n = syscall(SYS_getdents64, fd, buf, sizeof buf);
    }
    _exit(0);
}

// --- the parent -------------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string got;
};

struct Outcome {
    PosixPlace_State state = PosixPlace_NotMapped;
    int err = 0;
    std::string resolved;
    std::vector<std::string> names;
};

Child startProbe(const std::string& path, bool wantFolder, bool listNames)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        childProbe(path, wantFolder, listNames, pipeFds[1]);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return {};
    }
    return {pid, pipeFds[0], {}};
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Outcome parsed(const std::string& got)
{
    Outcome o;
    if (got.size() < 6)
        return o; // the child died before it could answer: nothing known of the place
    std::memcpy(&o.err, got.data() + 1, sizeof o.err);
    o.state = got[0] == 'A' ? PosixPlace_Answers : got[0] == 'G' ? PosixPlace_Gone : PosixPlace_NotMapped;
    size_t at = 5, end = got.find('\0', at);
    o.resolved = got.substr(at, end - at);
    for (at = end + 1; at < got.size(); at = end + 1) {
        end = got.find('\0', at);
        if (end == std::string::npos)
            break;
        o.names.push_back(got.substr(at, end - at));
    }
    return o;
}

// Waits for every child until the deadline; a child not done by then is killed and Silent.
std::vector<Outcome> awaitAll(std::vector<Child>& children, int timeoutMs)
{
    std::vector<Outcome> out(children.size());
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
            Child& c = children[which[k]];
            char buf[4096];
            ssize_t n = read(c.fd, buf, sizeof buf);
            if (n > 0) {
                c.got.append(buf, size_t(n));
                continue;
            }
            close(c.fd);
            c.fd = -1;
            waitpid(c.pid, nullptr, 0); // it has written its answer and is exiting
            out[which[k]] = parsed(c.got);
        }
    }
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].fd >= 0) {
            close(children[i].fd);
            children[i].fd = -1;
            kill(children[i].pid, SIGKILL);
            waitpid(children[i].pid, nullptr, WNOHANG);
            out[i].state = PosixPlace_Silent;
        }
    return out;
}

// What a probe of a place on mount taught about the mount: any answer, even "no such folder",
// means its server answered.
void record(const std::string& mount, const Outcome& o)
{
    if (mount.empty())
        return;
    MountRecord& r = g_mounts[mount];
    if (o.state == PosixPlace_Silent || o.state == PosixPlace_Gone) {
        r.state = o.state;
        r.err = o.err;
    } else {
        r.heard = true;
    }
}

Outcome probeOne(const std::string& path, const std::string& mount, bool wantFolder, bool listNames)
{
    std::vector<Child> children{startProbe(path, wantFolder, listNames)};
    if (children[0].pid < 0)
        return {PosixPlace_NotMapped, EAGAIN, {}, {}};
    Outcome o = awaitAll(children, g_timeoutMs)[0];
    record(mount, o);
    return o;
}

// The host path of a place's root as the drive table or the mounts name it, not looked into.
std::string rootOf(const std::string& place)
{
    char utf8[1024];
    posixfs::WinPath p;
    if (!CodePage_toUtf8(place.c_str(), utf8, sizeof utf8) || !posixfs::parseWindows(std::string(utf8) + "\\", p))
        return {};
    if (p.drive)
        return posixfs::driveEntry(p.drive);
    std::string root;
    return posixfs::shareRoot(p.server, p.share, root) ? root : std::string();
}
} // namespace

void PosixPlace_setTimeout(int ms) { g_timeoutMs = ms > 0 ? ms : 1; }
int PosixPlace_timeoutMs() { return g_timeoutMs; }
void PosixPlace_forget() { g_mounts.clear(); }

PosixPlace_Where PosixPlace_locate(const std::string& hostPath)
{
    PosixPlace_Where w;
    std::vector<std::string> todo = splitPath(hostPath); // the names still to walk, the next last
    std::reverse(todo.begin(), todo.end());
    std::string cur = "/";
    int links = 0;
    auto rest = [&](std::string at) {
        for (size_t i = todo.size(); i-- > 0;)
            at = joined(at, todo[i]);
        return at;
    };
    PosixMount_Entry m;
    if (hostPath.empty() || hostPath[0] != '/') {
        w.path = hostPath;
        w.err = ENOENT;
        return w;
    }
    if (PosixMountTable_holding("/", &m) && m.network) {
        w.mount = m.point;
        w.path = rest("/");
        return w;
    }
    while (!todo.empty()) {
        std::string name = todo.back();
        todo.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            cur = parentOf(cur);
            continue;
        }
        std::string next = joined(cur, name);
        if (PosixMountTable_holding(next, &m) && m.network) {
            if (m.point == next && !todo.empty() && todo.back() == "..") {
                todo.pop_back(); // a mount point is a folder: its ".." is where the walk stands
                continue;
            }
            w.mount = m.point;
            w.path = rest(next);
            return w;
        }
        struct stat st;
        if (lstat(next.c_str(), &st) != 0) {
            w.err = errno;
            w.path = rest(next);
            return w;
        }
        if (!S_ISLNK(st.st_mode)) {
            cur = next;
            continue;
        }
        char text[PATH_MAX];
        ssize_t n = readlink(next.c_str(), text, sizeof text - 1);
        if (n <= 0 || ++links > 40) {
            w.err = n <= 0 ? errno : ELOOP;
            w.path = rest(next);
            return w;
        }
        std::string target(text, size_t(n));
        std::vector<std::string> more = splitPath(target);
        todo.insert(todo.end(), more.rbegin(), more.rend());
        if (target[0] == '/')
            cur = "/";
    }
    w.path = cur;
    return w;
}

PosixPlace_State PosixPlace_known(const std::string& mountPoint, int* err)
{
    auto it = g_mounts.find(mountPoint);
    if (err)
        *err = it == g_mounts.end() ? 0 : it->second.err;
    return it == g_mounts.end() ? PosixPlace_Answers : it->second.state;
}

PosixPlace_State PosixPlace_resolve(const std::string& hostPath, std::string* resolved, int* err)
{
    int ignored = 0;
    int& e = err ? *err : ignored;
    e = 0;
    PosixPlace_Where w = PosixPlace_locate(hostPath);
    if (w.mount.empty()) {
        *resolved = w.path;
        e = w.err;
        return w.err ? PosixPlace_NotMapped : PosixPlace_Answers;
    }
    MountRecord& r = g_mounts[w.mount];
    if (r.state != PosixPlace_Answers) {
        e = r.err;
        return r.state;
    }
    if (!r.heard) {
        Outcome o = probeOne(w.path, w.mount, false, false);
        *resolved = o.resolved.empty() ? w.path : o.resolved;
        e = o.err;
        return o.state;
    }
    char real[PATH_MAX];
    if (realpath(w.path.c_str(), real)) {
        *resolved = real;
        return PosixPlace_Answers;
    }
    e = errno;
    *resolved = w.path;
    if (!isGoneErrno(e))
        return PosixPlace_NotMapped;
    r = {PosixPlace_Gone, e, false};
    return PosixPlace_Gone;
}

PosixPlace_State PosixPlace_list(const std::string& hostFolder, std::vector<std::string>* names)
{
    names->clear();
    PosixPlace_Where w = PosixPlace_locate(hostFolder);
    if (w.err)
        return PosixPlace_NotMapped;
    if (!w.mount.empty() && PosixPlace_known(w.mount) != PosixPlace_Answers)
        return PosixPlace_known(w.mount);
    if (!w.mount.empty() && !g_mounts[w.mount].heard) {
        Outcome o = probeOne(w.path, w.mount, true, true);
        *names = std::move(o.names);
        return o.state;
    }
    DIR* d = opendir(w.path.c_str());
    if (!d)
        return PosixPlace_NotMapped;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
            names->push_back(e->d_name);
    closedir(d);
    return PosixPlace_Answers;
}

std::string PosixPlace_why(PosixPlace_State state, const std::string& name, const std::string& mountPoint, int err,
                           int timeoutMs)
{
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", (timeoutMs ? timeoutMs : g_timeoutMs) / 1000.0);
    const std::string at = mountPoint.empty() ? std::string() : TextCatalogue_fill(TEXT_T(" (mounted at %s)"), {mountPoint});
    switch (state) {
    case PosixPlace_Silent:
        return TextCatalogue_fill(TEXT_T("%s did not answer within %s s%s"), {name, secs, at});
    case PosixPlace_Gone:
        return mountPoint.empty() ? TextCatalogue_fill(TEXT_T("%s is mounted but that mount is gone (%s)"),
                                                       {name, PosixErrno_text(err)})
                                  : TextCatalogue_fill(TEXT_T("%s is mounted at %s but that mount is gone (%s)"),
                                                       {name, mountPoint, PosixErrno_text(err)});
    case PosixPlace_NotMapped:
        return TextCatalogue_fill(TEXT_T("%s is not mapped here"), {name});
    default:
        return {};
    }
}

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

std::vector<PosixPlace_Answer> PosixPlace_probe(const std::vector<std::string>& places, int timeoutMs)
{
    std::vector<PosixPlace_Answer> answers(places.size());
    std::vector<Child> children(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
        std::string root = rootOf(places[i]);
        if (root.empty())
            continue;
        PosixPlace_Where w = PosixPlace_locate(root);
        answers[i].mount = w.mount;
        if (!w.mount.empty() && (answers[i].state = PosixPlace_known(w.mount, &answers[i].err)) != PosixPlace_Answers)
            continue; // found silent or gone before: not asked again
        answers[i].state = PosixPlace_NotMapped;
        children[i] = startProbe(w.err ? root : w.path, true, false);
    }
    std::vector<size_t> asked;
    std::vector<Child> running;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].pid >= 0) {
            asked.push_back(i);
            running.push_back(children[i]);
        }
    std::vector<Outcome> got = awaitAll(running, timeoutMs);
    for (size_t k = 0; k < asked.size(); ++k) {
        PosixPlace_Answer& a = answers[asked[k]];
        a.state = got[k].state;
        a.err = got[k].err;
        record(a.mount, got[k]);
    }
    return answers;
}
