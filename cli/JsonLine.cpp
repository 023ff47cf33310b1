// JSON encoding for pathmend-cli's machine-readable output. Each text is walked as characters
// of its encoding (CliText_Chars), so that a byte which is no character is found wherever it
// stands, also inside a text that a plain conversion would pass through whole (the UTF-8 code
// page's conversion copies bytes).
#include "cli/JsonLine.h"

#include "cli/CliText.h"

#include <cstdio>

namespace {
void appendUnit(char16_t unit, std::string* out)
{
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(unit));
    *out += esc;
}

// One character's JSON form; bytes are its own bytes when it came as UTF-8, else empty.
void appendCode(char32_t code, std::string_view utf8Bytes, std::string* out)
{
    switch (code) {
    case '"':
        *out += "\\\"";
        return;
    case '\\':
        *out += "\\\\";
        return;
    case '\b':
        *out += "\\b";
        return;
    case '\f':
        *out += "\\f";
        return;
    case '\n':
        *out += "\\n";
        return;
    case '\r':
        *out += "\\r";
        return;
    case '\t':
        *out += "\\t";
        return;
    }
    if (CliText_isHidden(code)) {
        if (code > 0xFFFF) {
            appendUnit(char16_t(0xD800 + ((code - 0x10000) >> 10)), out);
            appendUnit(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        } else {
            appendUnit(char16_t(code), out);
        }
    } else if (!utf8Bytes.empty()) {
        *out += utf8Bytes;
    } else {
        CliText_appendUtf8(code, out);
    }
}

std::string quoteChars(std::string_view text, CliText_Encoding encoding, bool* valid)
{
    std::string out = "\"";
    bool all = true;
    CliText_Chars chars(text, encoding);
    CliText_Char c;
    while (chars.next(&c)) {
        if (!c.valid) {
            appendUnit(char16_t(0xDC00 + (unsigned char)c.bytes[0]), &out);
            all = false;
        } else {
            // Only UTF-8 input may hand over its own bytes for copying; code-page bytes might be
            // CP932, so that text is encoded anew from the code point.
            appendCode(c.code, encoding == CliText_Utf8 ? c.bytes : std::string_view(), &out);
        }
    }
    if (valid)
        *valid = all;
    return out + "\"";
}

std::string hexOf(std::string_view bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char b : bytes)
        out += kDigits[b >> 4], out += kDigits[b & 15];
    return out + "\"";
}
} // namespace

std::string JsonLine::quote(std::string_view s, bool* valid) { return quoteChars(s, CliText_Utf8, valid); }

std::string JsonLine::quoteCodePage(std::string_view s, bool* valid) { return quoteChars(s, CliText_CodePage, valid); }

JsonLine& JsonLine::field(const char* key, const std::string& json)
{
    // m_body holds the members without their braces, which str() adds, so an empty body means that
    // no comma is due. Keys are not checked for duplicates.
    if (!m_body.empty())
        m_body += ",";
    m_body += quote(key) + ":" + json;
    return *this;
}

JsonLine& JsonLine::withBytes(const char* key, const std::string& json, bool valid, std::string_view bytes)
{
    field(key, json);
    return valid ? *this : field((std::string(key) + "_bytes").c_str(), hexOf(bytes));
}

JsonLine& JsonLine::text(const char* key, std::string_view s)
{
    bool valid;
    std::string json = quoteCodePage(s, &valid);
    return withBytes(key, json, valid, s);
}

JsonLine& JsonLine::utf8(const char* key, std::string_view s)
{
    bool valid;
    std::string json = quote(s, &valid);
    return withBytes(key, json, valid, s);
}

JsonLine& JsonLine::utf16(const char* key, std::u16string_view w)
{
    std::string out = "\"";
    for (size_t i = 0; i < w.size(); ++i) {
        const char16_t u = w[i];
        // Both halves of a pair are joined into one code point, and ++i steps over the low one. A
        // surrogate without its partner has no valid UTF-8 form, so it falls to the next branch
        // and stays an escape.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF)
            appendCode(0x10000 + ((char32_t(u) - 0xD800) << 10) + (w[++i] - 0xDC00), {}, &out);
        else if (u >= 0xD800 && u <= 0xDFFF)
            appendUnit(u, &out);
        else
            appendCode(u, {}, &out);
    }
    return field(key, out + "\"");
}

JsonLine& JsonLine::null(const char* key) { return field(key, "null"); }
JsonLine& JsonLine::number(const char* key, long long v) { return field(key, std::to_string(v)); }
JsonLine& JsonLine::boolean(const char* key, bool v) { return field(key, v ? "true" : "false"); }
// The inner object is rendered at this call; fields added to it afterwards do not appear here.
JsonLine& JsonLine::object(const char* key, const JsonLine& inner) { return field(key, inner.str()); }
// The value goes in unchecked, so malformed JSON from the caller would spoil the whole line.
JsonLine& JsonLine::raw(const char* key, const std::string& json) { return field(key, json); }
