// The active code page: every byte string inside the program (paths, shortcut targets, UI
// texts) is in this one multi-byte code page, CP932 (Shift_JIS as Windows defines it) or UTF-8.
// A host selects it once at start-up; tests may select either.
//
// Why only two: the program's texts are Japanese, and the systems it serves are Japanese Windows
// (ANSI code page 932) or Linux machines, whose file names are UTF-8 unless the locale says
// Shift_JIS. Conversions between UTF-8 and UTF-16 are done here; CP932 needs the host's tables,
// reached through CodePage_Converter (iconv on POSIX, the Win32 NLS functions on Windows).
//
// UI literals are written in the sources as UTF-8 and go through CP_TEXT, which converts each
// literal once per selected code page into static storage: no allocation, stable pointers.
#pragma once
#include <cstddef>

enum { CodePage_UTF8 = 65001, CodePage_CP932 = 932 };

// A host's conversion of CP932 text. Both return the number of units written, or -1 when the
// input has a sequence without a mapping or the output does not fit. No terminator is handled.
struct CodePage_Converter {
    virtual int cp932ToUtf16(const char* s, int n, char16_t* out, int cap) = 0;
    virtual int utf16ToCp932(const char16_t* s, int n, char* out, int cap) = 0;
protected:
    ~CodePage_Converter() = default;
};

void CodePage_setConverter(CodePage_Converter* converter);
// The host's CP932 converter whatever code page is active (null when the host installed none):
// the shortcut codec writes and reads CP932 text in files on UTF-8 hosts too.
CodePage_Converter* CodePage_converter();
void CodePage_select(int codePage);
int CodePage_active();
// Rises with each CodePage_select, so cached conversions know when to redo themselves.
unsigned CodePage_generation();

// The lead-byte table of the active code page: 0x81-0x9F and 0xE0-0xFC in CP932, none in UTF-8
// (its continuation bytes are never below 0x80, so no separator can hide in them).
bool CodePage_isLeadByte(unsigned char c);

// The longest prefix of the first n bytes of s that ends at a character boundary: where a text
// must be cut to n bytes, cutting it there never leaves half a character, which would make the
// whole text invalid in the code page.
int CodePage_wholeLength(const char* s, int n);

// Whole-string conversions, terminator included, in the manner of MultiByteToWideChar with
// length -1: the result counts the terminator, 0 means failure (invalid input or no room).
int CodePage_toUtf16(const char* s, char16_t* out, int cap);
int CodePage_fromUtf16(const char16_t* s, char* out, int cap);
int CodePage_toUtf8(const char* s, char* out, int cap);
int CodePage_fromUtf8(const char* utf8, char* out, int cap);

// UTF-8 <-> UTF-16 of n units without a terminator; -1 on invalid input or no room.
int CodePage_utf8ToUtf16(const char* s, int n, char16_t* out, int cap);
int CodePage_utf16ToUtf8(const char16_t* s, int n, char* out, int cap);

// Storage for one converted literal. A UTF-8 literal never grows in CP932, so its own size is
// enough.
struct CodePage_LiteralCache {
    unsigned generation;
    bool ready;
};
const char* CodePage_literal(const char* utf8, char* buf, int cap, CodePage_LiteralCache* cache);

#define CP_TEXT(lit)                                                                   \
    ([]() -> const char* {                                                             \
        static char cpTextBuf[sizeof(lit)];                                            \
        static CodePage_LiteralCache cpTextCache;                                      \
        return CodePage_literal(lit, cpTextBuf, sizeof(cpTextBuf), &cpTextCache);      \
    }())
