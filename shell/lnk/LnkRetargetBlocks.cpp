// Extra blocks on a retarget. The tracker would let a later Resolve, with the new target briefly
// unreachable, find the old file by its object id and silently point the link back; the
// VistaAndAbove IDList is used instead of ours on Vista and later; known- and special-folder
// blocks hold offsets into the old IDList. Those go, every copy. The property store loses only
// the storages that snapshot the old target (parsing path, folder, name/size/dates, volume,
// System.Link.*); others, such as the taskbar's AppUserModel identity, stay byte for byte.
#include "shell/lnk/LnkRetargetBlocks.h"

#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"

#include <cstring>

namespace lnk {
namespace {

std::vector<uint8_t> span(const Lnk_Shortcut& sc, const Lnk_Span& s)
{
    return std::vector<uint8_t>(sc.data + s.off, sc.data + s.off + s.len);
}

bool anyTargetStorage(const Lnk_PropertyStore& ps)
{
    for (const Lnk_Storage& s : ps.storages)
        if (isTargetStorage(s))
            return true;
    return false;
}

// Empty when nothing remains.
std::vector<uint8_t> filteredStore(const Lnk_Shortcut& sc, const Lnk_Block& block)
{
    const Lnk_PropertyStore& ps = sc.properties;
    if (!anyTargetStorage(ps))
        return span(sc, block.raw);
    std::vector<uint8_t> out;
    Sink s(out);
    s.u32(0);
    s.u32(kSigPropertyStore);
    bool kept = false;
    for (const Lnk_Storage& st : ps.storages) {
        if (isTargetStorage(st))
            continue;
        s.bytes(sc.data + st.raw.off, st.raw.len);
        kept = true;
    }
    if (!kept)
        return {};
    s.bytes(sc.data + ps.tail.off, ps.tail.len);
    s.patchU32(0, uint32_t(out.size()));
    return out;
}

} // namespace

bool droppedOnRetarget(uint32_t sig)
{
    return sig == kSigTracker || sig == kSigVistaIdList || sig == kSigKnownFolder || sig == kSigSpecialFolder;
}

bool isTargetStorage(const Lnk_Storage& s)
{
    for (const Guid& g : kTargetStorages)
        if (std::memcmp(s.fmtid, g.b, 16) == 0)
            return true;
    return false;
}

std::vector<std::vector<uint8_t>> retargetBlocks(const Lnk_Shortcut& sc, const std::vector<uint8_t>& env,
                                                 const std::vector<uint8_t>& vista)
{
    std::vector<std::vector<uint8_t>> out;
    bool envDone = false, storeDone = false;
    auto targetBlocks = [&] {
        if (!vista.empty())
            out.push_back(vista);
        if (!env.empty())
            out.push_back(env);
        envDone = true;
    };
    for (const Lnk_Block& b : sc.blocks) {
        if (droppedOnRetarget(b.signature))
            continue;
        if (b.signature == kSigEnvironment) {
            if (!envDone)
                targetBlocks();
        } else if (b.signature == kSigPropertyStore) {
            std::vector<uint8_t> store = storeDone ? std::vector<uint8_t>() : filteredStore(sc, b);
            if (!store.empty())
                out.push_back(std::move(store));
            storeDone = true;
        } else {
            out.push_back(span(sc, b.raw));
        }
    }
    if (!envDone)
        targetBlocks();
    return out;
}

} // namespace lnk
