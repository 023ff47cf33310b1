// ANSI text of shortcut files. CP932 goes through the host's converter (text/CodePage.h),
// Windows-1252 through its table here; ASCII is the same in all of them.
#include "shell/lnk/LnkAnsi.h"

#include "shell/lnk/LnkReader.h"
#include "text/CodePage.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<int> g_foreign{lnk::kCodePage932};
std::atomic<bool> g_systemCp932{false};

// Windows-1252's 0x80-0x9F; 0 where the code page has no character.
constexpr char16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t from1252(unsigned char c) { return c >= 0x80 && c < 0xA0 ? k1252High[c - 0x80] : char16_t(c); }

// Units 0x80-0x9F fail unless the table lists them, so U+0081 has no byte, while U+20AC matches
// entry 0 and becomes 0x80.
bool to1252(char16_t w, char* out)
{
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
        *out = char(w);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (k1252High[i] && k1252High[i] == w) {
            *out = char(0x80 + i);
            return true;
        }
    return false;
}

bool cp932From(const std::u16string& w, std::string* out)
{
    CodePage_Converter* cv = CodePage_converter();
    if (!cv)
        return false;
    // CP932 takes at most two bytes for a UTF-16 unit, so this always fits; the extra byte keeps
    // the buffer non-empty for empty text.
    std::vector<char> buf(w.size() * 2 + 1);
    int n = w.empty() ? 0 : cv->utf16ToCp932(w.data(), int(w.size()), buf.data(), int(buf.size()));
    if (n < 0)
        return false;
    out->assign(buf.data(), size_t(n));
    return true;
}

bool cp932To(const std::string& s, std::u16string* out)
{
    CodePage_Converter* cv = CodePage_converter();
    if (!cv)
        return false;
    std::vector<char16_t> buf(s.size() + 1);
    int n = s.empty() ? 0 : cv->cp932ToUtf16(s.data(), int(s.size()), buf.data(), int(buf.size()));
    if (n < 0)
        return false;
    out->assign(buf.data(), size_t(n));
    return true;
}

} // namespace

namespace lnk {

bool isAscii(const std::u16string& w)
{
    for (char16_t c : w)
        if (c >= 0x80)
            return false;
    return true;
}

bool isAscii(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// On a UTF-8 host the shortcuts belong to Windows systems whose code page the setting names:
// their ANSI-only readers (Wine's among them) see the text as those systems would.
thread_local int t_writerOverride = 0;

WriterCodePageScope::WriterCodePageScope(int codePage) : m_saved(t_writerOverride)
{
    if (codePage == kCodePage932 || codePage == kCodePage1252)
        t_writerOverride = codePage;
}

WriterCodePageScope::~WriterCodePageScope() { t_writerOverride = m_saved; }

int writerCodePage()
{
    if (t_writerOverride == kCodePage1252)
        return kCodePage1252;
    if (t_writerOverride == kCodePage932)
        return CodePage_converter() ? kCodePage932 : kCodePageAscii;
    if (CodePage_active() != CodePage_CP932 && g_foreign.load() == kCodePage1252)
        return kCodePage1252;
    return CodePage_converter() ? kCodePage932 : kCodePageAscii;
}

int readerCodePage() { return ansiVouched() ? kCodePage932 : g_foreign.load(); }

bool ansiVouched() { return CodePage_active() == CodePage_CP932 || g_systemCp932.load(); }

bool fromAnsi(const std::string& s, int codePage, std::u16string* out)
{
    // An embedded NUL would end the field early for readers that stop at the terminator, so such
    // text counts as not convertible.
    if (s.find('\0') != std::string::npos)
        return false;
    // Taken before the page is looked at, so ASCII decodes even without a converter or with an
    // unknown page.
    if (isAscii(s)) {
        out->assign(s.begin(), s.end());
        return true;
    }
    if (codePage == kCodePage932)
        return cp932To(s, out);
    if (codePage != kCodePage1252)
        return false;
    std::u16string w;
    for (char c : s) {
        char16_t u = from1252(static_cast<unsigned char>(c));
        if (!u)
            return false;
        w.push_back(u);
    }
    *out = std::move(w);
    return true;
}

bool toAnsi(const std::u16string& w, int codePage, std::string* out)
{
    if (w.find(u'\0') != std::u16string::npos)
        return false;
    std::string s;
    if (isAscii(w))
        s.assign(w.begin(), w.end());
    else if (codePage == kCodePage1252) {
        for (char16_t c : w) {
            char b;
            if (!to1252(c, &b))
                return false;
            s.push_back(b);
        }
    } else if (codePage != kCodePage932 || !cp932From(w, &s))
        return false;
    std::u16string back; // best-fit mappings do not come back: they are not exact
    if (!fromAnsi(s, codePage, &back) || back != w)
        return false;
    *out = std::move(s);
    return true;
}

std::string writerAnsi(const std::u16string& w, bool* exact)
{
    int cp = writerCodePage();
    std::string out;
    bool whole = toAnsi(w, cp, &out);
    if (exact)
        *exact = whole;
    if (whole)
        return out;
    out.clear();
    for (char16_t c : w) {
        std::string one;
        out += toAnsi(std::u16string(1, c), cp, &one) ? one : std::string("?");
    }
    return out;
}

} // namespace lnk

void Lnk_setForeignCodePage(int codePage) { g_foreign = codePage; }
int Lnk_foreignCodePage() { return g_foreign; }
void Lnk_setSystemCp932(bool system)
{
    g_systemCp932 = system;
    if (system)
        g_foreign = lnk::kCodePage932;
}
bool Lnk_systemCp932() { return g_systemCp932; }
