// One JSON object on one line, built field by field: valid UTF-8 JSON whatever bytes a text
// holds, so that a name nobody chose to be readable cannot break a script's parser. Texts arrive
// in the active code page (or UTF-8, or UTF-16 from a shortcut file) and leave as UTF-8. A byte
// that is no character of its text's encoding is written as the lone surrogate \udcXX (XX the
// byte, as Python's surrogateescape reads it), and the field then gets a companion
// "<key>_bytes" with the text's exact bytes in hexadecimal, so that a script can recover them.
// Controls, DEL and the characters that reorder or hide text (CliText_isHidden) are \u escapes,
// so that a line shown on a terminal cannot act on it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class JsonLine {
public:
    JsonLine& text(const char* key, std::string_view codePageText);
    JsonLine& utf8(const char* key, std::string_view utf8Text);
    // A UTF-16 text as a shortcut stores it: a lone surrogate stays one, as its own \u escape.
    JsonLine& utf16(const char* key, std::u16string_view text);
    JsonLine& null(const char* key);
    JsonLine& number(const char* key, long long value);
    JsonLine& boolean(const char* key, bool value);
    JsonLine& object(const char* key, const JsonLine& inner);
    // A value of the program's own making, already JSON (a hexadecimal string, an array of them).
    JsonLine& raw(const char* key, const std::string& json);
    std::string str() const { return "{" + m_body + "}"; }

    // The text as a JSON string; *valid tells whether every byte was part of a character.
    static std::string quote(std::string_view utf8Text, bool* valid = nullptr);
    static std::string quoteCodePage(std::string_view codePageText, bool* valid = nullptr);

private:
    JsonLine& field(const char* key, const std::string& json);
    JsonLine& withBytes(const char* key, const std::string& json, bool valid, std::string_view bytes);
    std::string m_body;
};
