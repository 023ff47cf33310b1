// Confirming ANSI-only targets. The evidence is a tail of path components: Windows stores UTF-16
// long names in every file entry since XP and the relative path in UTF-16 in Unicode links, and
// both end with the target's own name, so the components they share with the ANSI path are the
// ones that matter (the folders above are usually ASCII, and must be for the single-byte reading).
#include "shell/lnk/LnkVerify.h"

#include "shell/lnk/LnkAnsi.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkText.h"
#include "text/TextAscii.h"

#include <vector>

namespace lnk {
namespace {

using Parts = std::vector<std::u16string>;

template <class S>
std::vector<S> split(const S& s)
{
    std::vector<S> out(1);
    for (auto c : s) {
        if (c == '\\')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

Parts idListTail(const Lnk_IdList& list)
{
    Parts tail;
    for (size_t i = list.items.size(); i-- > 0;) {
        const Lnk_Item& it = list.items[i];
        if (it.kind != Lnk_ItemFile || !it.hasLongName || it.longName.empty())
            break;
        tail.insert(tail.begin(), it.longName);
    }
    return tail;
}

Parts relativeTail(const Lnk_Shortcut& sc)
{
    const Lnk_StringField& f = sc.strings[kStrRelativePath];
    if (!f.present || !(sc.flags & kIsUnicode))
        return {};
    Parts parts = split(f.unicode), tail;
    for (const std::u16string& p : parts)
        if (!p.empty() && p != u"." && p != u"..")
            tail.push_back(p);
    return tail;
}

// The decoded path agrees when its last components are the evidence (ASCII case aside, as
// Windows upper-cases shares in LinkInfo) and all before them is ASCII; the evidence spells it.
bool sameTail(const Parts& decoded, const Parts& evidence, std::u16string* out)
{
    if (evidence.empty() || evidence.size() > decoded.size())
        return false;
    size_t from = decoded.size() - evidence.size();
    std::u16string path;
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (i < from ? !isAscii(decoded[i]) : !TextAscii_equalFolded(decoded[i], evidence[i - from]))
            return false;
        if (i)
            path.push_back(u'\\');
        path += i < from ? decoded[i] : evidence[i - from];
    }
    *out = path;
    return true;
}

bool skeletonMatch(const std::string& a, const std::u16string& w)
{
    if (a.size() != w.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(a[i]);
        if (b < 0x80 ? TextAscii_toUpper(w[i]) != TextAscii_toUpper(char16_t(b)) : w[i] < 0x80 || (w[i] >= 0xD800 && w[i] < 0xE000))
            return false;
    }
    return true;
}

bool singleByteReading(const std::string& ansi, const Parts& evidence, std::u16string* out)
{
    std::vector<std::string> parts = split(ansi);
    if (evidence.empty() || evidence.size() > parts.size())
        return false;
    size_t from = parts.size() - evidence.size();
    std::u16string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i < from ? !isAscii(parts[i]) : !skeletonMatch(parts[i], evidence[i - from]))
            return false;
        if (i)
            path.push_back(u'\\');
        path += i < from ? std::u16string(parts[i].begin(), parts[i].end()) : evidence[i - from];
    }
    *out = path;
    return true;
}

} // namespace

std::string linkInfoAnsi(const Lnk_LinkInfo& li)
{
    auto needs = [](const Lnk_DualString& s) { return s.present && !s.hasUnicode && !isAscii(s.ansi); };
    if (li.hasVolume && !li.localBase.ansi.empty()) {
        if (needs(li.localBase) || needs(li.suffix))
            return li.localBase.ansi + li.suffix.ansi;
        return {};
    }
    if (!li.hasNetwork || !(needs(li.netName) || needs(li.suffix)))
        return {};
    std::string base = li.netName.ansi;
    if (!li.suffix.ansi.empty() && !base.empty() && base.back() != '\\')
        base.push_back('\\');
    return base + li.suffix.ansi;
}

bool confirmAnsi(const Lnk_Shortcut& sc, const std::string& ansi, const std::u16string& envPath, std::u16string* out)
{
    const Lnk_IdList& list = sc.vistaIdList.present ? sc.vistaIdList : sc.idList;
    Parts sources[] = {idListTail(list), relativeTail(sc), envPath.empty() ? Parts() : split(envPath)};
    std::u16string decoded;
    bool ok = fromAnsi(ansi, readerCodePage(), &decoded);
    for (const Parts& evidence : sources) {
        if (ok && sameTail(split(decoded), evidence, out))
            return true;
    }
    for (const Parts& evidence : sources)
        if (singleByteReading(ansi, evidence, out))
            return true;
    return false;
}

} // namespace lnk
