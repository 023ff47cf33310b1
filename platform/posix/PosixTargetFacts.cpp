// Facts about a target on the host, in the terms a Windows shortcut records them.
//
// Times are FILETIMEs; the creation time comes from statx's birth time where the file system
// keeps one, else it stays unknown (0) rather than standing in for another time. Attributes are
// the directory bit for folders and the archive bit for files, as Windows shows fresh files, plus
// read-only where no write bit is set. The volume comes from PosixVolume.h: a drive's own facts
// or its network connection; a UNC target is a network target by its form.
#include "platform/posix/PosixTargetFacts.h"

#include "platform/posix/PosixDrives.h"

#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixTargetAhead.h"
#include "platform/posix/PosixVolume.h"
#include "platform/posix/PosixWinePrefix.h"
#include "text/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>
#include <string>


namespace {
constexpr uint64_t kEpochDiff = 11644473600ull; // seconds from 1601 to 1970

uint64_t toFiletime(const struct statx_timestamp& t)
{
    if (t.tv_sec == 0 && t.tv_nsec == 0)
        return 0;
    return (uint64_t(t.tv_sec) + kEpochDiff) * 10000000ull + t.tv_nsec / 100;
}

// The path as written first, mapped name by name only when nothing is there (the mapping's look
// at the disk is one more system call per name asked).
bool statHost(const std::string& winPath, struct statx* st)
{
    char host[4096], mapped[4096];
    const unsigned mask = PosixTargetFacts_statxMask;
    const bool asWritten = PosixFs_toHostPathAsWritten(winPath.c_str(), host, sizeof host);
    if (asWritten && statx(AT_FDCWD, host, 0, mask, st) == 0)
        return true;
    if (asWritten && errno != ENOENT && errno != ENOTDIR)
        return false;
    if (!PosixFs_toHostPath(winPath.c_str(), mapped, sizeof mapped) || (asWritten && std::strcmp(host, mapped) == 0))
        return false;
    return statx(AT_FDCWD, mapped, 0, mask, st) == 0;
}

// A folder's look, kept for the targets asked after it: the folders above a fix's new targets
// are the same few for thousands of shortcuts, and each look at them told the same. A look serves
// the next kFolderAsks targets at most, as the looks asked ahead on a share do (PosixTargetAhead.h):
// no folder's facts are older than the asking of the last few hundred targets. Kept by the host
// path the folder is written as (which the drive table gives without a look at the disk), so that
// another drive table never finds another's folder.
constexpr int kFolderAsks = 256;
struct KeptFolder {
    std::string host;
    struct statx st;
    int asksLeft = 0;
};

bool folderStat(const std::string& winPath, struct statx* st)
{
    static std::mutex lock;
    static KeptFolder kept[4]; // the folders above one target, and those of a few more
    static size_t next = 0;
    char host[4096];
    if (!PosixFs_toHostPathAsWritten(winPath.c_str(), host, sizeof host))
        return statHost(winPath, st);
    {
        std::lock_guard<std::mutex> hold(lock);
        for (KeptFolder& k : kept)
            if (k.asksLeft > 0 && k.host == host) {
                --k.asksLeft;
                *st = k.st;
                return true;
            }
    }
    if (!statHost(winPath, st))
        return false;
    std::lock_guard<std::mutex> hold(lock);
    KeptFolder& k = kept[next++ % 4];
    k.host = host;
    k.st = *st;
    k.asksLeft = kFolderAsks;
    return true;
}

Lnk_FileFacts factsOf(const struct statx& st)
{
    Lnk_FileFacts f;
    bool folder = S_ISDIR(st.stx_mode);
    f.attributes = folder ? 0x10 : 0x20;
    if ((st.stx_mode & 0222) == 0)
        f.attributes |= 0x01;
    f.creationTime = (st.stx_mask & STATX_BTIME) ? toFiletime(st.stx_btime) : 0;
    f.accessTime = toFiletime(st.stx_atime);
    f.writeTime = toFiletime(st.stx_mtime);
    f.size = folder ? 0 : st.stx_size;
    return f;
}

// Byte offsets just past each separator of the path's folders, lead bytes stepped over; the
// root (X:\ or \\server\share\) is not one of them.
std::vector<size_t> folderEnds(const std::string& p)
{
    std::vector<size_t> ends;
    size_t i = 0, rootSeparators = p.rfind("\\\\", 0) == 0 ? 4 : 1;
    size_t seen = 0;
    for (; i < p.size(); ++i) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(p[i]))) {
            ++i;
            continue;
        }
        if (p[i] == '\\' && ++seen > rootSeparators)
            ends.push_back(i);
    }
    return ends;
}

void volumeFacts(const std::string& target, Lnk_TargetFacts* facts)
{
    char utf8[1024];
    if (CodePage_toUtf8(target.c_str(), utf8, sizeof utf8) == 0)
        return;
    std::string t = utf8;
    facts->forWine = posixfs::isWinePrefix();
    if (facts->forWine && !std::getenv("PATHMEND_ANSI_CODEPAGE")) // the user's setting stands
        facts->ansiCodePage = PosixWinePrefix_ansiCodePage(posixfs::dosdevicesFolder());
    if (t.rfind("\\\\", 0) != 0) {
        PosixVolume_driveFacts(t[0], facts);
        return;
    }
    size_t server = t.find('\\', 2), share = server == std::string::npos ? server : t.find('\\', server + 1);
    if (server != std::string::npos)
        PosixVolume_shareFacts(t.substr(2, server - 2), t.substr(server + 1, share - server - 1), facts);
}
} // namespace

Lnk_TargetFacts PosixTargetFacts_gather(const std::string& target)
{
    Lnk_TargetFacts facts;
    PosixTargetAhead_Stats ahead;
    if (PosixTargetAhead_take(target, &ahead)) {
        facts.exists = true;
        facts.isFolder = S_ISDIR(ahead.target.stx_mode);
        facts.target = factsOf(ahead.target);
        for (const struct statx& fst : ahead.folders)
            facts.folders.push_back(factsOf(fst));
        volumeFacts(target, &facts);
        return facts;
    }
    struct statx st;
    if (!statHost(target, &st))
        return facts;
    facts.exists = true;
    facts.isFolder = S_ISDIR(st.stx_mode);
    facts.target = factsOf(st);
    for (const std::string& folder : PosixTargetFacts_folders(target)) {
        struct statx fst;
        if (!folderStat(folder, &fst)) {
            facts.folders.clear();
            break;
        }
        facts.folders.push_back(factsOf(fst));
    }
    volumeFacts(target, &facts);
    return facts;
}

std::vector<std::string> PosixTargetFacts_folders(const std::string& target)
{
    std::vector<std::string> out;
    for (size_t end : folderEnds(target))
        out.push_back(target.substr(0, end));
    return out;
}
