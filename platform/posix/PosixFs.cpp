// PosixFs's public calls and its FileSys: the code-page boundary (program paths in the active
// code page, host names in UTF-8) and the run-time's calls over the mapped host paths.
//
// Paths of 260 bytes or more are refused as the Windows run-time refuses them, so a path that
// works here works on Windows too. A search keeps its host folder open in one of a fixed number
// of slots until it is closed; "." and ".." come first, except at a drive or share root, where
// Windows does not report them; entries whose names do not convert to the code page, hold a `\`
// or do not fit the find data are passed over, since no Windows path can name them, and named
// with the reason (see below).
//
// Each entry's status costs a system call with a name lookup, the dearest step of a walk: a search
// for kinds only (the walk without limits, which keeps names and folder bits) takes them from the
// type the folder records for each entry and asks only about links and unknown types. The entry
// handed out last is remembered with whether it was a regular file (by its stat, or by the type
// its folder records for it), so that a flat listing, which reads each shortcut right after the
// search found it, need not look again; so is a file the walk without limits hands out from the
// folder it read whole a moment before. The read's fstat after its open without blocking still
// refuses anything else, and whatever the folder records as a FIFO, device or socket is looked
// at before any open, so it is never opened.
//
// A search keeps to the link rule (PosixLinkRule.h): a link among its entries is judged, and one
// the rule does not follow is passed over with its reason (FileSys_passOver), as is a name no
// Windows path can hold: one with a character Windows forbids in names (`\`, which would split
// it into two names, `<>:"|?*`, which Windows' own calls and our searches read as wildcards,
// streams and redirections, and control characters, which no Windows name holds and which would
// break the lines a script reads), or one the code page cannot spell or the find data cannot
// hold. A search folder below the walk's own is opened from the walk's folder with its links
// judged (PosixLinkTree.h), so a folder swapped for a link after its parent's search is refused.
#include "platform/posix/PosixFs.h"

#include "pathfs/FileSys.h"
#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixFolderMemo.h"
#include "platform/posix/PosixLinkRule.h"
#include "platform/posix/PosixLinkTree.h"
#include "platform/posix/PosixPathMap.h"
#include "platform/posix/PosixTargetAhead.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace posixfs;

namespace {
enum { WinPathMax = 260, Utf8Max = 1024, SearchSlots = 64 };

bool toUtf8(const char* winPath, std::string& out)
{
    char buf[Utf8Max];
    if (std::strlen(winPath) >= WinPathMax || CodePage_toUtf8(winPath, buf, sizeof buf) == 0)
        return false;
    out = buf;
    return true;
}

bool mapToHost(const char* winPath, std::string& host, bool* there = nullptr)
{
    std::string utf8;
    WinPath p;
    return toUtf8(winPath, utf8) && parseWindows(utf8, p) && toHost(p, host, there);
}

// The folder of the last drive path mapped as written, and its host folder: a listing or a fix
// maps every shortcut of a folder in a row, and only the last name differs. Kept for absolute
// drive paths alone, whose mapping is the drive's folder and the names as written, nothing the
// current folder or the disk could change; a share's is looked up on each use (PosixDrives.h).
// Checked against the drive's folder, so a drive table read again is never mapped stale.
struct AsWrittenFolder {
    std::string win;  // UTF-8, up to and with its last separator
    std::string root; // the drive's folder it was mapped through
    std::string host;
} g_asWritten;

bool copyHost(const std::string& host, char* hostPath, int cap)
{
    if (host.size() + 1 > size_t(cap))
        return false;
    std::memcpy(hostPath, host.c_str(), host.size() + 1);
    return true;
}

bool isDriveFolder(std::string_view utf8, size_t sep)
{
    return sep >= 2 && sep != std::string_view::npos && TextAscii_isLetter(utf8[0]) && utf8[1] == ':' &&
           (utf8[2] == '\\' || utf8[2] == '/');
}

// Into hostPath (cap bytes) without a heap block once the folder is known: a listing maps each
// shortcut once for its read.
bool mapAsWritten(const char* winPath, char* hostPath, int cap)
{
    char buf[Utf8Max];
    if (std::strlen(winPath) >= WinPathMax || CodePage_toUtf8(winPath, buf, sizeof buf) == 0)
        return false;
    const std::string_view utf8(buf);
    const size_t sep = PosixFs_lastSeparator(utf8);
    const std::string_view name = sep == std::string_view::npos ? std::string_view() : utf8.substr(sep + 1);
    std::string host;
    WinPath p;
    if (!isDriveFolder(utf8, sep) || name.empty() || name == "." || name == "..")
        return parseWindows(std::string(utf8), p) && toHostAsWritten(p, host) && copyHost(host, hostPath, cap);
    const std::string_view win = utf8.substr(0, sep + 1);
    const std::string& root = driveFolder(utf8[0]);
    if (g_asWritten.win != win || g_asWritten.root != root) {
        g_asWritten.win.clear();
        if (!parseWindows(std::string(win), p) || !toHostAsWritten(p, g_asWritten.host))
            return false;
        g_asWritten.win.assign(win);
        g_asWritten.root = root;
    }
    const std::string& dir = g_asWritten.host; // joined as joinHost joins
    const size_t slash = !dir.empty() && dir.back() == '/' ? 0 : 1;
    if (dir.size() + slash + name.size() + 1 > size_t(cap))
        return false;
    std::memcpy(hostPath, dir.data(), dir.size());
    hostPath[dir.size()] = '/';
    std::memcpy(hostPath + dir.size() + slash, name.data(), name.size());
    hostPath[dir.size() + slash + name.size()] = 0;
    return true;
}

bool toCodePage(const std::string& utf8, char* out, int cap)
{
    return CodePage_fromUtf8(utf8.c_str(), out, cap) != 0;
}

// Windows wildcards over UTF-8 names: `*` any run, `?` one character, ASCII case folded.
bool matches(const char* pat, const char* name)
{
    auto charLen = [](const char* s) {
        int n = 1;
        while ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            ++n;
        return n;
    };
    if (!*pat)
        return !*name;
    if (*pat == '*')
        return matches(pat + 1, name) || (*name && matches(pat, name + charLen(name)));
    if (!*name)
        return false;
    if (*pat == '?')
        return matches(pat + 1, name + charLen(name));
    return TextAscii_toUpper(*pat) == TextAscii_toUpper(*name) && matches(pat + 1, name + 1);
}

struct Search {
    DIR* dir = nullptr;
    std::string winFolder; // as the pattern names it, in the code page, with its separator
    int phase = 0; // 0: ".", 1: "..", 2: the host's entries
    bool ended = false;
    std::string pattern;
    std::string host; // the folder, without a final `/` unless it is the root
    bool kindsOnly = false;
};
Search g_searches[SearchSlots];

// The entry handed out last, by any search, or by a walk that read its folder before
// (FileSys::handOut): then its host folder is kept here, as the search that found it is gone.
struct Found {
    const Search* search = nullptr;
    bool handedOut = false;
    std::string host; // of an entry handed out
    std::string name;
    bool regular = false;
} g_found;

void fill(const struct stat& st, FileSys_FindData* data)
{
    data->attrib = S_ISDIR(st.st_mode) ? FileSys_AttrSubdir : 0;
    if (!(st.st_mode & S_IWUSR))
        data->attrib |= FileSys_AttrReadOnly;
    data->timeCreate = int32_t(st.st_ctime);
    data->timeAccess = int32_t(st.st_atime);
    data->timeWrite = int32_t(st.st_mtime);
    data->size = uint32_t(st.st_size);
}

// The entry's type as the folder itself records it, when that settles what it is; a link or a
// file system that records no types needs the stat.
bool kindOf(unsigned char type, struct stat* st)
{
    *st = {};
    if (type == DT_DIR)
        st->st_mode = S_IFDIR;
    else if (type == DT_REG)
        st->st_mode = S_IFREG | S_IWUSR; // the read-only bit is not known, so not claimed
    return st->st_mode != 0;
}

// Whether every code page spells the name with its own bytes: ASCII, and in CP932 without the
// two bytes whose characters it may give otherwise (0x5C, 0x7E). Nearly every name of a walk
// is, and a walk of a large tree asks each of its names.
bool spelledAlike(const char* utf8)
{
    const bool cp932 = CodePage_active() == CodePage_CP932;
    for (const char* p = utf8; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || (cp932 && (c == 0x5C || c == 0x7E)))
            return false;
    }
    return true;
}

// The name as the code page spells it, '?' for each character it cannot spell (or byte that is
// no UTF-8); *unspelt counts those.
std::string spelt(const char* utf8, int* unspelt)
{
    std::string out;
    *unspelt = 0;
    if (spelledAlike(utf8))
        return utf8;
    for (const char* p = utf8; *p;) {
        int n = 1;
        while (n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
            ++n;
        char one[8], cp[8];
        std::memcpy(one, p, size_t(n));
        one[n] = 0;
        if (CodePage_fromUtf8(one, cp, sizeof cp) == 0)
            out += '?', ++*unspelt;
        else
            out += cp;
        p += n;
    }
    return out;
}

void passOver(const Search& s, const std::string& name, bool folder, PosixFile_Reason reason, const std::string& detail)
{
    const std::string path = s.winFolder + name;
    FileSys_passOver({path.c_str(), folder, PosixFile_reasonText(reason), detail.c_str()});
}

// The first character of name that Windows forbids in names, or 0.
char forbidden(const char* name)
{
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || std::strchr("\\<>:\"|?*", *p))
            return *p;
    return 0;
}

// Whether the entry can be a Windows name; if not, it is passed over with the reason.
bool nameable(const Search& s, const char* name, unsigned char type)
{
    int unspelt = 0;
    const std::string shown = spelt(name, &unspelt);
    const char bad = forbidden(name);
    if (!bad && !unspelt && shown.size() < FileSys_NameMax)
        return true;
    struct stat st;
    const bool folder =
        type == DT_DIR ||
        (type == DT_UNKNOWN && fstatat(dirfd(s.dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode));
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(bad));
    if (bad)
        passOver(s, shown, folder, PosixFile_BadName,
                 "the name " + shown + " holds " +
                     (bad >= 0x20 ? std::string(1, bad) + " (" + code + ")" : std::string(code)) +
                     ", which Windows forbids in names");
    else if (unspelt)
        passOver(s, shown, folder, PosixFile_NameNotSpelt,
                 "the name holds " + std::to_string(unspelt) +
                     " character(s) the active code page cannot spell ('?' here)");
    else
        passOver(s, shown, folder, PosixFile_NameTooLong,
                 "the name is " + std::to_string(shown.size()) + " bytes; a Windows name ends at 259");
    return false;
}

// The entry's stat, through a link only where the rule follows it; false (passed over with the
// reason where the rule said no) where there is none to give.
bool statEntry(const Search& s, const char* name, unsigned char type, struct stat* st)
{
    if (s.kindsOnly && kindOf(type, st))
        return true;
    if (fstatat(dirfd(s.dir), name, st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(st->st_mode))
        return true;
    PosixLink_Look look = PosixLink_judge(dirfd(s.dir), name, *st);
    if (look.follow) {
        *st = look.target;
        return true;
    }
    if (look.reason != PosixFile_NoReason) { // a link that leads nowhere is no entry, as before
        int unspelt = 0;
        passOver(s, spelt(name, &unspelt), S_ISDIR(look.target.st_mode), look.reason,
                 std::string(name) + " is " + look.why);
    }
    return false;
}

bool report(Search& s, const char* name, unsigned char type, FileSys_FindData* data)
{
    if (!matches(s.pattern.c_str(), name) || !nameable(s, name, type))
        return false;
    struct stat st;
    if (!statEntry(s, name, type, &st))
        return false;
    if (CodePage_fromUtf8(name, data->name, sizeof data->name) == 0)
        return false;
    g_found.search = &s;
    g_found.handedOut = false;
    g_found.name = name;
    g_found.regular = S_ISREG(st.st_mode); // by its stat, or the folder's record of a regular file
    fill(st, data);
    if (name[0] == '.' && std::strcmp(name, ".") && std::strcmp(name, ".."))
        data->attrib |= FileSys_AttrHidden; // as Wine shows Unix dot files
    return true;
}

bool advance(Search& s, FileSys_FindData* data)
{
    while (s.phase < 2) {
        const char* dots = s.phase++ == 0 ? "." : "..";
        if (report(s, dots, DT_UNKNOWN, data))
            return true;
    }
    while (dirent* e = readdir(s.dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (report(s, e->d_name, e->d_type, data))
            return true;
    }
    s.ended = true;
    return false;
}

Search* slot(int32_t handle)
{
    return handle >= 1 && handle <= SearchSlots && g_searches[handle - 1].dir ? &g_searches[handle - 1]
                                                                              : nullptr;
}

bool splitPattern(const std::string& utf8, std::string& folder, std::string& pattern)
{
    size_t sep = utf8.find_last_of("\\/");
    if (sep != std::string::npos) {
        folder = utf8.substr(0, sep + 1);
        pattern = utf8.substr(sep + 1);
    } else if (utf8.size() >= 2 && utf8[1] == ':') {
        folder = utf8.substr(0, 2);
        pattern = utf8.substr(2);
    } else {
        folder.assign(1, '.');
        pattern = utf8;
    }
    return !pattern.empty();
}

// The search's folder, opened from the walk's folder with its links judged where it lies below
// it; one the rule refuses is passed over with the reason.
bool openFolder(Search& s, const char* pattern, const std::string& host)
{
    const char* end = pattern + std::strlen(pattern);
    while (end > pattern && end[-1] != '\\' && end[-1] != '/' && !(end - pattern == 2 && end[-1] == ':'))
        --end;
    s.winFolder.assign(pattern, size_t(end - pattern));
    PosixFile_Status refused;
    const int fd = PosixLinkTree_open(host, O_RDONLY | O_DIRECTORY, &refused);
    if (fd < 0 && refused.result != PosixFile_Ok) {
        std::string path = s.winFolder;
        if (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
            path.pop_back();
        FileSys_passOver({path.c_str(), true, PosixFile_reasonText(refused.reason), refused.message.c_str()});
    }
    if (fd < 0 || !(s.dir = fdopendir(fd))) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    return true;
}

struct PosixFileSys final : FileSys {
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override { return start(pattern, data, false); }
    int32_t findFirstKinds(const char* pattern, FileSys_FindData* data) override { return start(pattern, data, true); }

    int32_t start(const char* pattern, FileSys_FindData* data, bool kindsOnly)
    {
        std::string utf8, folder, host;
        WinPath p;
        if (!toUtf8(pattern, utf8) || !splitPattern(utf8, folder, utf8) || !parseWindows(folder, p) ||
            !toHost(p, host))
            return -1;
        for (int i = 0; i < SearchSlots; ++i) {
            Search& s = g_searches[i];
            if (s.dir)
                continue;
            if (!openFolder(s, pattern, host))
                return -1;
            s.phase = p.names.empty() ? 2 : 0;
            s.ended = false;
            s.pattern = utf8 == "*.*" ? "*" : utf8;
            s.kindsOnly = kindsOnly;
            s.host = host.size() > 1 && host.back() == '/' ? host.substr(0, host.size() - 1) : host;
            if (advance(s, data))
                return i + 1;
            findClose(i + 1);
            return -1;
        }
        return -1;
    }

    int findNext(int32_t handle, FileSys_FindData* data) override
    {
        Search* s = slot(handle);
        return s && !s->ended && advance(*s, data) ? 0 : -1;
    }

    bool foundRegular() override { return g_found.search && g_found.regular; }

    // The folder mapped as written, as the read that follows maps it; one whose mapping differs
    // from the search's (its case) is not found there by the read's look, which then looks again.
    void handOut(const char* path, bool regular) override
    {
        char host[4096];
        const char* slash = mapAsWritten(path, host, sizeof host) ? std::strrchr(host, '/') : nullptr;
        g_found.search = nullptr;
        g_found.handedOut = slash != nullptr;
        if (!g_found.handedOut)
            return;
        g_found.host.assign(host, size_t(slash == host ? 1 : slash - host));
        g_found.name.assign(slash + 1);
        g_found.regular = regular;
    }

    int findClose(int32_t handle) override
    {
        Search* s = slot(handle);
        if (!s)
            return -1;
        closedir(s->dir);
        s->dir = nullptr;
        if (g_found.search == s)
            g_found.search = nullptr;
        return 0;
    }

    int stat(const char* path, FileSys_Stat* out) override
    {
        std::string host;
        struct stat st;
        if (!mapToHost(path, host))
            return -1;
        if (const struct stat* known = posixfs::memoLastStat(host)) // the mapping's own look at it
            st = *known;
        else if (::stat(host.c_str(), &st) != 0)
            return -1;
        out->mode = S_ISDIR(st.st_mode) ? FileSys_ModeDir : FileSys_ModeFile;
        out->size = uint32_t(st.st_size);
        out->timeWrite = int32_t(st.st_mtime);
        return 0;
    }

    int access(const char* path) override
    {
        if (PosixTargetAhead_found(path)) // a fix's new target, stat'ed ahead as written
            return 0;
        std::string host;
        bool there = false; // the mapping's own look found it as written: no second look
        return mapToHost(path, host, &there) && (there || ::access(host.c_str(), F_OK) == 0) ? 0 : -1;
    }

    bool identify(const char* path, FileSys_Id* id) override
    {
        std::string host;
        struct stat st;
        if (!mapToHost(path, host) || ::stat(host.c_str(), &st) != 0)
            return false;
        id->volume = uint64_t(st.st_dev);
        id->file = uint64_t(st.st_ino);
        return true;
    }

    void enterTree(const char* folder) override
    {
        char asWritten[4096];
        std::string mapped;
        const bool written = mapAsWritten(folder, asWritten, sizeof asWritten);
        if (!mapToHost(folder, mapped))
            mapped.clear();
        PosixLinkTree_set(written ? asWritten : "", mapped);
    }

    char* getcwd(char* buf, int cap) override
    {
        const WinPath* cwd = currentFolder();
        return cwd && toCodePage(formatWindows(*cwd), buf, cap) ? buf : nullptr;
    }
};
PosixFileSys g_fileSys;
} // namespace

bool PosixFs_toHostPath(const char* winPath, char* hostPath, int cap)
{
    std::string host;
    return mapToHost(winPath, host) && copyHost(host, hostPath, cap);
}

bool PosixFs_toHostPathAsWritten(const char* winPath, char* hostPath, int cap)
{
    return mapAsWritten(winPath, hostPath, cap);
}

bool PosixFs_toWindowsPath(const char* hostPath, char* winPath, int cap)
{
    WinPath p;
    return fromHost(hostPath, p) && toCodePage(formatWindows(p), winPath, cap);
}

bool PosixFs_setCurrentFolder(const char* winPath)
{
    std::string utf8, host;
    WinPath p;
    struct stat st;
    if (!toUtf8(winPath, utf8) || !parseWindows(utf8, p) || !toHost(p, host) ||
        ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    setCurrentFolder(p);
    return true;
}

void PosixFs_reload()
{
    reloadDrives();
    forgetCurrentFolder();
}

bool PosixFs_lastFoundRegular(std::string_view hostFolder, std::string_view name)
{
    if (!g_found.regular || g_found.name != name)
        return false;
    return g_found.search ? g_found.search->host == hostFolder : g_found.handedOut && g_found.host == hostFolder;
}

FileSys* PosixFs_fileSys() { return &g_fileSys; }
void PosixFs_install() { FileSys_set(&g_fileSys); }
