// Conversions through UTF-16: the core converts between its code page and UTF-16, Qt between
// UTF-16 and everything else, so no conversion here knows about CP932 itself.
#include "platform/qt/QtText.h"

#include "pathfs/CodePage.h"

#include <cstring>
#include <vector>

QString QtText_fromCodePage(const char* text)
{
    if (!text || !*text)
        return {};
    const int cap = static_cast<int>(std::strlen(text)) + 1; // a byte never makes two UTF-16 units
    std::vector<char16_t> buf(cap);
    const int n = CodePage_toUtf16(text, buf.data(), cap);
    if (n > 0)
        return QString::fromUtf16(buf.data(), n - 1);
    return QString::fromUtf8(text); // not valid in the code page: shown with replacement marks
}

bool QtText_toCodePage(const QString& text, std::string* out)
{
    out->clear();
    if (text.isEmpty())
        return true;
    const int cap = 3 * static_cast<int>(text.size()) + 1; // UTF-8's worst case per UTF-16 unit
    std::vector<char> buf(cap);
    const int n = CodePage_fromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), buf.data(), cap);
    if (n <= 0)
        return false;
    out->assign(buf.data(), n - 1);
    return true;
}

std::string QtText_toCodePage(const QString& text)
{
    std::string out;
    QtText_toCodePage(text, &out);
    return out;
}
