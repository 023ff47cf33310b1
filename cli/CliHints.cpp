// The near forms are made in UTF-16, where a full-width character is one unit whatever the code
// page (three bytes in UTF-8, two in CP932), and turned back into the active code page, in which
// the rule compares. A case that differs outside ASCII is found with a fold of the common
// alphabets' capitals (Latin-1, Greek, Cyrillic; Latin Extended-A pairs its letters
// in a pattern that changes within the block, and is left to the user), unit for unit, so a target's beginning is
// folded over exactly the units the before text has; its example is the first target's own
// spelling, which is what the user has to give.
#include "cli/CliHints.h"

#include "app/PathmendRule.h"
#include "text/TextCatalogue.h"
#include "text/CodePage.h"

#include <algorithm>

namespace {
std::u16string toUtf16(std::string_view s)
{
    std::string z(s);
    std::u16string out(z.size() + 1, u'\0');
    int n = CodePage_toUtf16(z.c_str(), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    while (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

std::string fromUtf16(const std::u16string& s)
{
    std::u16string z = s + u'\0';
    std::string out(s.size() * 3 + 1, '\0');
    int n = CodePage_fromUtf16(z.c_str(), out.data(), int(out.size()));
    out.resize(n > 0 ? std::char_traits<char>::length(out.c_str()) : 0);
    return out;
}

std::string slashesMended(const std::string& s)
{
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (CodePage_isLeadByte((unsigned char)out[i]) && i + 1 < out.size())
            ++i;
        else if (out[i] == '/')
            out[i] = '\\';
    }
    return out;
}

// Full-width ASCII (U+FF01..U+FF5E) as ASCII; the yen signs and the full-width backslash as
// the backslash they stand for on a Japanese keyboard; the ideographic space as a space.
std::string widthMended(const std::string& s)
{
    std::u16string u = toUtf16(s);
    for (char16_t& c : u) {
        if (c == 0xFFE5 || c == 0x00A5 || c == 0xFF3C)
            c = u'\\';
        else if (c >= 0xFF01 && c <= 0xFF5E)
            c = char16_t(c - 0xFEE0);
        else if (c == 0x3000)
            c = u' ';
    }
    std::string out = fromUtf16(u);
    return out.empty() ? s : out;
}

std::string separatorCut(const std::string& s)
{
    std::string out = s;
    while (out.size() > 1 && (out.back() == '\\' || out.back() == '/'))
        out.pop_back();
    return out;
}

char16_t folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    return c;
}

size_t countBeginning(const std::string& form, bool wholeNames, const std::vector<std::string_view>& targets)
{
    size_t n = 0;
    for (std::string_view t : targets) {
        const std::string z(t);
        n += Pathmend_beginsWith(z.c_str(), form.c_str(), int(form.size()), wholeNames);
    }
    return n;
}

bool isSeparator16(char16_t c) { return c == u'\\' || c == u'/'; }

// The targets that begin with form but for the case of non-ASCII letters; example receives the
// first one's spelling of that beginning that is not `given` (the text typed, which some targets
// may spell so), else given.
size_t countFolded(const std::string& form, bool wholeNames, const std::vector<std::string_view>& targets,
                   const std::string& given, std::string* example)
{
    std::u16string f = toUtf16(form);
    if (f.empty())
        return 0;
    for (char16_t& c : f)
        c = folded(c);
    size_t n = 0;
    for (std::string_view t : targets) {
        std::u16string u = toUtf16(t);
        if (u.size() < f.size())
            continue;
        bool same = true;
        for (size_t i = 0; same && i < f.size(); ++i)
            same = folded(u[i]) == f[i];
        if (!same || (wholeNames && !isSeparator16(f.back()) && u.size() > f.size() && !isSeparator16(u[f.size()])))
            continue;
        if (n++ == 0 || *example == given)
            *example = fromUtf16(u.substr(0, f.size()));
    }
    return n;
}
} // namespace

std::vector<CliHint> CliHints_nearForms(const std::string& before, bool wholeNames,
                                        const std::vector<std::string_view>& targets)
{
    std::vector<CliHint> out;
    auto offer = [&](const std::string& form, const char* what) {
        if (form.empty() || form == before)
            return;
        for (const CliHint& h : out)
            if (h.form == form)
                return;
        if (size_t n = countBeginning(form, wholeNames, targets))
            out.push_back({form, what, n});
    };
    const std::string all = separatorCut(widthMended(slashesMended(before)));
    offer(slashesMended(before), TEXT_N("backslashes for slashes"));
    offer(widthMended(before), TEXT_N("half-width for full-width characters"));
    offer(separatorCut(before), TEXT_N("without the trailing separator"));
    offer(all, TEXT_N("every one of those slips mended"));
    // Only where no byte-wise form matched: a case fold would otherwise name the same targets.
    if (out.empty()) {
        std::string example;
        if (size_t n = countFolded(all, wholeNames, targets, before, &example); n && example != before)
            out.push_back({example, TEXT_N("the case of its letters as the targets spell them"), n});
    }
    return out;
}
