// Structure fields read through the codec's reader (the field layout, not the decoding of names,
// is what the comparison is about).
#include "LnkStructure.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"

#include <cstdio>

namespace lnktest {
namespace {

std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

// Each item adds one entry with a trailing space to types and sizes, so the strings keep the order
// of the list. An empty list still stores all three keys with empty values, which keeps the set of
// keys the same for every readable image.
void items(const Lnk_Shortcut& sc, const Lnk_IdList& list, const std::string& key, std::map<std::string, std::string>* out)
{
    std::string types, sizes, versions;
    for (const Lnk_Item& it : list.items) {
        types += hex(it.type) + " ";
        sizes += std::to_string(it.raw.len) + " ";
        const uint8_t* p = sc.data + it.raw.off;
        // The last two bytes of an item give the offset of its extension block, counted from the
        // item's start. An item under four bytes yields 0 here and then fails the length test
        // below.
        size_t back = it.raw.len >= 4 ? lnk::readU16(p + it.raw.len - 2) : 0;
        // The length test must come before the signature is read, because it keeps all eight bytes
        // of the block's head inside the item.
        if ((it.type & 0x70) == 0x30 && back + 8 <= it.raw.len && lnk::readU32(p + back + 4) == lnk::kBeefSignature)
            versions += std::to_string(lnk::readU16(p + back + 2)) + " ";
    }
    (*out)[key + ".types"] = types;
    (*out)[key + ".sizes"] = sizes;
    (*out)[key + ".extVersions"] = versions;
}

} // namespace

std::map<std::string, std::string> structureOf(const std::vector<uint8_t>& image)
{
    std::map<std::string, std::string> f;
    Lnk_Shortcut sc;
    // An image the reader refuses yields this single entry, so comparing a readable image against
    // it lists every field.
    if (!Lnk_read(image.data(), image.size(), &sc).ok)
        return {{"readable", "no"}};
    f["header.flags"] = hex(sc.flags);
    items(sc, sc.idList, "idList", &f);
    items(sc, sc.vistaIdList, "vistaIdList", &f);
    const Lnk_LinkInfo& li = sc.linkInfo;
    f["linkInfo.headerSize"] = hex(li.headerSize);
    f["linkInfo.flags"] = hex(li.flags);
    // A dash stands for an absent part, so that absence differs from a stored value of 0.
    f["linkInfo.driveType"] = li.hasVolume ? hex(li.driveType) : "-";
    f["linkInfo.cnrlFlags"] = li.hasNetwork ? hex(li.cnrlFlags) : "-";
    f["linkInfo.provider"] = li.hasNetwork ? hex(li.providerType) : "-";
    std::string blocks;
    for (const Lnk_Block& b : sc.blocks)
        blocks += hex(b.signature) + " ";
    f["blocks"] = blocks;
    return f;
}

std::vector<std::string> differingFields(const std::map<std::string, std::string>& a,
                                         const std::map<std::string, std::string>& b)
{
    std::vector<std::string> out;
    // Only the keys of a are walked; a key missing from b counts as a difference.
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end() || it->second != v)
            out.push_back(k);
    }
    return out;
}

} // namespace lnktest
