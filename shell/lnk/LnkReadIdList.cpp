// IDLists and the shell items in them. The list's own framing is checked strictly (a size that
// leaves the list, an item of size 1, a missing terminal: the file is rejected), but an item's
// content belongs to the namespace that wrote it, so an item we cannot decode is only marked
// Other and the target falls back to LinkInfo, as the shell itself would for a namespace it
// lacks. Item layouts follow libfwsi's shell-item documentation and Windows-made files: root
// (CLSID at +4), volume ("C:\" at +3), file entry (primary name at +14, then the 0xBEEF0004
// extension with the long name), network location (flags at +4, location at +5), delegate
// items of the user's files folder (a file entry inside).
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReadParts.h"
#include "text/TextAscii.h"

#include <cstring>
#include <utility>

namespace lnk {
namespace {

void decodeRoot(const Cursor& item, Lnk_Item* out)
{
    if (item.size() < kRootItemSize)
        return;
    std::memcpy(out->clsid, item.data() + 4, 16);
    out->kind = Lnk_ItemRoot;
}

void decodeVolume(const Cursor& item, Lnk_Item* out)
{
    std::string name;
    if (!cString(item, 3, &name) || name.size() < 2 || name[1] != ':')
        return;
    char d = name[0];
    if (!TextAscii_isLetter(d))
        return;
    out->name = name;
    out->kind = Lnk_ItemVolume;
}

// Offset of the long name inside a 0xBEEF0004 extension, by version.
size_t longNameOffset(uint16_t version)
{
    if (version >= 9)
        return 46;
    if (version == 8)
        return 42;
    if (version == 7)
        return 38;
    return 20;
}

// The extension starting at off; fills the long name when the block is whole and consistent.
void decodeBeef(const Cursor& item, size_t off, Lnk_Item* out)
{
    Cursor ext = item.at(off, item.size() - off);
    uint16_t size = ext.u16();
    uint16_t version = ext.u16();
    uint32_t sig = ext.u32();
    if (!ext.ok() || sig != kBeefSignature || size < 8 || size > item.size() - off)
        return;
    Cursor block = item.at(off, size);
    size_t nameAt = longNameOffset(version);
    if (size < nameAt + 2 + 2)
        return;
    // The name ends before the block's trailing back-offset.
    std::u16string name;
    if (!wString(block.at(0, size - 2), nameAt, &name))
        return;
    Cursor back = block.at(size - 2, 2);
    if (back.u16() != off)
        return;
    out->longName = std::move(name);
    out->hasLongName = true;
}

// The first extension's offset sits in the item's last two bytes; older items are found by
// their position right after the (even-padded) primary name.
void findBeef(const Cursor& item, size_t afterName, Lnk_Item* out)
{
    size_t back = readU16(item.data() + item.size() - 2);
    if (back >= kFileEntryFixed && back + 8 <= item.size() - 2 &&
        readU32(item.data() + back + 4) == kBeefSignature)
        decodeBeef(item, back, out);
    else if (afterName + 8 <= item.size())
        decodeBeef(item, afterName, out);
}

void decodeFile(const Cursor& item, Lnk_Item* out)
{
    if (item.size() <= kFileEntryFixed + 2)
        return;
    size_t end;
    std::u16string wide;
    if (out->type & kItemFileUnicodeName) {
        // Windows cuts these short without a terminator when an extension follows.
        if (!wString(item, kFileEntryFixed, &wide))
            wide.clear();
        end = kFileEntryFixed + 2 * (wide.size() + 1);
    } else {
        if (!cString(item, kFileEntryFixed, &out->name))
            return;
        end = kFileEntryFixed + out->name.size() + 1;
    }
    end += end & 1;
    findBeef(item, end, out);
    if (!out->hasLongName && (out->type & kItemFileUnicodeName)) {
        if (wide.empty() || end > item.size())
            return;
        out->longName = wide;
        out->hasLongName = true;
    }
    out->kind = Lnk_ItemFile;
}

// Location, then description and comments when their flags say so, then (flag 0x10) the same
// strings in UTF-16, which become the long name.
// A delegate item (0x74, "CFSF" at +6): a file entry of size at +10 wrapped for another namespace
// (the user's files folder), then the delegate's CLSIDs and the 0xBEEF0004 extension, found as in
// any file entry by the offset in the item's last two bytes.
void decodeDelegate(const Cursor& item, Lnk_Item* out)
{
    static const uint8_t kCfsf[4] = {'C', 'F', 'S', 'F'};
    if (item.size() < 10 + kFileEntryFixed + 2 || std::memcmp(item.data() + 6, kCfsf, 4) != 0)
        return;
    if (!cString(item, 10 + kFileEntryFixed, &out->name))
        return;
    findBeef(item, item.size(), out);
    out->kind = Lnk_ItemFile;
}

void decodeNetwork(const Cursor& item, Lnk_Item* out)
{
    if (item.size() < 6 || !cString(item, 5, &out->name))
        return;
    out->kind = Lnk_ItemNetwork;
    uint8_t flags = item.data()[4];
    if (!(flags & kNetHasUnicode))
        return;
    size_t at = 5 + out->name.size() + 1;
    std::string skipped;
    for (uint8_t f : {kNetHasDescription, kNetHasComments}) {
        if (!(flags & f))
            continue;
        if (!cString(item, at, &skipped))
            return;
        at += skipped.size() + 1;
    }
    if (wString(item, at, &out->longName) && !out->longName.empty())
        out->hasLongName = true;
}

} // namespace

void decodeItem(const Cursor& item, Lnk_Item* out)
{
    if (item.size() < 3)
        return;
    out->type = item.data()[2];
    if (out->type == kItemRoot)
        decodeRoot(item, out);
    else if ((out->type & kItemClassMask) == kItemVolumeClass)
        decodeVolume(item, out);
    else if ((out->type & kItemClassMask) == kItemFileClass)
        decodeFile(item, out);
    else if ((out->type & kItemClassMask) == kItemNetworkClass)
        decodeNetwork(item, out);
    else if (out->type == kItemDelegate)
        decodeDelegate(item, out);
}

namespace {
// How many items the list's sizes frame before its terminal or its first bad size, so that the
// items are stored once at their number instead of moved as the vector grows.
size_t countItems(Cursor list)
{
    size_t n = 0;
    for (uint16_t itemSize = list.u16(); list.ok() && itemSize >= 2 && size_t(itemSize) - 2 <= list.left();
         itemSize = list.u16()) {
        list.skip(itemSize - 2);
        ++n;
    }
    return n;
}
} // namespace

Lnk_Status readItems(Cursor list, size_t base, Lnk_IdList* out)
{
    out->present = true;
    out->items.reserve(out->items.size() + countItems(list));
    for (;;) {
        size_t at = list.pos();
        uint16_t itemSize = list.u16();
        if (!list.ok())
            return fail("IDList: no terminal item", base + at);
        if (itemSize == 0)
            break;
        if (itemSize < 2 || size_t(itemSize) - 2 > list.left())
            return fail("IDList: item size leaves the list", base + at);
        Lnk_Item item;
        item.raw = {base + at, itemSize};
        decodeItem(list.at(at, itemSize), &item);
        list.skip(itemSize - 2);
        out->items.push_back(std::move(item));
    }
    if (list.left() != 0)
        return fail("IDList: bytes after the terminal item", base + list.pos());
    return Lnk_Status::success();
}

Lnk_Status readIdList(Cursor& c, size_t base, Lnk_IdList* out)
{
    size_t start = c.pos();
    uint16_t size = c.u16();
    if (!c.ok() || size < 2 || size > c.left())
        return fail("IDList: size leaves the file", base + start);
    out->raw = {base + start, size_t(size) + 2};
    return readItems(c.sub(size), base + start + 2, out);
}

} // namespace lnk
