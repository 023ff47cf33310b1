// Conversions through UTF-16: the core converts between its code page and UTF-16, Qt between
// UTF-16 and everything else, so no conversion here knows about CP932 itself.
#include "platform/qt/QtText.h"

#include "text/CodePage.h"

#include <cstring>
#include <vector>

namespace {
// A text the code page cannot read whole (a character cut in two, a byte it lacks): each
// character is read alone and only those that fail show as U+FFFD, so one bad byte never turns
// the rest into another encoding's reading.
QString readCharByChar(const char* text)
{
    if (CodePage_active() != CodePage_CP932)
        return QString::fromUtf8(text); // Qt marks each bad UTF-8 sequence alone
    QString out;
    for (const char* p = text; *p;) {
        const int len = CodePage_isLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
        const char one[3] = {p[0], len == 2 ? p[1] : '\0', '\0'};
        char16_t wide[3];
        const int n = CodePage_toUtf16(one, wide, 3);
        if (n > 1) {
            out += QString::fromUtf16(wide, n - 1);
            p += len;
        } else {
            out += QChar(0xFFFD);
            ++p; // a bad trail byte may begin a character of its own
        }
    }
    return out;
}
} // namespace

QString QtText_fromCodePage(const char* text)
{
    if (!text || !*text)
        return {};
    const int cap = static_cast<int>(std::strlen(text)) + 1; // a byte never makes two UTF-16 units
    std::vector<char16_t> buf(cap);
    const int n = CodePage_toUtf16(text, buf.data(), cap);
    if (n > 0)
        return QString::fromUtf16(buf.data(), n - 1);
    return readCharByChar(text);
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
