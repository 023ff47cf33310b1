// Exact text conversion through the active code page (text/CodePage.h). Strings with an
// embedded NUL are refused: the code page's conversions are terminator-based, and such a
// string cannot be a path either.
#include "shell/lnk/LnkText.h"

#include "text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lnk {
namespace {
// Room for a conversion: on the stack for any text a path holds, so that reading a shortcut's
// names and target takes no heap block for them; a longer text gets one.
template <class T, size_t N>
class Scratch {
public:
    T* get(size_t n) { return n <= N ? m_small : (m_big.resize(n), m_big.data()); }

private:
    T m_small[N];
    std::vector<T> m_big;
};
} // namespace

bool cpToWide(const std::string& s, std::u16string* out)
{
    if (s.find('\0') != std::string::npos)
        return false;
    Scratch<char16_t, 1024> room;
    char16_t* buf = room.get(s.size() + 1);
    int n = CodePage_toUtf16(s.c_str(), buf, int(s.size() + 1));
    if (n <= 0)
        return false;
    out->assign(buf, size_t(n - 1));
    return true;
}

// Converted and back, to refuse a text the code page cannot hold exactly; the way back is
// compared in place, as cpToWide would give it. ASCII is the same in each code page the codec
// runs in (UTF-8 and 932) and needs neither way: most targets are ASCII.
bool wideToCp(const std::u16string& w, std::string* out)
{
    if (w.find(u'\0') != std::u16string::npos)
        return false;
    if (std::all_of(w.begin(), w.end(), [](char16_t c) { return c < 0x80; })) {
        out->resize(w.size());
        std::transform(w.begin(), w.end(), out->begin(), [](char16_t c) { return char(c); });
        return true;
    }
    Scratch<char, 2048> room;
    char* buf = room.get(w.size() * 4 + 1);
    int n = CodePage_fromUtf16(w.c_str(), buf, int(w.size() * 4 + 1));
    if (n <= 0 || std::memchr(buf, 0, size_t(n - 1)))
        return false;
    Scratch<char16_t, 1024> backRoom;
    char16_t* back = backRoom.get(size_t(n));
    int m = CodePage_toUtf16(buf, back, n);
    if (m <= 0 || size_t(m - 1) != w.size() || !std::equal(w.begin(), w.end(), back))
        return false;
    out->assign(buf, size_t(n - 1));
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
