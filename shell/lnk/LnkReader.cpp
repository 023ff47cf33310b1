// The reader's entry point: header, then each optional structure in file order (IDList, LinkInfo,
// string data), then the extra blocks. The header's fixed fields are decoded here; each other
// structure has its own part, confined to the bytes left after the ones before it.
#include "shell/lnk/LnkReader.h"

#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReadParts.h"

#include <cstring>
#include <new>

using namespace lnk;

bool Lnk_looksLikeShortcut(const uint8_t* data, size_t size)
{
    return size >= 20 && readU32(data) == kHeaderSize && std::memcmp(data + 4, kLinkClsid, 16) == 0;
}

namespace {

void readHeader(Cursor& c, Lnk_Shortcut* sc)
{
    c.skip(kOffFlags);
    sc->flags = c.u32();
    sc->attributes = c.u32();
    sc->creationTime = c.u64();
    sc->accessTime = c.u64();
    sc->writeTime = c.u64();
    sc->fileSize = c.u32();
    sc->iconIndex = int32_t(c.u32());
    sc->showCommand = c.u32();
    sc->hotKey = c.u16();
    c.skip(kHeaderSize - (kOffHotKey + 2));
}

Lnk_Status readStructures(Cursor& c, Lnk_Shortcut* sc)
{
    if (sc->flags & kHasIdList) {
        Lnk_Status st = readIdList(c, 0, &sc->idList);
        if (!st.ok)
            return st;
    }
    if (sc->flags & kHasLinkInfo) {
        Lnk_Status st = readLinkInfo(c, 0, &sc->linkInfo);
        if (!st.ok)
            return st;
    }
    Lnk_Status st = readStrings(c, sc);
    return st.ok ? readBlocks(c, sc) : st;
}

} // namespace

Lnk_Status Lnk_read(const uint8_t* data, size_t size, Lnk_Shortcut* out)
{
    // Made new in place: a fresh one moved in would touch each member twice, once per load.
    out->~Lnk_Shortcut();
    new (out) Lnk_Shortcut();
    out->data = data;
    out->size = size;
    if (size > Lnk_MaxImageSize)
        return Lnk_Status::failure("not a shortcut: larger than any shortcut can be");
    if (size < kHeaderSize || !Lnk_looksLikeShortcut(data, size))
        return Lnk_Status::failure("not a shortcut: no shell-link header");
    Cursor c(data, size);
    readHeader(c, out);
    return readStructures(c, out);
}
