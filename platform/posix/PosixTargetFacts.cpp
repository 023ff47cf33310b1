// Facts about a target on the host, in the terms a Windows shortcut records them.
//
// Times are FILETIMEs; the creation time comes from statx's birth time where the file system
// keeps one, else it stays unknown (0) rather than standing in for another time. Attributes are
// the directory bit for folders and the archive bit for files, as Windows shows fresh files, plus
// read-only where no write bit is set. Volume facts are taken only where Wine keeps them (the
// files .windows-serial and .windows-label at the drive's root); without them the volume stays
// unknown and no volume record is invented. A UNC target is a network target by its form.
#include "platform/posix/PosixTargetFacts.h"

#include "pathfs/CodePage.h"
#include "platform/posix/PosixFs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
constexpr uint64_t kEpochDiff = 11644473600ull; // seconds from 1601 to 1970

uint64_t toFiletime(const struct statx_timestamp& t)
{
    if (t.tv_sec == 0 && t.tv_nsec == 0)
        return 0;
    return (uint64_t(t.tv_sec) + kEpochDiff) * 10000000ull + t.tv_nsec / 100;
}

bool statHost(const std::string& winPath, struct statx* st)
{
    char host[4096];
    if (!PosixFs_toHostPath(winPath.c_str(), host, sizeof host))
        return false;
    return statx(AT_FDCWD, host, 0, STATX_BASIC_STATS | STATX_BTIME, st) == 0;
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

std::u16string readWineText(const std::string& root, const char* name)
{
    char host[4096];
    if (!PosixFs_toHostPath((root + name).c_str(), host, sizeof host))
        return {};
    std::ifstream in(host);
    std::string line;
    if (!std::getline(in, line))
        return {};
    std::u16string wide(line.size() + 1, u'\0');
    int n = CodePage_utf8ToUtf16(line.data(), int(line.size()), wide.data(), int(wide.size()));
    return n < 0 ? std::u16string() : wide.substr(0, size_t(n));
}

void volumeFacts(const std::string& target, Lnk_TargetFacts* facts)
{
    if (target.rfind("\\\\", 0) == 0) {
        size_t server = target.find('\\', 2), share = server == std::string::npos ? server : target.find('\\', server + 1);
        std::string root = target.substr(0, share);
        char16_t wide[300];
        facts->driveType = Lnk_DriveRemote;
        if (CodePage_toUtf16(root.c_str(), wide, 300))
            facts->netName = wide;
        return;
    }
    std::string root = target.substr(0, 3);
    std::u16string serial = readWineText(root, ".windows-serial");
    if (serial.empty())
        return;
    std::string digits(serial.begin(), serial.end());
    facts->volumeKnown = true;
    facts->driveType = Lnk_DriveFixed;
    facts->serial = uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
    facts->label = readWineText(root, ".windows-label");
}
} // namespace

Lnk_TargetFacts PosixTargetFacts_gather(const std::string& target)
{
    Lnk_TargetFacts facts;
    struct statx st;
    if (!statHost(target, &st))
        return facts;
    facts.exists = true;
    facts.isFolder = S_ISDIR(st.stx_mode);
    facts.target = factsOf(st);
    for (size_t end : folderEnds(target)) {
        struct statx fst;
        if (!statHost(target.substr(0, end), &fst)) {
            facts.folders.clear();
            break;
        }
        facts.folders.push_back(factsOf(fst));
    }
    volumeFacts(target, &facts);
    return facts;
}
