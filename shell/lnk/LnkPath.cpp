// Path splitting and the relative path. Roots and components compare with ASCII case folding,
// which is enough for drive letters and share names; two names that differ only in non-ASCII
// case are treated as different folders, which at worst yields a longer relative path that
// still names the same file.
#include "shell/lnk/LnkPath.h"

#include "shell/lnk/LnkText.h"
#include "text/TextAscii.h"

namespace lnk {
namespace {

bool validName(const std::u16string& s)
{
    if (s.empty() || s == u"." || s == u"..")
        return false;
    for (char16_t c : s)
        if (c < 0x20 || c == u'/' || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
            c == u'?' || c == u'*')
            return false;
    return true;
}

// Keeps empty pieces, so a doubled separator reaches validName as an empty name and is rejected:
// "a\\b" gives "a", "", "b".
std::vector<std::u16string> split(const std::u16string& s)
{
    std::vector<std::u16string> parts;
    size_t i = 0;
    // The bound includes s.size() so that text ending in a separator still yields its final empty
    // piece.
    while (i <= s.size()) {
        size_t j = s.find(u'\\', i);
        if (j == std::u16string::npos)
            j = s.size();
        parts.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

bool allValid(const std::vector<std::u16string>& parts, size_t from)
{
    for (size_t i = from; i < parts.size(); ++i)
        if (!validName(parts[i]))
            return false;
    return true;
}

} // namespace

// *out is reset first, but a drive path with a bad component returns false with root and parts
// already filled, so use *out only on true.
bool parseWinPath(const std::u16string& path, WinPath* out)
{
    *out = WinPath();
    std::u16string s = path;
    // Only one separator is dropped; a second one leaves an empty component, which fails
    // validation.
    if (s.size() > 3 && s.back() == u'\\')
        s.pop_back();
    char16_t d = s.empty() ? 0 : TextAscii_toUpper(s[0]);
    if (s.size() >= 3 && d >= u'A' && d <= u'Z' && s[1] == u':' && s[2] == u'\\') {
        out->root = s.substr(0, 3);
        out->root[0] = d;
        // A bare "C:\" must skip split, which would return one empty part for empty text and get
        // the root rejected.
        if (s.size() > 3)
            out->parts = split(s.substr(3));
        return allValid(out->parts, 0);
    }
    // Five characters is the shortest UNC form, "\\a\b".
    if (s.size() < 5 || s[0] != u'\\' || s[1] != u'\\')
        return false;
    std::vector<std::u16string> parts = split(s.substr(2));
    if (parts.size() < 2 || !allValid(parts, 0))
        return false;
    out->unc = true;
    out->server = parts[0];
    out->share = parts[1];
    out->root = u"\\\\" + parts[0] + u"\\" + parts[1];
    out->parts.assign(parts.begin() + 2, parts.end());
    return true;
}

std::u16string joinWinPath(const WinPath& p)
{
    std::u16string s = p.root;
    for (const std::u16string& part : p.parts) {
        // A drive root already ends in a separator, a UNC root does not. The root must not be
        // empty when there are parts.
        if (s.back() != u'\\')
            s.push_back(u'\\');
        s += part;
    }
    return s;
}

// The last part of link is the shortcut's own file name, so only the parts before it count as
// folders. An empty link.parts is refused because size() - 1 would wrap. On false, *out is
// untouched.
bool relativePath(const WinPath& link, const WinPath& target, std::u16string* out)
{
    if (link.unc != target.unc || !TextAscii_equalFolded(link.root, target.root) || link.parts.empty())
        return false;
    size_t folders = link.parts.size() - 1;
    size_t common = 0;
    while (common < folders && common < target.parts.size() &&
           TextAscii_equalFolded(link.parts[common], target.parts[common]))
        ++common;
    std::u16string rel;
    // From C:\a\b\x.lnk to C:\a\c\t.exe, folders is 2 and common 1, giving "..\" and then
    // "c\t.exe". If the target is C:\a itself, nothing follows and the result is "..".
    for (size_t i = common; i < folders; ++i)
        rel += i + 1 < folders || common < target.parts.size() ? u"..\\" : u"..";
    if (rel.empty())
        rel = common < target.parts.size() ? u".\\" : u".";
    for (size_t i = common; i < target.parts.size(); ++i) {
        rel += target.parts[i];
        if (i + 1 < target.parts.size())
            rel += u'\\';
    }
    *out = rel;
    return true;
}

} // namespace lnk
