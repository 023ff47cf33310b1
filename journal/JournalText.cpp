// Conversions through the whole-string functions of the code page module: a UTF-8 text never
// needs more than its own length in CP932, and CP932 never more than one and a half times its
// length in UTF-8, so a buffer of twice the length and the terminator always holds the result.
#include "journal/JournalText.h"

#include "text/CodePage.h"

#include <vector>

bool JournalText_toUtf8(const std::string& s, std::string* utf8)
{
    std::vector<char> buf(s.size() * 2 + 1);
    if (CodePage_toUtf8(s.c_str(), buf.data(), int(buf.size())) == 0)
        return false;
    *utf8 = buf.data();
    return true;
}

bool JournalText_fromUtf8(const std::string& utf8, std::string* out)
{
    std::vector<char> buf(utf8.size() * 2 + 1);
    if (CodePage_fromUtf8(utf8.c_str(), buf.data(), int(buf.size())) == 0) {
        *out = utf8;
        return false;
    }
    *out = buf.data();
    return true;
}
