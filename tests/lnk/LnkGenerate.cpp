// The generator of LnkGenerate.h. Each structure is appended to a byte vector with its size or
// offsets patched in once what follows them is known; every number is the file format's own,
// written out here rather than taken from the codec (see the header for why).
#include "LnkGenerate.h"

#include <cstring>

namespace lnkgen {
namespace {

struct Out {
    Bytes& b;
    size_t pos() const { return b.size(); }
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void raw(const void* p, size_t n)
    {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    void raw(const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void cstr(const std::string& s) { raw(s.data(), s.size()), u8(0); }
    void wstr(const std::u16string& s)
    {
        for (char16_t c : s)
            u16(c);
        u16(0);
    }
    void put(uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    void patch16(size_t at, size_t v) { patch(at, v, 2); }
    void patch32(size_t at, size_t v) { patch(at, v, 4); }
    void patch(size_t at, uint64_t v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    }
};

const uint8_t kShellLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const uint16_t kFatDate = 0x5A21, kFatTime = 0x6000; // 2025-01-01 12:00

void header(Out& o, const Gen_Layout& l)
{
    uint32_t flags = l.header.flags | (l.unicode ? 0x80u : 0u);
    if (l.hasIdList)
        flags |= 0x01;
    if (l.linkInfo.present)
        flags |= 0x02;
    for (int i = 0; i < 5; ++i)
        if (l.strings[i])
            flags |= 0x04u << i;
    o.u32(0x4C);
    o.raw(kShellLinkClsid, 16);
    o.u32(flags);
    o.u32(l.header.attributes);
    o.u64(l.header.creationTime);
    o.u64(l.header.accessTime);
    o.u64(l.header.writeTime);
    o.u32(l.header.fileSize);
    o.u32(uint32_t(l.header.iconIndex));
    o.u32(l.header.showCommand);
    o.u16(l.header.hotKey);
    o.zeros(10);
}

void volume(Out& o, const Gen_Volume& v)
{
    size_t start = o.pos();
    o.u32(0);
    o.u32(v.driveType);
    o.u32(v.serial);
    o.u32(v.unicodeLabel ? 0x14 : 0x10);
    if (v.unicodeLabel)
        o.u32(0);
    o.cstr(v.label);
    if (v.unicodeLabel) {
        o.patch32(start + 16, o.pos() - start);
        o.wstr(v.labelW);
    }
    o.patch32(start, o.pos() - start);
}

void network(Out& o, const Gen_LinkInfo& li)
{
    size_t start = o.pos();
    const uint32_t head = li.unicodeNames ? 0x1C : 0x14;
    o.u32(0);
    o.u32((li.withDevice ? 1u : 0u) | 2u); // valid device, valid network type
    o.u32(head);
    o.u32(0);
    o.u32(li.provider);
    if (li.unicodeNames)
        o.zeros(8);
    o.cstr(li.netName);
    if (li.withDevice) {
        o.patch32(start + 12, o.pos() - start);
        o.cstr(li.device);
    }
    if (li.unicodeNames) {
        o.patch32(start + 20, o.pos() - start);
        o.wstr(li.netNameW);
        if (li.withDevice) {
            o.patch32(start + 24, o.pos() - start);
            o.wstr(li.deviceW);
        }
    }
    o.patch32(start, o.pos() - start);
}

void linkInfo(Out& o, const Gen_LinkInfo& li)
{
    size_t start = o.pos();
    const uint32_t head = li.unicodeHeader ? 0x24 : 0x1C;
    auto field = [&](size_t at) { o.patch32(start + at, o.pos() - start); };
    o.u32(0);
    o.u32(head);
    o.u32((li.local ? 1u : 0u) | (li.network ? 2u : 0u));
    o.zeros(head - 12); // volume, local path, network, suffix offsets (and the UTF-16 pair)
    if (li.local) {
        field(12);
        volume(o, li.volume);
        field(16);
        o.cstr(li.localBase);
    }
    if (li.network) {
        field(20);
        network(o, li);
    }
    field(24);
    o.cstr(li.suffix);
    if (li.unicodeHeader) {
        if (li.local) {
            field(28);
            o.wstr(li.localBaseW);
        }
        field(32);
        o.wstr(li.suffixW);
    }
    o.patch32(start, o.pos() - start);
}

void stringField(Out& o, const std::string& s, bool unicode)
{
    if (!unicode) {
        o.u16(uint16_t(s.size()));
        o.raw(s.data(), s.size());
        return;
    }
    std::u16string w = Gen_utf16(s);
    o.u16(uint16_t(w.size()));
    for (char16_t c : w)
        o.u16(c);
}

} // namespace

const uint8_t kGenMyComputer[16] = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                    0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};
const uint8_t kGenNetwork[16] = {0x0D, 0x1A, 0x2C, 0xF0, 0x21, 0xBE, 0x50, 0x43,
                                 0x88, 0xB0, 0x73, 0x67, 0xFC, 0x96, 0xEF, 0x3C};
const uint8_t kGenControlPanel[16] = {0x20, 0x20, 0xEC, 0x21, 0xEA, 0x3A, 0x69, 0x10,
                                      0xA2, 0xDD, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

std::u16string Gen_utf16(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more && i + k < s.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += size_t(more) + 1;
        if (cp >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

Bytes Gen_bytes(const Gen_Layout& l)
{
    Bytes b;
    Out o{b};
    header(o, l);
    if (l.hasIdList) {
        size_t start = o.pos();
        o.u16(0);
        for (const Bytes& item : l.items)
            o.raw(item);
        o.u16(0);
        o.patch16(start, o.pos() - start - 2);
    }
    if (l.linkInfo.present)
        linkInfo(o, l.linkInfo);
    for (const auto& s : l.strings)
        if (s)
            stringField(o, *s, l.unicode);
    for (const Bytes& block : l.blocks)
        o.raw(block);
    o.u32(0);
    o.raw(l.trailing);
    return b;
}

Bytes Gen_rootItem(const uint8_t clsid[16], uint8_t sort)
{
    Bytes b;
    Out o{b};
    o.u16(20);
    o.u8(0x1F);
    o.u8(sort);
    o.raw(clsid, 16);
    return b;
}

Bytes Gen_volumeItem(char drive)
{
    Bytes b;
    Out o{b};
    o.u16(25);
    o.u8(0x2F);
    o.u8(uint8_t(drive));
    o.u8(':');
    o.u8('\\');
    o.zeros(25 - 6);
    return b;
}

// Fixed part (size, type, file size, modified date and time, attributes), the primary name in
// the code page, padded to even, then the 0xBEEF0004 extension with the long name and, in the
// item's last two bytes, the extension's offset.
Bytes Gen_fileItem(bool folder, const std::string& primary, const std::u16string& longName, bool xp)
{
    Bytes b;
    Out o{b};
    o.u16(0);
    o.u8(folder ? 0x31 : 0x32);
    o.u8(0);
    o.u32(folder ? 0 : 4096);
    o.u16(kFatDate);
    o.u16(kFatTime);
    o.u16(folder ? 0x10 : 0x20);
    o.cstr(primary);
    if (o.pos() & 1)
        o.u8(0);
    const size_t ext = o.pos();
    o.u16(0);
    o.u16(xp ? 3 : 9);
    o.u32(0xBEEF0004);
    o.u16(kFatDate), o.u16(kFatTime); // created
    o.u16(kFatDate), o.u16(kFatTime); // accessed
    o.u16(xp ? 0x14 : 0x2E);
    if (!xp)
        o.zeros(2 + 8 + 8); // file reference, unknown
    o.u16(0);               // no localized name
    if (!xp)
        o.zeros(8);
    o.wstr(longName);
    o.u16(uint16_t(ext));
    o.patch16(ext, o.pos() - ext);
    o.patch16(0, o.pos());
    return b;
}

// A share of the Windows network: location, description, empty comments.
Bytes Gen_shareItem(const std::string& location)
{
    Bytes b;
    Out o{b};
    o.u16(0);
    o.u8(0xC3);
    o.u8(1);
    o.u8(0x80 | 0x40 | 0x01);
    o.cstr(location);
    o.cstr("Microsoft Network");
    o.cstr("");
    o.u16(0);
    o.patch16(0, o.pos());
    return b;
}

Bytes Gen_envBlock(uint32_t signature, const std::string& ansi, const std::u16string& wide)
{
    Bytes b;
    Out o{b};
    o.u32(0x314);
    o.u32(signature);
    o.raw(ansi.data(), ansi.size());
    o.zeros(260 - ansi.size());
    for (char16_t c : wide)
        o.u16(c);
    o.zeros(520 - 2 * wide.size());
    return b;
}

Bytes Gen_trackerBlock(const std::string& machine)
{
    Bytes b;
    Out o{b};
    o.u32(0x60);
    o.u32(0xA0000003);
    o.u32(0x58);
    o.u32(0);
    o.raw(machine.data(), machine.size());
    o.zeros(16 - machine.size());
    for (int i = 0; i < 64; ++i) // volume and object identifiers, then their birth copies
        o.u8(uint8_t(0x11 * (i % 32 / 16 + 1) + i % 16));
    return b;
}

Bytes Gen_knownFolderBlock(const uint8_t id[16], uint32_t offset)
{
    Bytes b;
    Out o{b};
    o.u32(0x1C);
    o.u32(0xA000000B);
    o.raw(id, 16);
    o.u32(offset);
    return b;
}

Bytes Gen_specialFolderBlock(uint32_t folderId, uint32_t offset)
{
    Bytes b;
    Out o{b};
    o.u32(0x10);
    o.u32(0xA0000005);
    o.u32(folderId);
    o.u32(offset);
    return b;
}

// A console window's settings: colours, buffer and window sizes, font, cursor, history, palette.
Bytes Gen_consoleBlock()
{
    Bytes b;
    Out o{b};
    o.u32(0xCC);
    o.u32(0xA0000002);
    o.u16(0x07), o.u16(0xF5);  // fill, pop-up fill
    o.u16(120), o.u16(9001);   // screen buffer
    o.u16(120), o.u16(30);     // window
    o.u16(0), o.u16(0);        // origin
    o.zeros(8);
    o.u32(0x00100000), o.u32(0x36), o.u32(400); // font size, family, weight
    std::u16string face = u"Consolas";
    for (char16_t c : face)
        o.u16(c);
    o.zeros(64 - 2 * face.size());
    o.u32(25), o.u32(0), o.u32(1), o.u32(1), o.u32(1); // cursor, full screen, quick edit, insert, auto position
    o.u32(50), o.u32(4), o.u32(0);                     // history size, buffers, no duplicates
    for (uint32_t i = 0; i < 16; ++i)
        o.u32(i * 0x00111111u);
    return b;
}

// Each storage: size, "1SPS", format id, then values (size, id, a reserved byte, a VT_LPWSTR
// value: type, padding, character count with the terminator, characters, padding to four) and a
// zero-size value; a zero-size storage ends the store.
Bytes Gen_propertyStoreBlock(const std::vector<Gen_Property>& properties)
{
    Bytes b;
    Out o{b};
    o.u32(0);
    o.u32(0xA0000009);
    for (const Gen_Property& p : properties) {
        const size_t storage = o.pos();
        o.u32(0);
        o.u32(0x53505331);
        o.raw(p.fmtid, 16);
        const size_t v = o.pos();
        o.u32(0);
        o.u32(p.id);
        o.u8(0);
        o.u16(0x1F);
        o.u16(0);
        o.u32(uint32_t(p.value.size() + 1));
        o.wstr(p.value);
        while ((o.pos() - v) % 4)
            o.u8(0);
        o.patch32(v, o.pos() - v);
        o.u32(0);
        o.patch32(storage, o.pos() - storage);
    }
    o.u32(0);
    o.patch32(0, o.pos());
    return b;
}

Bytes Gen_vistaIdListBlock(const std::vector<Bytes>& items)
{
    Bytes b;
    Out o{b};
    o.u32(0);
    o.u32(0xA000000C);
    for (const Bytes& item : items)
        o.raw(item);
    o.u16(0);
    o.patch32(0, o.pos());
    return b;
}

} // namespace lnkgen
