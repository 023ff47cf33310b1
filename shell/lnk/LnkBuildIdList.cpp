// The portable IDList builder, in the form Windows 10 gives a path it builds items for: file
// entries with the version-9 0xBEEF0004 extension whose file reference and unknown fields are
// zero (what Windows writes for items not taken from an NTFS directory entry), FAT date before
// time wherever a date and time are stored. The primary name is the 8.3 alias when the host knows
// an ASCII one; otherwise the long name, in ASCII, or as UTF-16 with the type's Unicode bit (0x04)
// when it is not ASCII, as Windows 10 writes every non-ASCII name (it does so even for names its
// ANSI code page could hold). A UTF-16 primary never depends on the reader's code page.
// For a Wine prefix the items are XP's instead (version-3 extensions, primaries in the ANSI code
// page, '?' where it lacks a character, the long name whole in the extension): Wine 8 reads only
// those.
//
// A UNC path's items are Windows' too: the Network root, the share item of the Windows network
// provider ("Microsoft Network"), file entries. Windows puts a server item between the root and
// the share, a serialized property store whose fields are undocumented; we leave it out, since
// the share item names the server as well.
#include "shell/lnk/LnkBuild.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"
#include "text/TextAscii.h"

namespace lnk {
namespace {

void rootItem(Sink& s, const Guid& clsid, uint8_t sort)
{
    s.u16(kRootItemSize);
    s.u8(kItemRoot);
    s.u8(sort);
    s.bytes(clsid.b, 16);
}

void volumeItem(Sink& s, char16_t drive)
{
    s.u16(kVolumeItemSize);
    s.u8(0x2F);
    s.u8(uint8_t(TextAscii_toUpper(drive)));
    s.u8(':');
    s.u8('\\');
    s.zeros(kVolumeItemSize - 6);
}

void dateTime(Sink& s, uint64_t filetime)
{
    uint32_t dt = fatDateTime(filetime);
    s.u16(uint16_t(dt >> 16));
    s.u16(uint16_t(dt));
}

void wide(Sink& s, const std::u16string& text)
{
    for (char16_t c : text)
        s.u16(c);
    s.u16(0);
}

void beefExtension(Sink& s, size_t itemStart, const Lnk_FileFacts& f, const std::u16string& name, bool xp)
{
    size_t start = s.pos();
    s.u16(0);
    s.u16(xp ? kBeefVersionXp : kBeefVersionWin10);
    s.u32(kBeefSignature);
    dateTime(s, f.creationTime);
    dateTime(s, f.accessTime);
    s.u16(xp ? kBeefXpMarker : kBeefWin10Marker);
    if (!xp)
        s.zeros(2 + 8 + 8); // file reference and an unknown field: zero, as for items not from NTFS
    s.u16(0);               // no localized name follows
    if (!xp)
        s.zeros(4 + 4);
    wide(s, name);
    s.u16(uint16_t(start - itemStart));
    s.patchU16(start, uint16_t(s.pos() - start));
}

bool fileItem(Sink& s, const std::u16string& name, const Lnk_FileFacts& f, bool folder, bool xp)
{
    std::u16string primary = !f.shortName.empty() && isAscii(f.shortName) ? f.shortName : name;
    // Windows 10 writes a name that is not ASCII as a UTF-16 primary; XP, in its ANSI code page,
    // and Wine knows no other form (it refuses the whole IDList over a type with the Unicode bit).
    bool unicode = !xp && !isAscii(primary);
    const std::string ansi = unicode ? std::string() : writerAnsi(primary);
    size_t start = s.pos();
    s.u16(0);
    s.u8(uint8_t((folder ? kItemFileFolder : kItemFileFile) | (unicode ? kItemFileUnicodeName : 0)));
    s.u8(0);
    s.u32(folder ? 0 : uint32_t(f.size));
    dateTime(s, f.writeTime);
    s.u16(uint16_t(f.attributes | (folder ? kFileAttributeDirectory : 0)));
    if (unicode) {
        wide(s, primary);
    } else {
        s.bytes(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
        s.u8(0);
        if ((s.pos() - start) & 1)
            s.u8(0);
    }
    beefExtension(s, start, f, name, xp);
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

bool fileItems(Sink& s, const WinPath& path, const Lnk_TargetFacts& facts)
{
    size_t n = path.parts.size();
    for (size_t i = 0; i < n; ++i) {
        bool last = i + 1 == n;
        Lnk_FileFacts f = last ? facts.target : folderFacts(facts, i, n - 1);
        if (!fileItem(s, path.parts[i], f, last ? facts.isFolder : true, facts.forWine))
            return false;
    }
    return true;
}

// The share as the Windows network provider describes it: location, provider name, an empty
// comment, UTF-16 copies (flag 0x10) when the location is not ASCII, and the provider's type.
void shareItem(Sink& s, const std::u16string& root)
{
    static const char16_t kProvider[] = u"Microsoft Network";
    bool unicode = !isAscii(root);
    size_t start = s.pos();
    s.u16(0);
    s.u8(kItemNetworkShare);
    s.u8(1);
    s.u8(uint8_t(kNetHasDescription | kNetHasComments | kNetShareBit | (unicode ? kNetHasUnicode : 0)));
    std::string ansi = writerAnsi(root);
    s.bytes(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
    s.u8(0);
    for (const char16_t* p = kProvider; *p; ++p)
        s.u8(uint8_t(*p));
    s.u8(0);
    s.u8(0);
    if (unicode) {
        wide(s, root);
        wide(s, kProvider);
        s.u16(0);
    }
    s.u16(uint16_t(kProviderLanman >> 16));
    s.patchU16(start, uint16_t(s.pos() - start));
}

bool finish(std::vector<uint8_t>* out, size_t from)
{
    Sink s(*out);
    s.u16(0);
    return out->size() - from <= 0xFFFF;
}

} // namespace

bool buildDriveIdList(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out)
{
    out->clear();
    Sink s(*out);
    s.u16(0);
    rootItem(s, kMyComputer, kMyComputerSort);
    volumeItem(s, path.root[0]);
    if (!fileItems(s, path, facts) || !finish(out, 2))
        return false;
    s.patchU16(0, uint16_t(out->size() - 2));
    return true;
}

bool buildNetworkItems(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out)
{
    out->clear();
    Sink s(*out);
    rootItem(s, kNetwork, kNetworkSort);
    shareItem(s, path.root);
    return fileItems(s, path, facts) && finish(out, 0);
}

std::vector<uint8_t> vistaBlock(const std::vector<uint8_t>& items)
{
    std::vector<uint8_t> out;
    Sink s(out);
    s.u32(uint32_t(kBlockHeader + items.size()));
    s.u32(kSigVistaIdList);
    s.bytes(items);
    return out;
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
