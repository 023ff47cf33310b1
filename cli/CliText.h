// Texts from outside (file names, paths, shortcut targets, what a shortcut file holds) as
// pathmend-cli shows them. A name is whatever bytes its owner chose: printed raw, an ESC
// sequence in it could clear the terminal or move the cursor, a line break forge a line of our
// own, a right-to-left override show a name backwards. So each text is read as characters of
// the active code page (text/CodePage.h: UTF-8, or CP932 under a Shift_JIS-family locale) and
// whatever a terminal would not show as itself is written as an escape:
//   \xHH        a byte that is no character of the code page, and the C0 controls and DEL
//               (ESC is \x1B, a line break \x0A);
//   \uHHHH      the C1 controls and the characters that reorder or hide text (CliText_isHidden);
//   \UHHHHHHHH  the same beyond U+FFFF (the tag characters);
//   \x5C        a backslash that would otherwise read as the start of one of these escapes.
// Every other backslash stays as it is, so C:\Users\me\x.lnk and \\SERVER\Share read as they
// are; doubling backslashes would make the UNC's own "\\" ambiguous. No letter escapes (\n, \e):
// Windows paths are full of \new, \temp and \etc. The forms are bash's $'...' forms.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One character of a code-page text, or one byte that is none.
struct CliText_Char {
    std::string_view bytes; // its bytes in the text
    char32_t code;          // its code point, when valid
    bool valid;             // false: bytes is a single byte that is no character of the code page
};

enum CliText_Encoding { CliText_CodePage, CliText_Utf8 };

// The characters of a text in the active code page (or UTF-8), in order. A CP932 text with bytes above
// ASCII is converted once as a whole, so that a valid one costs one call of the host's converter;
// only one that fails is converted character by character, to find the bytes that are invalid.
class CliText_Chars {
public:
    explicit CliText_Chars(std::string_view text, CliText_Encoding encoding = CliText_CodePage);
    bool next(CliText_Char* c);

private:
    bool nextUtf8(CliText_Char* c);
    bool nextCp932(CliText_Char* c);

    std::string_view m_text;
    size_t m_at = 0;
    bool m_cp932;
    std::vector<char16_t> m_wide; // the whole CP932 text in UTF-16, one unit per character
    size_t m_unit = 0;
    bool m_wholeMapped = false;
};

// Whether a terminal would not show the code point as a character of its own: the C0 and C1
// controls, DEL, and the format characters that reorder text (the bidirectional embeddings,
// overrides, isolates and marks) or hide it (zero-width spaces and joiners, the word joiner and
// invisible operators, the byte-order mark, soft hyphen, the line and paragraph separators, the
// interlinear annotation marks, the tag characters).
bool CliText_isHidden(char32_t code);

// The text (active code page) as it is printed: escaped as above, the rest unchanged.
std::string CliText_escape(std::string_view text);

// The text as one word for a POSIX shell that gives back its exact bytes: '...' where every
// character is shown as itself, else $'...' with the same escapes (a backslash as \\).
std::string CliText_shellWord(std::string_view text);

// A code point's UTF-8 bytes appended to out.
void CliText_appendUtf8(char32_t code, std::string* out);
