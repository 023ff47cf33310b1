// The whole string is converted at once, which is the common case; only when that fails is it
// taken one character at a time to place the substitutes. A character's extent in the active
// code page comes from its lead byte (CP932: a lead byte and its trail; UTF-8: the length its
// first byte announces), in UTF-16 from the surrogate pair.
#include "platform/win32/Win32Text.h"

#include "text/CodePage.h"

#include <cstring>
#include <vector>

namespace {
int charBytes(const unsigned char* p)
{
    if (CodePage_active() == CodePage_CP932)
        return CodePage_isLeadByte(*p) && p[1] ? 2 : 1;
    int len = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 1;
    for (int i = 1; i < len; ++i)
        if (!p[i])
            return i;
    return len;
}

bool wholeWide(const char* s, std::wstring* out)
{
    std::vector<char16_t> buf(std::strlen(s) + 1);
    int n = CodePage_toUtf16(s, buf.data(), int(buf.size()));
    if (n == 0)
        return false;
    out->assign(reinterpret_cast<const wchar_t*>(buf.data()), size_t(n - 1));
    return true;
}
} // namespace

bool Win32Text_path(const char* s, std::wstring* out) { return wholeWide(s, out); }

std::wstring Win32Text_wide(const char* s)
{
    std::wstring out;
    if (wholeWide(s, &out))
        return out;
    out.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int len = charBytes(p);
        char one[8] = {};
        std::memcpy(one, p, size_t(len));
        std::wstring w;
        out += wholeWide(one, &w) ? w : std::wstring(size_t(len), L'\xFFFD');
        p += len;
    }
    return out;
}

std::string Win32Text_narrow(const wchar_t* s, size_t n)
{
    std::u16string whole(reinterpret_cast<const char16_t*>(s), n);
    std::vector<char> buf(n * 4 + 1);
    if (whole.find(u'\0') == std::u16string::npos && CodePage_fromUtf16(whole.c_str(), buf.data(), int(buf.size())))
        return buf.data();
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        bool pair = s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
        char16_t one[3] = {char16_t(s[i]), pair ? char16_t(s[i + 1]) : u'\0', u'\0'};
        char bytes[8];
        out += one[0] && CodePage_fromUtf16(one, bytes, sizeof bytes) ? std::string(bytes) : std::string("?");
        i += pair ? 1 : 0;
    }
    return out;
}

size_t Win32Text_wholeChars(const std::string& s, size_t max)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
    size_t at = 0;
    while (at < s.size()) {
        size_t len = size_t(charBytes(p + at));
        if (at + len > max)
            break;
        at += len;
    }
    return at;
}

bool Win32Text_narrowInto(const std::wstring& s, char* buf, int cap)
{
    std::string n = Win32Text_narrow(s);
    if (int(n.size()) + 1 > cap)
        return false;
    std::memcpy(buf, n.c_str(), n.size() + 1);
    return true;
}
