// Parsing and mapping of Windows paths. A path is first made absolute and its "." and ".."
// removed by name, as Windows does before it asks a file system, so C:\a\..\b never depends on
// what a host symlink at a points to. Mapping tries the exact host path first (one stat), and
// only when that fails matches the names one by one without regard to case. A host path that no
// drive holds maps back to \\server\share\... when it lies in a network share the host mounted.
#include "platform/posix/PosixPathMap.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixFolderMemo.h"
#include "platform/posix/PosixPlaceProbe.h"
#include "platform/posix/PosixShares.h"
#include "text/TextAscii.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>

namespace posixfs {
namespace {
WinPath g_cwd;
bool g_cwdSet = false;
bool g_cwdTried = false; // set from the process's folder on first use

void ensureCurrentFolder()
{
    if (!g_cwdTried)
        resetCurrentFolder();
}

void addNames(const std::string& s, size_t pos, std::vector<std::string>& names)
{
    while (pos <= s.size()) {
        size_t end = s.find('\\', pos);
        if (end == std::string::npos)
            end = s.size();
        std::string name = s.substr(pos, end - pos);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        pos = end + 1;
    }
}

bool parseShare(const std::string& s, WinPath& out, size_t& pos)
{
    size_t a = s.find('\\', 2);
    if (a == std::string::npos || a == 2)
        return false;
    size_t b = s.find('\\', a + 1);
    if (b == std::string::npos)
        b = s.size();
    if (b == a + 1)
        return false;
    out.drive = 0;
    out.server = s.substr(2, a - 2);
    out.share = s.substr(a + 1, b - a - 1);
    pos = b;
    return true;
}

bool exists(const std::string& host)
{
    struct stat st;
    return ::stat(host.c_str(), &st) == 0;
}

std::string joinAll(std::string host, const std::vector<std::string>& names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        host = joinHost(host, names[i]);
    return host;
}
// A host folder no drive holds, inside a share of the drive table (unc/SERVER/SHARE -> the
// folder), as the table's own spelling of \\SERVER\SHARE: a file server's administrator names
// the share's folder on the server itself.
bool fromUncEntry(const std::string& abs, WinPath& out)
{
    std::string server, share, rest;
    if (!uncEntryHolding(abs, server, share, rest) || rest.find('\\') != std::string::npos)
        return false;
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    out = WinPath{};
    out.server = server;
    out.share = share;
    addNames(rest, 0, out.names);
    return true;
}

// A host folder no drive holds, inside a network share the host has mounted: \\server\share\...
bool fromShare(const std::string& abs, WinPath& out)
{
    PosixShares_Mount m;
    std::vector<std::string> rest;
    if (!PosixShares_locate(abs, &m, &rest))
        return false;
    out = WinPath{};
    out.server = m.server;
    out.share = m.share;
    out.names = m.below;
    for (const std::string& n : rest) {
        if (n.find('\\') != std::string::npos)
            return false;
        out.names.push_back(n);
    }
    return true;
}
} // namespace

bool parseWindows(const std::string& path, WinPath& out)
{
    std::string s = path;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    if (s.empty())
        return false;
    out = WinPath{};
    size_t pos = 0;
    if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
        if (!parseShare(s, out, pos))
            return false;
    } else if (s.size() >= 2 && TextAscii_isLetter(s[0]) && s[1] == ':') {
        const char drive = TextAscii_toUpper(s[0]);
        // C:x is relative to the current folder when that lies on C:, else to C:'s root. The
        // current folder is looked for only here and below, where it counts: mapping the
        // process's folder back may have to ask a network mount.
        if ((s.size() == 2 || s[2] != '\\') && (ensureCurrentFolder(), g_cwdSet) && g_cwd.drive == drive)
            out = g_cwd;
        out.drive = drive;
        pos = 2;
    } else {
        ensureCurrentFolder();
        if (!g_cwdSet)
            return false;
        out = g_cwd;
        if (s[0] == '\\')
            out.names.clear();
    }
    addNames(s, pos, out.names);
    return true;
}

std::string formatWindows(const WinPath& p)
{
    std::string s = p.drive ? std::string(1, p.drive) + ":" : "\\\\" + p.server + "\\" + p.share;
    if (p.names.empty())
        return s + "\\";
    for (const std::string& n : p.names)
        s += "\\" + n;
    return s;
}

namespace {
// The root's host folder and the names below it that the host path must spell.
bool rootAndNames(const WinPath& p, std::string& root, std::vector<std::string>& names)
{
    names = p.names;
    size_t used = 0;
    if (p.drive)
        root = driveFolder(p.drive);
    else if (!shareFolder(p.server, p.share, p.names, root, used))
        return false;
    names.erase(names.begin(), names.begin() + std::ptrdiff_t(used)); // the names the share's mount stands for
    return !root.empty();
}

// toHost for a command that only reads: its folder resolved once for every target in it.
bool toHostThroughMemo(const std::string& root, const std::vector<std::string>& names, std::string& host)
{
    std::string dir, found;
    if (!memoFolder(root, names.data(), names.size() - 1, dir))
        return false;
    host = joinHost(dir, names.back());
    if (!memoStat(host) && memoMatchEntry(dir, names.back(), found))
        host = joinHost(dir, found);
    return true;
}
} // namespace

bool toHostAsWritten(const WinPath& p, std::string& host)
{
    std::string root;
    std::vector<std::string> names;
    if (!rootAndNames(p, root, names))
        return false;
    host = joinAll(root, names, names.size());
    return true;
}

bool toHost(const WinPath& p, std::string& host, bool* there)
{
    if (there)
        *there = false;
    std::string root;
    std::vector<std::string> names;
    if (!rootAndNames(p, root, names))
        return false;
    const size_t n = names.size();
    if (n > 0 && folderMemoOn())
        return toHostThroughMemo(root, names, host);
    host = joinAll(root, names, n);
    if (n == 0)
        return true;
    if (exists(host)) {
        if (there)
            *there = true;
        return true;
    }
    std::string dir = joinAll(root, names, n - 1);
    if (!exists(dir)) {
        dir = root;
        for (size_t i = 0; i + 1 < n; ++i) {
            std::string found;
            if (!matchEntry(dir, names[i], found))
                return false;
            dir = joinHost(dir, found);
        }
    }
    std::string found;
    host = joinHost(dir, matchEntry(dir, names[n - 1], found) ? found : names[n - 1]);
    return true;
}

bool fromHost(const std::string& host, WinPath& out)
{
    std::string abs = host;
    if (abs.empty() || abs[0] != '/') {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            return false;
        abs = joinHost(here, abs);
    }
    std::string real;
    PosixPlace_State st = PosixPlace_resolve(abs, &real);
    if (st == PosixPlace_Silent || st == PosixPlace_Gone)
        return false; // a path on a mount that did not answer names nothing the program can use
    abs = real;
    char best = 0;
    size_t bestLen = 0;
    bool bestUnasked = false;
    for (char d = 'A'; d <= 'Z'; ++d) {
        bool unasked = false;
        const std::string f = driveFolderUntouched(d, &unasked);
        if (f.empty() || abs.compare(0, f.size(), f) != 0)
            continue;
        bool boundary = f == "/" || abs.size() == f.size() || abs[f.size()] == '/';
        if (boundary && (best == 0 || f.size() > bestLen)) {
            best = d;
            bestLen = f.size();
            bestUnasked = unasked;
        }
    }
    // A drive into a network mount is resolved only when the path lies there: the mount then
    // answered the path's own resolution, and the drive's folder must be the one it resolves to.
    if (best && bestUnasked) {
        driveFolder(best);
        return fromHost(abs, out);
    }
    if (!best)
        return fromUncEntry(abs, out) || fromShare(abs, out);
    std::string rest = abs.substr(bestLen);
    if (rest.find('\\') != std::string::npos)
        return false; // a host name with `\` cannot be named in a Windows path
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    out = WinPath{};
    out.drive = best;
    addNames(rest, 0, out.names);
    return true;
}

const WinPath* currentFolder()
{
    ensureCurrentFolder();
    return g_cwdSet ? &g_cwd : nullptr;
}

void setCurrentFolder(const WinPath& p)
{
    g_cwdTried = true;
    g_cwd = p;
    g_cwdSet = true;
}

void forgetCurrentFolder()
{
    g_cwdTried = false;
    g_cwdSet = false;
}

void resetCurrentFolder()
{
    g_cwdTried = true;
    g_cwdSet = false;
    char here[PATH_MAX];
    WinPath p;
    if (::getcwd(here, sizeof here) && fromHost(here, p)) {
        setCurrentFolder(p);
        return;
    }
    for (char d = 'A'; d <= 'Z'; ++d) {
        if (!driveFolder(d).empty()) {
            p = WinPath{};
            p.drive = d;
            setCurrentFolder(p);
            return;
        }
    }
}

} // namespace posixfs
