// The confined open, name by name. Where a name does not open, the reason says which name
// below the batch's folder stopped it, so that a refusal can be found on the disk. The folders
// are opened as path handles (O_PATH): a folder the user may search but not list still leads on.
#include "platform/posix/PosixJournalReach.h"

#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixLinkRule.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kFolderOpen = O_PATH | O_DIRECTORY | O_CLOEXEC;

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    void take(int f)
    {
        if (fd >= 0)
            close(fd);
        fd = f;
    }
};

std::vector<std::string> namesBelow(const std::string& rest)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < rest.size();) {
        size_t slash = rest.find('/', at);
        if (slash == std::string::npos)
            slash = rest.size();
        if (slash > at)
            names.push_back(rest.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

Journal_ReadResult refused(std::string* why, const std::string& what)
{
    *why = what;
    return Journal_ReadRefused;
}

// format: what could not be done to name, its last place taking err's text ("cannot open %s: %s").
Journal_ReadResult failed(std::string* why, const char* format, const std::string& name, int err)
{
    *why = TextCatalogue_fill(format, {name, PosixErrno_text(err)});
    return Journal_ReadFailed;
}

// The file's place as the kernel knows it, from its descriptor; else as it was reached.
std::string placeOf(int fd, const std::string& reachedAs)
{
    char link[64], place[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, place, sizeof place - 1);
    if (n <= 0 || place[0] != '/')
        return reachedAs;
    return std::string(place, size_t(n));
}

// Opens the last name, a regular file, in dir; the open file or -1 with the result.
int openShortcut(int dir, const std::string& name, const std::string& shown, Journal_ReadResult* result,
                 std::string* why)
{
    struct stat named;
    if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        *result = failed(why, "%s: %s", shown, errno);
        return -1;
    }
    if (!S_ISLNK(named.st_mode) && !S_ISREG(named.st_mode)) {
        *result = refused(why, TextCatalogue_fill(TEXT_T("%s is not a regular file"), {shown}));
        return -1;
    }
    PosixFile_Status link;
    int fd = PosixLink_openAt(dir, name.c_str(), PosixFile_ReadOpenFlags, &link);
    if (fd < 0)
        *result = link.result == PosixFile_Ok
                      ? failed(why, "%s: %s", shown, errno)
                      : refused(why, shown + ": " + TextCatalogue_text(PosixFile_reasonText(link.reason)));
    return fd;
}
} // namespace

Journal_ReadResult PosixJournal_reach(const std::string& folder, const std::string& path, std::vector<uint8_t>* bytes,
                                      PosixJournal_Reached* reached, std::string* why)
{
    char hostFolder[4096], hostPath[4096];
    if (!PosixFs_toHostPath(folder.c_str(), hostFolder, sizeof hostFolder) ||
        !PosixFs_toHostPath(path.c_str(), hostPath, sizeof hostPath)) {
        *why = TEXT_T("the path maps onto no drive or file");
        return Journal_ReadFailed;
    }
    const std::string top = hostFolder, whole = hostPath;
    const size_t cut = top == "/" ? 0 : top.size();
    if (whole.compare(0, cut, top) != 0 || whole.size() <= cut + 1 || whole[cut] != '/')
        return refused(why,
                       TextCatalogue_fill(TEXT_T("%s lies outside the batch's folder %s on this host"), {whole, top}));
    const std::vector<std::string> names = namesBelow(whole.substr(cut));
    if (names.empty())
        return refused(why, TextCatalogue_fill(TEXT_T("%s names the batch's folder itself"), {whole}));
    Fd dir(open(hostFolder, kFolderOpen));
    if (dir.fd < 0)
        return failed(why, TEXT_T("cannot open %s: %s"), top, errno);
    std::string shown = top;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        shown += "/" + names[i];
        PosixFile_Status link;
        int next = PosixLink_openAt(dir.fd, names[i].c_str(), kFolderOpen, &link);
        if (next < 0 && link.result != PosixFile_Ok)
            return refused(why, shown + ": " + TextCatalogue_text(PosixFile_reasonText(link.reason)));
        if (next < 0)
            return errno == ENOTDIR ? refused(why, TextCatalogue_fill(TEXT_T("%s is no folder"), {shown}))
                                    : failed(why, TEXT_T("cannot open %s: %s"), shown, errno);
        dir.take(next);
    }
    shown += "/" + names.back();
    Journal_ReadResult result = Journal_ReadDone;
    Fd file(openShortcut(dir.fd, names.back(), shown, &result, why));
    if (file.fd < 0)
        return result;
    size_t size = 0;
    PosixFile_Status st = PosixFile_checkOpened(file.fd, PosixFile_DefaultReadCap, &size, &reached->identity);
    if (st.result == PosixFile_Ok) {
        bytes->resize(size);
        st = PosixFile_readRest(file.fd, 0, bytes);
    }
    if (st.result != PosixFile_Ok) {
        *why = shown + ": " + st.message;
        return st.reason == PosixFile_NotRegular ? Journal_ReadRefused : Journal_ReadFailed;
    }
    reached->hostPath = placeOf(file.fd, shown);
    return Journal_ReadDone;
}
