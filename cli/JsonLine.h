// One JSON object on one line, built field by field. Texts arrive in the active code page and
// leave as UTF-8; bytes that do not convert are written as \u00XX escapes of the raw byte so
// that nothing is silently lost.
#pragma once
#include <cstdint>
#include <string>

class JsonLine {
public:
    JsonLine& text(const char* key, const std::string& codePageText);
    JsonLine& utf8(const char* key, const std::string& utf8Text);
    JsonLine& number(const char* key, long long value);
    JsonLine& boolean(const char* key, bool value);
    JsonLine& raw(const char* key, const std::string& json); // an already-encoded value
    std::string str() const { return "{" + m_body + "}"; }

    static std::string quote(const std::string& utf8Text);
    static std::string quoteCodePage(const std::string& codePageText);

private:
    JsonLine& field(const char* key, const std::string& json);
    std::string m_body;
};
