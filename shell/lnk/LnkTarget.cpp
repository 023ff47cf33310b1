// GetPath's choice of target, in the order set out in LnkTarget.h, the confirmation of targets
// read from ANSI text in a guessed code page (LnkVerify.h), and the final conversion to the
// active code page that decides whether the path can be used.
#include "shell/lnk/LnkTarget.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkIdListPath.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"
#include "shell/lnk/LnkVerify.h"

using namespace lnk;

std::u16string Lnk_expand(const std::u16string& s, const Lnk_Environment* env)
{
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t open = s.find(u'%', i);
        size_t close = open == std::u16string::npos ? open : s.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            out.append(s, i, std::u16string::npos);
            break;
        }
        out.append(s, i, open - i);
        std::u16string value;
        if (env && close > open + 1 && env->variable(s.substr(open + 1, close - open - 1), &value)) {
            out += value;
            i = close + 1;
        } else {
            out.push_back(u'%');
            i = open + 1;
        }
    }
    return out;
}

namespace {

// ANSI-only text is read in the reader's code page. Where the host does not vouch for it that is a guess, which
// Lnk_target confirms before it reports the path; bytes the guess cannot decode stand there as
// U+FFFD until the confirmation replaces or refuses them.
bool ansiText(const std::string& s, std::u16string* out)
{
    if (fromAnsi(s, readerCodePage(), out))
        return true;
    if (ansiVouched() || s.find('\0') != std::string::npos)
        return false;
    out->clear();
    for (char c : s)
        out->push_back(static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'\uFFFD');
    return true;
}

bool dualText(const Lnk_DualString& s, std::u16string* out)
{
    if (s.hasUnicode) {
        *out = s.unicode;
        return true;
    }
    return ansiText(s.ansi, out);
}

// *undecodable is set when a path is there but its code-page text is not valid in ours.
bool linkInfoPath(const Lnk_LinkInfo& li, std::u16string* out, bool* undecodable)
{
    std::u16string base, suffix;
    if (li.suffix.present && !dualText(li.suffix, &suffix)) {
        *undecodable = true;
        return false;
    }
    if (li.hasVolume && li.localBase.present && !li.localBase.ansi.empty() && !dualText(li.localBase, &base))
        *undecodable = true;
    else if (li.hasVolume && li.localBase.present && !base.empty()) {
        *out = base + suffix;
        return true;
    }
    if (!li.hasNetwork || li.netName.ansi.empty())
        return false;
    if (!dualText(li.netName, &base)) {
        *undecodable = true;
        return false;
    }
    if (base.empty())
        return false; // a share name that decodes to nothing names no share
    if (!suffix.empty() && base.back() != u'\\')
        base.push_back(u'\\');
    *out = base + suffix;
    return true;
}

bool envPath(const Lnk_Shortcut& sc, const Lnk_Environment* env, std::u16string* out)
{
    if (!(sc.flags & kHasExpString) || !sc.env.present || (sc.flags & kDisableLinkPathTracking))
        return false;
    std::u16string raw = sc.env.unicode;
    if (raw.empty() && !ansiText(sc.env.ansi, &raw))
        return false;
    *out = Lnk_expand(raw, env);
    return !out->empty();
}

// The stored ANSI text the chosen target was decoded from without a UTF-16 copy beside it, when
// it is not ASCII and the host's code page cannot vouch for it; empty otherwise.
std::string guessedText(const Lnk_Shortcut& sc, Lnk_TargetSource source)
{
    if (ansiVouched())
        return {};
    std::string ansi;
    if (source == Lnk_FromLinkInfo)
        ansi = linkInfoAnsi(sc.linkInfo);
    else if (source == Lnk_FromEnvironment && sc.env.unicode.empty())
        ansi = sc.env.ansi;
    return isAscii(ansi) ? std::string() : ansi;
}

// A target decoded from guessed ANSI text stands only in the spelling a UTF-16 name of the file
// confirms (which then replaces it); false when nothing does.
bool confirmed(const Lnk_Shortcut& sc, const Lnk_Environment* env, Lnk_Target* t)
{
    std::string guessed = guessedText(sc, t->source);
    if (guessed.empty())
        return true;
    bool envUnicode = (sc.flags & kHasExpString) && sc.env.present && !sc.env.unicode.empty();
    std::u16string spelling;
    if (!confirmAnsi(sc, guessed, envUnicode ? Lnk_expand(sc.env.unicode, env) : std::u16string(), &spelling))
        return false;
    t->wide = t->source == Lnk_FromEnvironment ? Lnk_expand(spelling, env) : spelling;
    return true;
}

Lnk_TargetSource choose(const Lnk_Shortcut& sc, const Lnk_Environment* env, std::u16string* out, bool* undecodable)
{
    if (sc.flags & kHasDarwinId)
        return Lnk_FromNothing;
    const Lnk_IdList* list = sc.vistaIdList.present ? &sc.vistaIdList : sc.idList.present ? &sc.idList : nullptr;
    bool envFirst = (sc.flags & kPreferEnvironmentPath) || !list;
    if (envFirst && envPath(sc, env, out))
        return Lnk_FromEnvironment;
    if (list) {
        IdListResult r = idListPath(*list, env, out);
        if (r == IdListPath)
            return Lnk_FromIdList;
        if (r == IdListNoPath)
            return Lnk_FromNothing;
    }
    bool linkInfo = sc.linkInfo.present && !(sc.flags & kForceNoLinkInfo);
    if (linkInfo && linkInfoPath(sc.linkInfo, out, undecodable))
        return Lnk_FromLinkInfo;
    if (envPath(sc, env, out))
        return Lnk_FromEnvironment;
    out->clear();
    return Lnk_FromNothing;
}

} // namespace

Lnk_Target Lnk_target(const Lnk_Shortcut& sc, const Lnk_Environment* env)
{
    Lnk_Target t;
    bool undecodable = false;
    t.source = choose(sc, env, &t.wide, &undecodable);
    if (t.source == Lnk_FromNothing) {
        if (undecodable)
            t.why = "the target is written in a code page other than the active one";
        return t;
    }
    if (!confirmed(sc, env, &t)) {
        t.why = "the target's code-page text is confirmed by no Unicode name in the shortcut";
        return t;
    }
    std::string cp;
    if (!wideToCp(t.wide, &cp))
        t.why = "the target does not convert exactly to the active code page";
    else if (cp.size() > kMaxPathBytes)
        t.why = "the target is longer than 259 bytes";
    else {
        t.path = std::move(cp);
        t.usable = true;
    }
    return t;
}
