// Serialization in file order: header, IDList, LinkInfo, strings, blocks, terminal, trailing.
#include "shell/lnk/LnkWriter.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"

#include <cstring>

using namespace lnk;

namespace {

// Turns a parsed shortcut back into file bytes in two steps. Lnk_imageOf copies each raw span out
// of the shortcut's buffer, so the image owns its bytes, and Lnk_write joins the pieces again. A
// caller may replace or empty a piece in between, because the presence bits are worked out from
// the image at write time.
std::vector<uint8_t> bytesOf(const Lnk_Shortcut& sc, const Lnk_Span& s)
{
    return std::vector<uint8_t>(sc.data + s.off, sc.data + s.off + s.len);
}

uint32_t presenceFlags(const Lnk_Image& im, uint32_t flags)
{
    // Other bits, kIsUnicode among them, pass through unchanged, so replaced string bytes must
    // already be in the encoding the header states.
    flags &= ~(kHasIdList | kHasLinkInfo);
    if (!im.idList.empty())
        flags |= kHasIdList;
    if (!im.linkInfo.empty())
        flags |= kHasLinkInfo;
    for (int i = 0; i < kStrCount; ++i)
        flags = im.hasString[i] ? flags | kStringFlags[i] : flags & ~kStringFlags[i];
    return flags;
}

} // namespace

Lnk_Image Lnk_imageOf(const Lnk_Shortcut& sc)
{
    Lnk_Image im;
    std::memcpy(im.header, sc.data, kHeaderSize);
    if (sc.idList.present)
        im.idList = bytesOf(sc, sc.idList.raw);
    if (sc.flags & kHasLinkInfo)
        im.linkInfo = bytesOf(sc, sc.linkInfo.raw);
    for (int i = 0; i < kStrCount; ++i) {
        im.hasString[i] = sc.strings[i].present;
        if (im.hasString[i])
            im.strings[i] = bytesOf(sc, sc.strings[i].raw);
    }
    for (const Lnk_Block& b : sc.blocks)
        im.blocks.push_back(bytesOf(sc, b.raw));
    im.trailing = bytesOf(sc, sc.trailing);
    return im;
}

std::vector<uint8_t> Lnk_write(const Lnk_Image& im)
{
    std::vector<uint8_t> out;
    Sink s(out);
    s.bytes(im.header, kHeaderSize);
    // Patched after the header is copied out, so the image's own header keeps its old flags.
    s.patchU32(kOffFlags, presenceFlags(im, readU32(im.header + kOffFlags)));
    s.bytes(im.idList);
    s.bytes(im.linkInfo);
    for (int i = 0; i < kStrCount; ++i)
        if (im.hasString[i])
            s.bytes(im.strings[i]);
    for (const std::vector<uint8_t>& b : im.blocks)
        s.bytes(b);
    // A zero size ends the block list, so im.blocks must not hold a terminal block itself.
    s.u32(0);
    s.bytes(im.trailing);
    return out;
}
