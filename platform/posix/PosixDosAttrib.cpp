// The decoding of Samba's user.DOSATTRIB blob (see PosixDosAttrib.h): only as far as the
// attribute word, with every length and alignment checked as Samba's own decoder checks them.
#include "platform/posix/PosixDosAttrib.h"

#include <cstdlib>
#include <string>

namespace {
constexpr uint32_t kValidAttrib = 0x1; // XATTR_DOSINFO_ATTRIB in valid_flags

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
size_t aligned(size_t at, size_t to) { return (at + to - 1) / to * to; }

// The old form: the hex string alone, "0x21" (Samba read it with %x, so the prefix is optional).
PosixDosAttrib_Result fromHex(const std::string& hex, uint32_t* attrib)
{
    if (hex.empty())
        return PosixDosAttrib_Malformed;
    char* end = nullptr;
    unsigned long v = std::strtoul(hex.c_str(), &end, 16);
    if (*end != '\0' || v > 0xFFFFFFFFul)
        return PosixDosAttrib_Malformed;
    *attrib = uint32_t(v);
    return PosixDosAttrib_Found;
}

// Where each version's record holds the attribute word, how long the record is at least, and
// whether valid_flags (the record's first word) must vouch for it.
struct Layout {
    size_t attribAt, minSize;
    bool flagged;
};

bool layoutOf(uint32_t version, Layout* out)
{
    switch (version) {
    case 1: *out = {0, 40, false}; return true;
    case 2: *out = {4, 52, false}; return true;
    case 3: *out = {4, 44, true}; return true;
    case 4: *out = {4, 24, true}; return true;
    case 5: *out = {4, 16, true}; return true;
    default: return false;
    }
}
} // namespace

PosixDosAttrib_Result PosixDosAttrib_parse(const uint8_t* blob, size_t size, uint32_t* attrib)
{
    size_t nul = 0;
    while (nul < size && blob[nul] != 0)
        ++nul;
    if (nul + 1 >= size) // Samba 3 wrote the hex string without its NUL, which Samba still reads
        return fromHex(std::string(reinterpret_cast<const char*>(blob), nul), attrib);
    const size_t versionAt = aligned(nul + 1, 2);
    if (versionAt + 4 > size)
        return PosixDosAttrib_Malformed;
    const uint32_t version = le16(blob + versionAt);
    Layout layout;
    if (le16(blob + versionAt + 2) != version || !layoutOf(version, &layout))
        return PosixDosAttrib_Malformed;
    const size_t record = aligned(versionAt + 4, 4);
    if (record + layout.minSize > size)
        return PosixDosAttrib_Malformed;
    if (layout.flagged && !(le32(blob + record) & kValidAttrib))
        return PosixDosAttrib_NoWord;
    *attrib = le32(blob + record + layout.attribAt);
    return PosixDosAttrib_Found;
}
