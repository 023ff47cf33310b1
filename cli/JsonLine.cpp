// JSON encoding for pathmend-cli's machine-readable output.
#include "cli/JsonLine.h"

#include "text/CodePage.h"

#include <cstdio>
#include <vector>

// Builds a JSON object field by field in m_body, in the order of the calls. The typed setters turn
// their value into JSON and pass it to field, so the caller must pick the one that fits the text's
// encoding; raw inserts its argument unescaped.
std::string JsonLine::quote(const std::string& s)
{
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up are copied and not taken for control characters.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonLine::quoteCodePage(const std::string& s)
{
    std::vector<char> utf8(s.size() * 3 + 1);
    if (CodePage_toUtf8(s.c_str(), utf8.data(), int(utf8.size())) != 0)
        return quote(utf8.data());
    std::string escaped = "\"";
    for (unsigned char c : s) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", c);
        escaped += c < 0x80 && c >= 0x20 && c != '"' && c != '\\' ? std::string(1, char(c)) : std::string(esc);
    }
    return escaped + "\"";
}

JsonLine& JsonLine::field(const char* key, const std::string& json)
{
    if (!m_body.empty())
        m_body += ",";
    m_body += quote(key) + ":" + json;
    return *this;
}

JsonLine& JsonLine::text(const char* key, const std::string& s) { return field(key, quoteCodePage(s)); }
JsonLine& JsonLine::utf8(const char* key, const std::string& s) { return field(key, quote(s)); }
JsonLine& JsonLine::number(const char* key, long long v) { return field(key, std::to_string(v)); }
JsonLine& JsonLine::boolean(const char* key, bool v) { return field(key, v ? "true" : "false"); }
JsonLine& JsonLine::raw(const char* key, const std::string& json) { return field(key, json); }
