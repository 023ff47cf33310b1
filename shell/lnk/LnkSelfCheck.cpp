// The check every rewritten image passes before it may reach a disk: it is read again by our own
// reader, its target must be the requested one, every structure that names the target must
// spell it when decoded on its own (LnkCheckNames.cpp, which shares no rules with the writer),
// and every field the retarget must not touch
// (header bytes other than flags, attributes, times and size; flags other than those of the
// target structures; name, working directory, arguments, icon location; every kept block in
// order; the property storages that were not about the old target; trailing bytes) must equal
// the original byte for byte. A working folder or icon file the request moved must read back
// as asked instead.
#include "shell/lnk/LnkRetarget.h"

#include "shell/lnk/LnkCheckNames.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetargetBlocks.h"
#include "shell/lnk/LnkRetargetFields.h"
#include "shell/lnk/LnkText.h"

#include <cstring>

using namespace lnk;

namespace {

// ForceNoLinkInfo among them: an environment-only link moved to a literal path loses it with its
// environment form (never gains it: checked below).
constexpr uint32_t kTargetFlags = kHasIdList | kHasLinkInfo | kHasRelativePath | kHasExpString |
                                  kPreferEnvironmentPath | kKeepLocalIdListForUncTarget | kForceNoLinkInfo;

using Bytes = std::vector<uint8_t>;

Bytes span(const Lnk_Shortcut& sc, const Lnk_Span& s) { return Bytes(sc.data + s.off, sc.data + s.off + s.len); }

bool rewrittenBlock(uint32_t sig) { return sig == kSigEnvironment || sig == kSigPropertyStore; }

std::vector<Bytes> keptBlocks(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req)
{
    std::vector<Bytes> out;
    for (const Lnk_Block& b : sc.blocks)
        if (!droppedOnRetarget(b.signature) && !rewrittenBlock(b.signature) &&
            !(req.setIconFile && sc.iconEnv.present && b.signature == kSigIconEnvironment))
            out.push_back(span(sc, b.raw));
    return out;
}

std::vector<Bytes> keptStorages(const Lnk_Shortcut& sc)
{
    std::vector<Bytes> out;
    for (const Lnk_Storage& s : sc.properties.storages)
        if (!isTargetStorage(s))
            out.push_back(span(sc, s.raw));
    return out;
}

bool movedField(int i, const Lnk_RetargetRequest& req)
{
    return i == kStrRelativePath || (i == kStrWorkingDir && req.setWorkingDir) ||
           (i == kStrIconLocation && req.setIconFile);
}

const char* preservedDiffers(const Lnk_Shortcut& a, const Lnk_Shortcut& b, const Lnk_RetargetRequest& req)
{
    if (std::memcmp(a.data, b.data, kOffFlags) || std::memcmp(a.data + 0x38, b.data + 0x38, kHeaderSize - 0x38))
        return "header fields changed";
    uint32_t moved = (req.setWorkingDir ? uint32_t(kHasWorkingDir) : 0u) | (req.setIconFile ? uint32_t(kHasIconLocation) : 0u);
    if ((a.flags ^ b.flags) & ~(kTargetFlags | moved))
        return "link flags changed";
    if ((b.flags & kForceNoLinkInfo) && !(a.flags & kForceNoLinkInfo))
        return "ForceNoLinkInfo was added";
    for (int i = 0; i < kStrCount; ++i) {
        if (movedField(i, req))
            continue;
        if (a.strings[i].present != b.strings[i].present ||
            (a.strings[i].present && span(a, a.strings[i].raw) != span(b, b.strings[i].raw)))
            return "a string field changed";
    }
    if (keptBlocks(a, req) != keptBlocks(b, req))
        return "the kept extra blocks changed";
    if (keptStorages(a) != keptStorages(b))
        return "the kept property storages changed";
    if (span(a, a.trailing) != span(b, b.trailing))
        return "the bytes after the terminal block changed";
    return nullptr;
}

} // namespace

Lnk_Status Lnk_checkRetarget(const Lnk_Shortcut& old, const Bytes& newBytes, const Lnk_RetargetRequest& req)
{
    Lnk_Shortcut now;
    Lnk_Status st = Lnk_read(newBytes.data(), newBytes.size(), &now);
    if (!st.ok)
        return Lnk_Status::failure("unreadable: " + st.message);
    if (!now.hasTerminal || !now.notRewritable.empty())
        return Lnk_Status::failure("extra data malformed");
    std::string expected;
    st = Lnk_canonicalTarget(req.newTarget, &expected);
    if (!st.ok)
        return st;
    Lnk_Target t = Lnk_target(now, req.env);
    if (!t.usable || t.path != expected)
        return Lnk_Status::failure("target reads back as \"" + t.path + "\"");
    NameCheck names;
    cpToWide(expected, &names.target);
    cpToWide(req.shortcutPath, &names.linkPath);
    names.env = req.env;
    names.preferEnvWas = old.flags & kPreferEnvironmentPath;
    if (const char* why = checkNames(newBytes.data(), newBytes.size(), names))
        return Lnk_Status::failure(why);
    if (const char* why = preservedDiffers(old, now, req))
        return Lnk_Status::failure(why);
    if (const char* why = requestedFieldsDiffer(now, req))
        return Lnk_Status::failure(why);
    return Lnk_Status::success();
}
