// ExtraData: a list of sized, tagged blocks ended by a terminal block (a size below 4). Blocks
// are kept as spans whatever their tag, since unknown tags occur in legitimate files; the ones
// the target depends on are interpreted too: the environment block (GetPath expands it), the
// VistaAndAbove IDList (used instead of the main one), the property store (its old-target
// entries must go on a retarget), the Darwin block (installer links have no path) and the icon
// environment block (a rewrite of the icon location rewrites it too). An icon block of another
// size is only kept: it was never needed to read the target, so it does not bar a rewrite.
//
// Framing errors reject the file. A block we interpret but find malformed does not: Windows
// still shows such a link, so reading goes on, but the shortcut is marked not rewritable,
// because a rewrite would have to change what we could not understand.
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReadParts.h"

#include <cstring>

namespace lnk {
namespace {

// A fixed-size character field: up to its first NUL, or the whole field when it has none.
std::string ansiField(const uint8_t* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len])
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

std::u16string unicodeField(const uint8_t* p, size_t bytes)
{
    size_t units = 0;
    while (units < bytes / 2 && readU16(p + 2 * units))
        ++units;
    return wChars(p, units);
}

void readEnvFields(const Cursor& block, Lnk_EnvBlock* out)
{
    const uint8_t* p = block.data() + kBlockHeader;
    out->present = true;
    out->ansi = ansiField(p, kEnvAnsiBytes);
    out->unicode = unicodeField(p + kEnvAnsiBytes, kEnvUnicodeBytes);
}

void readEnv(const Cursor& block, Lnk_Shortcut* sc)
{
    if (block.size() != kEnvBlockSize) {
        sc->notRewritable = "environment block has the wrong size";
        return;
    }
    readEnvFields(block, &sc->env);
}

void readIconEnv(const Cursor& block, Lnk_Shortcut* sc)
{
    if (block.size() == kEnvBlockSize)
        readEnvFields(block, &sc->iconEnv);
}

void readVista(const Cursor& block, size_t base, Lnk_Shortcut* sc)
{
    Lnk_IdList list;
    Lnk_Status st = readItems(block.at(kBlockHeader, block.size() - kBlockHeader), base + kBlockHeader, &list);
    if (!st.ok) {
        sc->notRewritable = "VistaAndAbove IDList: " + st.message;
        return;
    }
    list.raw = {base + kBlockHeader, block.size() - kBlockHeader};
    sc->vistaIdList = std::move(list);
}

// Each storage: size, "1SPS", FMTID, then values each sized inside the storage; size 0 ends.
bool readStorages(const Cursor& block, size_t base, Lnk_PropertyStore* out)
{
    Cursor c = block.at(kBlockHeader, block.size() - kBlockHeader);
    for (;;) {
        size_t at = c.pos();
        uint32_t size = c.at(at, c.left()).u32();
        if (!c.has(4))
            return false;
        if (size == 0) {
            out->tail = {base + kBlockHeader + at, c.left()};
            return true;
        }
        if (size < kStorageHeader || size > c.left())
            return false;
        Cursor st = c.sub(size);
        st.skip(4);
        if (st.u32() != kStorageMagic)
            return false;
        Lnk_Storage s;
        std::memcpy(s.fmtid, st.bytes(16), 16);
        for (uint32_t v = st.u32(); st.ok() && v != 0; v = st.u32()) {
            if (v < 4 || !st.skip(v - 4))
                return false;
        }
        s.raw = {base + kBlockHeader + at, size};
        out->storages.push_back(s);
    }
}

void readProperties(const Cursor& block, size_t base, Lnk_Shortcut* sc)
{
    Lnk_PropertyStore store;
    if (!readStorages(block, base, &store)) {
        sc->notRewritable = "property store is malformed";
        return;
    }
    store.present = true;
    sc->properties = std::move(store);
}

bool seen(const Lnk_Shortcut* sc, uint32_t sig)
{
    for (size_t i = 0; i + 1 < sc->blocks.size(); ++i)
        if (sc->blocks[i].signature == sig)
            return true;
    return false;
}

void interpret(const Cursor& block, size_t base, uint32_t sig, Lnk_Shortcut* sc)
{
    if (seen(sc, sig))
        return;
    if (sig == kSigEnvironment)
        readEnv(block, sc);
    else if (sig == kSigVistaIdList)
        readVista(block, base, sc);
    else if (sig == kSigPropertyStore)
        readProperties(block, base, sc);
    else if (sig == kSigDarwin)
        sc->hasDarwin = true;
    else if (sig == kSigIconEnvironment)
        readIconEnv(block, sc);
}

} // namespace

Lnk_Status readBlocks(Cursor& c, Lnk_Shortcut* sc)
{
    while (c.left() >= 4) {
        size_t at = c.pos();
        uint32_t size = c.at(at, 4).u32();
        if (size < kTerminalBlockBelow) {
            c.skip(4);
            sc->hasTerminal = true;
            sc->trailing = {c.pos(), c.left()};
            return Lnk_Status::success();
        }
        if (size < kBlockHeader)
            return fail("extra data: block smaller than its header", at);
        if (size > c.left())
            return fail("extra data: block leaves the file", at);
        Cursor block = c.sub(size);
        uint32_t sig = block.at(4, 4).u32();
        sc->blocks.push_back({sig, {at, size}});
        interpret(block, at, sig, sc);
    }
    // Tolerated when reading: no terminal block, possibly a few stray bytes.
    sc->trailing = {c.pos(), c.left()};
    return Lnk_Status::success();
}

} // namespace lnk
