// The retarget's plan: refuse what must not be rewritten, then build each target-describing
// structure for the new path and assemble the image with everything else carried over.
#include "shell/lnk/LnkRetarget.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetargetBlocks.h"
#include "shell/lnk/LnkRetargetFields.h"
#include "shell/lnk/LnkRetargetPlace.h"
#include "shell/lnk/LnkText.h"
#include "text/TextAscii.h"

#include <cstring>

using namespace lnk;

namespace {

struct Plan {
    WinPath path;
    std::u16string wide;
    bool envForm = false;   // the new target is written with the old link's %VAR%
    std::u16string envText; // what the environment block then holds
};

Lnk_Status parseTarget(const std::string& newTarget, Plan* plan)
{
    std::u16string wide;
    if (newTarget.size() > kMaxPathBytes || !cpToWide(newTarget, &wide))
        return Lnk_Status::failure("new target is not valid text in the active code page");
    if (!parseWinPath(wide, &plan->path))
        return Lnk_Status::failure("new target is not an absolute drive or UNC path");
    // Joined again from the parsed parts, not copied from the caller's text: the build and
    // Lnk_canonicalTarget then use one spelling, which the self-check compares with what it reads
    // back.
    plan->wide = joinWinPath(plan->path);
    return Lnk_Status::success();
}

Lnk_Status refusal(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, Lnk_Target* old)
{
    if ((sc.flags & kHasDarwinId) || sc.hasDarwin)
        return Lnk_Status::failure("installer-advertised shortcut: its target is not a path");
    if (!sc.notRewritable.empty())
        return Lnk_Status::failure("cannot rewrite: " + sc.notRewritable);
    if (!sc.hasTerminal)
        return Lnk_Status::failure("cannot rewrite: the extra data has no terminal block");
    *old = Lnk_target(sc, req.env);
    if (!old->usable)
        return Lnk_Status::failure(old->wide.empty() ? "the shortcut has no file-system target" : old->why);
    // The facts come from the caller; nothing here looks at the disk itself.
    if (!req.facts.exists)
        return Lnk_Status::failure("the new target does not exist");
    return Lnk_Status::success();
}

// %VAR%\rest when the old text began with %VAR% and VAR still names a prefix of the target.
std::u16string reexpress(const Lnk_Shortcut& sc, const std::u16string& target, const Lnk_Environment* env)
{
    std::u16string old = sc.env.unicode;
    if (old.empty() && !cpToWide(sc.env.ansi, &old))
        return target;
    // close is the index of the second '%'. Below 2 there is no name between the signs, as in
    // "%%\a".
    size_t close = old.size() > 2 && old[0] == u'%' ? old.find(u'%', 1) : std::u16string::npos;
    std::u16string value;
    if (!env || close == std::u16string::npos || close < 2 || !env->variable(old.substr(1, close - 1), &value))
        return target;
    // "D:\Data\" becomes "D:\Data", so that the character after the prefix in target is the
    // separator tested below. Stopping at three characters keeps a root such as "D:\" whole.
    while (value.size() > 3 && value.back() == u'\\')
        value.pop_back();
    if (value.empty() || value.size() > target.size() || !TextAscii_equalFolded(target.substr(0, value.size()), value))
        return target;
    // The prefix must end at a path component: "D:\Data" is no prefix of "D:\Database\x".
    if (target.size() > value.size() && target[value.size()] != u'\\')
        return target;
    // With old text "%DATA%\a.txt", DATA as "D:\Data" and target "D:\Data\b.txt", close is 5 and
    // the result is "%DATA%" plus "\b.txt".
    return old.substr(0, close + 1) + target.substr(value.size());
}

void setHeader(Lnk_Image* im, const Lnk_TargetFacts& f, uint32_t flags)
{
    // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            im->header[at + i] = uint8_t(v >> (8 * i));
    };
    auto put64 = [&](size_t at, uint64_t v) {
        put32(at, uint32_t(v));
        put32(at + 4, uint32_t(v >> 32));
    };
    put32(kOffFlags, flags);
    put32(kOffAttributes, f.target.attributes | (f.isFolder ? kFileAttributeDirectory : 0));
    put64(kOffCreationTime, f.target.creationTime);
    put64(kOffAccessTime, f.target.accessTime);
    put64(kOffWriteTime, f.target.writeTime);
    // The header field holds only the low 32 bits: a file of 0x140000000 bytes is recorded as
    // 0x40000000.
    put32(kOffFileSize, f.isFolder ? 0 : uint32_t(f.target.size));
}

// An ANSI-only link whose relative path its ANSI code page cannot hold gets none: a path with
// '?' in it names no file, and the other structures name the target exactly.
bool relativeString(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, const Plan& plan,
                    std::vector<uint8_t>* out)
{
    std::u16string linkWide, rel;
    WinPath link;
    return cpToWide(req.shortcutPath, &linkWide) && parseWinPath(linkWide, &link) &&
           relativePath(link, plan.path, &rel) && buildString(rel, sc.flags & kIsUnicode, out);
}

// Wine's shell takes a LinkInfo's local path, in ANSI only, before the IDList: where the
// prefix's code page cannot spell the target it would start "C:\\Donn?es\\...", while the
// version-3 items it reads otherwise hold the names whole. (It ignores a network-only LinkInfo.)
bool wineMisreads(const Lnk_TargetFacts& facts, const LinkInfoPlace& place, const std::u16string& target)
{
    bool exact = true;
    if (facts.forWine && !place.network)
        writerAnsi(target, &exact);
    return !exact;
}

} // namespace

Lnk_Status Lnk_canonicalTarget(const std::string& newTarget, std::string* out)
{
    Plan plan;
    Lnk_Status st = parseTarget(newTarget, &plan);
    // The length is tested again because the joined form need not be as long as the text
    // parseTarget measured.
    if (st.ok && (!wideToCp(plan.wide, out) || out->size() > kMaxPathBytes))
        return Lnk_Status::failure("new target does not fit the active code page");
    return st;
}

Lnk_Status Lnk_buildRetarget(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, Lnk_Image* out)
{
    Plan plan;
    Lnk_Target old;
    Lnk_Status st = refusal(sc, req, &old);
    if (st.ok)
        st = parseTarget(req.newTarget, &plan);
    if (!st.ok)
        return st;
    // An environment-only link stays one while its variable still names the start of the new
    // target. Moved to a literal path it gets what Windows gives a path (an IDList and a
    // LinkInfo): no Windows-made link holds a literal path in the environment block alone, and
    // Wine's shell finds none there.
    if (old.source == Lnk_FromEnvironment) {
        plan.envText = reexpress(sc, plan.wide, req.env);
        plan.envForm = plan.envText != plan.wide;
    }
    bool unc = plan.path.unc;
    *out = Lnk_imageOf(sc);
    uint32_t flags = sc.flags & ~kKeepLocalIdListForUncTarget;
    if (old.source == Lnk_FromEnvironment && !plan.envForm)
        flags &= ~(kForceNoLinkInfo | kPreferEnvironmentPath);

    // A UNC target's IDList goes where Windows puts it, in the VistaAndAbove block.
    out->idList.clear();
    std::vector<uint8_t> vista;
    if (unc && !plan.envForm) {
        std::vector<uint8_t> items;
        if (!buildNetworkItems(plan.path, req.facts, &items))
            return Lnk_Status::failure("the new target cannot be described by an IDList");
        vista = vistaBlock(items);
    } else if (!unc && (!plan.envForm || sc.idList.present) && !buildDriveIdList(plan.path, req.facts, &out->idList)) {
        return Lnk_Status::failure("the new target cannot be described by an IDList");
    }

    out->linkInfo.clear();
    LinkInfoPlace place = linkInfoPlace(sc, plan.path, req.facts);
    if (!(flags & kForceNoLinkInfo) && !wineMisreads(req.facts, place, plan.wide) &&
        !buildLinkInfo(plan.path, place, &out->linkInfo))
        return Lnk_Status::failure("the new target cannot be described by LinkInfo");

    // Windows' own UNC links hold the path in the environment block too, without
    // PreferEnvironmentPath: that flag stays only on links that were environment-only.
    std::vector<uint8_t> env;
    if (unc || plan.envForm) {
        if (!buildEnvBlock(plan.envForm ? plan.envText : plan.wide, &env))
            return Lnk_Status::failure("the new target does not fit the environment block");
        flags |= kHasExpString;
        if (!plan.envForm)
            flags &= ~kPreferEnvironmentPath;
    } else {
        flags &= ~(kHasExpString | kPreferEnvironmentPath);
    }
    out->blocks = retargetBlocks(sc, env, vista);

    bool rel = sc.strings[kStrRelativePath].present && relativeString(sc, req, plan, &out->strings[kStrRelativePath]);
    out->hasString[kStrRelativePath] = rel;
    if (!rel)
        out->strings[kStrRelativePath].clear();
    setHeader(out, req.facts, flags);
    return retargetFields(sc, req, out);
}

Lnk_Status Lnk_retarget(const uint8_t* data, size_t size, const Lnk_RetargetRequest& req, std::vector<uint8_t>* out)
{
    // sc refers to spans inside data, so data must stay in place until the new image is built and
    // compared.
    Lnk_Shortcut sc;
    Lnk_Status st = Lnk_read(data, size, &sc);
    return st.ok ? Lnk_retargetRead(sc, req, out) : st;
}

Lnk_Status Lnk_retargetRead(const Lnk_Shortcut& sc, const Lnk_RetargetRequest& req, std::vector<uint8_t>* out)
{
    WriterCodePageScope codePage(req.facts.ansiCodePage); // the image and its self-check alike
    Lnk_Image image;
    Lnk_Status st = Lnk_buildRetarget(sc, req, &image);
    if (!st.ok)
        return st;
    std::vector<uint8_t> bytes = Lnk_write(image);
    st = Lnk_checkRetarget(sc, bytes, req);
    if (!st.ok)
        return Lnk_Status::failure("self-check of the rewritten shortcut failed: " + st.message);
    *out = std::move(bytes);
    return st;
}
