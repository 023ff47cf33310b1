// Exact text conversion through the active code page (text/CodePage.h). Strings with an
// embedded NUL are refused: the code page's conversions are terminator-based, and such a
// string cannot be a path either.
#include "shell/lnk/LnkText.h"

#include "text/CodePage.h"

#include <vector>

namespace lnk {

bool cpToWide(const std::string& s, std::u16string* out)
{
    if (s.find('\0') != std::string::npos)
        return false;
    std::vector<char16_t> buf(s.size() + 1);
    int n = CodePage_toUtf16(s.c_str(), buf.data(), int(buf.size()));
    if (n <= 0)
        return false;
    out->assign(buf.data(), size_t(n - 1));
    return true;
}

bool wideToCp(const std::u16string& w, std::string* out)
{
    if (w.find(u'\0') != std::u16string::npos)
        return false;
    std::vector<char> buf(w.size() * 4 + 1);
    int n = CodePage_fromUtf16(w.c_str(), buf.data(), int(buf.size()));
    if (n <= 0)
        return false;
    std::string s(buf.data(), size_t(n - 1));
    std::u16string back;
    if (!cpToWide(s, &back) || back != w)
        return false;
    *out = std::move(s);
    return true;
}

std::u16string ascii(const char* s)
{
    std::u16string w;
    while (*s)
        w.push_back(char16_t(static_cast<unsigned char>(*s++)));
    return w;
}

} // namespace lnk
