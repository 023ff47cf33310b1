// The portable IDList builder. Windows' own items (versions 8 and 9 of the 0xBEEF0004 extension)
// contain fields nobody has documented, so we write the XP form (version 3), every field of which
// is known: it is what Windows XP saved, and liblnk and Windows' own parsers read it. The primary
// name is the 8.3 alias when the host knows one, as Windows writes it; otherwise the long name.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"

namespace lnk {
namespace {

void rootItem(Sink& s)
{
    s.u16(kRootItemSize);
    s.u8(kItemRoot);
    s.u8(kMyComputerSort);
    s.bytes(kMyComputer.b, 16);
}

void volumeItem(Sink& s, char16_t drive)
{
    s.u16(kVolumeItemSize);
    s.u8(0x2F);
    s.u8(uint8_t(foldCase(drive)));
    s.u8(':');
    s.u8('\\');
    s.zeros(kVolumeItemSize - 6);
}

void beefExtension(Sink& s, size_t itemStart, const Lnk_FileFacts& f, const std::u16string& name)
{
    size_t start = s.pos();
    s.u16(0);
    s.u16(kBeefVersionXp);
    s.u32(kBeefSignature);
    s.u32(fatDateTime(f.creationTime));
    s.u32(fatDateTime(f.accessTime));
    s.u16(kBeefXpMarker);
    s.u16(0); // no localized name follows
    for (char16_t c : name)
        s.u16(c);
    s.u16(0);
    s.u16(uint16_t(start - itemStart));
    s.patchU16(start, uint16_t(s.pos() - start));
}

bool fileItem(Sink& s, const std::u16string& name, const Lnk_FileFacts& f, bool folder)
{
    std::string primary;
    if (!wideToCp(f.shortName.empty() ? name : f.shortName, &primary))
        return false;
    size_t start = s.pos();
    s.u16(0);
    s.u8(folder ? kItemFileFolder : kItemFileFile);
    s.u8(0);
    s.u32(folder ? 0 : uint32_t(f.size));
    uint32_t dt = fatDateTime(f.writeTime);
    s.u16(uint16_t(dt >> 16));
    s.u16(uint16_t(dt));
    s.u16(uint16_t(f.attributes | (folder ? kFileAttributeDirectory : 0)));
    s.bytes(reinterpret_cast<const uint8_t*>(primary.data()), primary.size());
    s.u8(0);
    if ((s.pos() - start) & 1)
        s.u8(0);
    beefExtension(s, start, f, name);
    if (s.pos() - start > 0xFFFF)
        return false;
    s.patchU16(start, uint16_t(s.pos() - start));
    return true;
}

Lnk_FileFacts folderFacts(const Lnk_TargetFacts& facts, size_t i, size_t folders)
{
    if (facts.folders.size() == folders)
        return facts.folders[i];
    Lnk_FileFacts f;
    f.attributes = kFileAttributeDirectory;
    return f;
}

} // namespace

bool buildDriveIdList(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out)
{
    out->clear();
    Sink s(*out);
    s.u16(0);
    rootItem(s);
    volumeItem(s, path.root[0]);
    size_t n = path.parts.size();
    for (size_t i = 0; i < n; ++i) {
        bool last = i + 1 == n;
        Lnk_FileFacts f = last ? facts.target : folderFacts(facts, i, n - 1);
        if (!fileItem(s, path.parts[i], f, last ? facts.isFolder : true))
            return false;
    }
    s.u16(0);
    if (out->size() - 2 > 0xFFFF)
        return false;
    s.patchU16(0, uint16_t(out->size() - 2));
    return true;
}

uint32_t fatDateTime(uint64_t filetime)
{
    if (filetime == 0)
        return 0;
    uint64_t secs = filetime / 10000000ull;
    uint64_t days = secs / 86400, rem = secs % 86400;
    // Civil date from days since 1601-01-01 (a Monday, start of a 400-year cycle).
    uint64_t z = days + 584694 /* 1601-01-01 to 0000-03-01 */;
    uint64_t era = z / 146097, doe = z - era * 146097;
    uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    uint64_t mp = (5 * doy + 2) / 153;
    uint64_t day = doy - (153 * mp + 2) / 5 + 1;
    uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    uint64_t year = era * 400 + yoe + (month <= 2);
    if (year < 1980 || year > 2107)
        return 0;
    uint32_t date = uint32_t(((year - 1980) << 9) | (month << 5) | day);
    uint32_t time = uint32_t(((rem / 3600) << 11) | (((rem / 60) % 60) << 5) | ((rem % 60) / 2));
    return date << 16 | time;
}

} // namespace lnk
