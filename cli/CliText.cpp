// The characters of a code-page text and their printed form (CliText.h). UTF-8 is decoded here,
// strictly (no overlong forms, no surrogates, nothing past U+10FFFF), so that every byte a
// terminal's decoder could read differently from ours is escaped; CP932 goes through the host's
// converter, so that a pair without a mapping counts as invalid, as the shortcut codec counts it.
#include "cli/CliText.h"

#include "text/CodePage.h"

#include <cstdio>

namespace {
bool isTrail(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p (n bytes left) and its code point; 0 when the
// byte at p begins none.
int utf8Sequence(const unsigned char* p, size_t n, char32_t* code)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return *code = b, 1;
    int len;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    if (n < size_t(len) || p[1] < low || p[1] > high)
        return 0;
    char32_t c = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if (!isTrail(p[k]))
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    return *code = c, len;
}

bool isCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isCp932Trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// The escape form of each byte of bytes: \xHH.
void appendHexBytes(std::string_view bytes, std::string* out)
{
    for (unsigned char b : bytes) {
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\x%02X", b);
        *out += esc;
    }
}

void appendCodeEscape(char32_t code, std::string* out)
{
    char esc[12];
    if (code <= 0xFFFF)
        std::snprintf(esc, sizeof esc, "\\u%04X", unsigned(code));
    else
        std::snprintf(esc, sizeof esc, "\\U%08X", unsigned(code));
    *out += esc;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Whether the backslash at i begins what a reader would take for one of our escapes.
bool readsAsEscape(std::string_view text, size_t i)
{
    if (i + 1 >= text.size())
        return false;
    const char kind = text[i + 1];
    const size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (!digits || i + 2 + digits > text.size())
        return false;
    for (size_t k = 0; k < digits; ++k)
        if (!isHex(text[i + 2 + k]))
            return false;
    return true;
}

// Whether any byte of text asks for a look: a control, a byte above ASCII or a backslash.
bool plain(std::string_view text)
{
    for (unsigned char b : text)
        if (b < 0x20 || b >= 0x7F || b == '\\')
            return false;
    return true;
}

// Whether the escaped form of text is text itself: printable ASCII, and no backslash that reads
// as one of our escapes (every Windows path holds backslashes, nearly none such a one).
bool shownAsItself(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b >= 0x7F || (b == '\\' && readsAsEscape(text, i)))
            return false;
    }
    return true;
}
} // namespace

CliText_Chars::CliText_Chars(std::string_view text, CliText_Encoding encoding)
    : m_text(text), m_cp932(encoding == CliText_CodePage && CodePage_active() == CodePage_CP932)
{
    if (!m_cp932 || plain(text))
        return;
    CodePage_Converter* converter = CodePage_converter();
    m_wide.resize(text.size());
    const int units =
        converter ? converter->cp932ToUtf16(text.data(), int(text.size()), m_wide.data(), int(m_wide.size())) : -1;
    // One unit per character, as CP932 maps only into the BMP: else walk character by character.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters)
        i += isCp932Lead(text[i]) && i + 1 < text.size() && isCp932Trail(text[i + 1]) ? 2 : 1;
    m_wholeMapped = units >= 0 && size_t(units) == characters;
}

bool CliText_Chars::next(CliText_Char* c)
{
    if (m_at >= m_text.size())
        return false;
    return m_cp932 ? nextCp932(c) : nextUtf8(c);
}

bool CliText_Chars::nextUtf8(CliText_Char* c)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_text.data()) + m_at;
    int len = utf8Sequence(p, m_text.size() - m_at, &c->code);
    c->valid = len > 0;
    c->bytes = m_text.substr(m_at, len > 0 ? size_t(len) : 1);
    m_at += c->bytes.size();
    return true;
}

bool CliText_Chars::nextCp932(CliText_Char* c)
{
    const unsigned char b = m_text[m_at];
    const bool pair = isCp932Lead(b) && m_at + 1 < m_text.size() && isCp932Trail(m_text[m_at + 1]);
    const bool single = b < 0x80 || (b >= 0xA1 && b <= 0xDF);
    c->bytes = m_text.substr(m_at, pair ? 2 : 1);
    c->valid = pair || single;
    if (m_wholeMapped) {
        c->code = m_wide[m_unit++];
    } else if (b < 0x80) {
        c->code = b;
    } else if (c->valid) {
        char16_t unit;
        CodePage_Converter* converter = CodePage_converter();
        c->valid = converter && converter->cp932ToUtf16(c->bytes.data(), int(c->bytes.size()), &unit, 1) == 1;
        c->code = unit;
        if (!c->valid)
            c->bytes = c->bytes.substr(0, 1); // its second byte may begin a character of its own
    }
    m_at += c->bytes.size();
    return true;
}

bool CliText_isHidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

std::string CliText_escape(std::string_view text)
{
    if (shownAsItself(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    CliText_Chars chars(text);
    CliText_Char c;
    size_t at = 0;
    while (chars.next(&c)) {
        if (!c.valid || c.code < 0x20 || c.code == 0x7F)
            appendHexBytes(c.bytes, &out);
        else if (CliText_isHidden(c.code))
            appendCodeEscape(c.code, &out);
        else if (c.code == '\\' && readsAsEscape(text, at))
            out += "\\x5C";
        else
            out += c.bytes;
        at += c.bytes.size();
    }
    return out;
}

std::string CliText_shellWord(std::string_view text)
{
    std::string shown = CliText_escape(text);
    if (shown == text) {
        std::string q = "'";
        for (char ch : text)
            q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        return q + "'";
    }
    // $'...' reads every backslash as an escape, and \u by the shell's own locale: each byte
    // that is not shown as itself goes as \xHH, so the word gives back the exact bytes.
    std::string q = "$'";
    CliText_Chars chars(text);
    CliText_Char c;
    while (chars.next(&c)) {
        if (!c.valid || CliText_isHidden(c.code))
            appendHexBytes(c.bytes, &q);
        else if (c.code == '\\' || c.code == '\'')
            q += '\\', q += char(c.code);
        else
            q += c.bytes;
    }
    return q + "'";
}

void CliText_appendUtf8(char32_t code, std::string* out)
{
    if (code < 0x80) {
        *out += char(code);
        return;
    }
    const int len = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    *out += char(kLead[len] | (code >> (6 * (len - 1))));
    for (int k = 1; k < len; ++k)
        *out += char(0x80 | ((code >> (6 * (len - 1 - k))) & 0x3F));
}
