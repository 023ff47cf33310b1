// Text pulled out of the image: NUL-terminated strings that must end inside the structure that
// holds them, and UTF-16 read unit by unit (unpaired surrogates occur in real files and are kept
// as they are, so that nothing here can fail on them).
#include "shell/lnk/LnkReadParts.h"

#include <cstdio>
#include <cstring>

namespace lnk {

bool cString(const Cursor& c, size_t off, std::string* out)
{
    if (!c.ok() || off >= c.size())
        return false;
    const char* p = reinterpret_cast<const char*>(c.data() + off);
    const void* end = std::memchr(p, 0, c.size() - off);
    if (!end)
        return false;
    out->assign(p, size_t(static_cast<const char*>(end) - p));
    return true;
}

bool wString(const Cursor& c, size_t off, std::u16string* out)
{
    if (!c.ok() || off >= c.size())
        return false;
    size_t units = (c.size() - off) / 2;
    const uint8_t* p = c.data() + off;
    for (size_t i = 0; i < units; ++i) {
        if (p[2 * i] == 0 && p[2 * i + 1] == 0) {
            *out = wChars(p, i);
            return true;
        }
    }
    return false;
}

std::u16string wChars(const uint8_t* p, size_t units)
{
    std::u16string s(units, u'\0');
    for (size_t i = 0; i < units; ++i)
        s[i] = char16_t(readU16(p + 2 * i));
    return s;
}

Lnk_Status fail(const char* what, size_t offset)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s (at byte %zu)", what, offset);
    return Lnk_Status::failure(buf);
}

} // namespace lnk
