// The active code page and its conversions. UTF-8 and UTF-16 are converted here; CP932 goes
// through the host's converter. The lead-byte ranges are those of the Windows CP932 table.
#include "text/CodePage.h"

#include <cstdint>
#include <cstring>

namespace {
// Keeps one code page for the whole process and converts between it, UTF-8 and UTF-16. The
// whole-string functions branch on g_active: UTF-8 goes to the counted converters here, CP932 to
// g_converter, and without a converter they report failure. Between CP932 and UTF-8 a text passes
// through UTF-16 in a stack buffer of 1024 units. CodePage_select raises g_generation, which makes
// CodePage_literal convert its cached text again.
int g_active = CodePage_UTF8;
unsigned g_generation = 1;
CodePage_Converter* g_converter = nullptr;

int strLen16(const char16_t* s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// Decodes one UTF-8 sequence at s (n bytes left); returns its length or -1, code point in cp.
int decodeUtf8(const unsigned char* s, int n, char32_t* cp)
{
    unsigned c = s[0];
    // The top bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four.
    // A continuation byte in this place matches none of them and fails.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : -1;
    if (len < 0 || len > n)
        return -1;
    // Masks off the length marker. For E8 A1 A8 the mask is 0x0F, and v goes 0x8, 0x221, 0x8868,
    // which is 表.
    char32_t v = len == 1 ? c : c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return -1;
        v = (v << 6) | (s[i] & 0x3F);
    }
    // The smallest code point that needs each length, indexed by len. It rejects overlong forms
    // such as C0 80, which would decode to zero.
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return -1;
    *cp = v;
    return len;
}
} // namespace

void CodePage_setConverter(CodePage_Converter* converter) { g_converter = converter; }
CodePage_Converter* CodePage_converter() { return g_converter; }

void CodePage_select(int codePage)
{
    g_active = codePage == CodePage_CP932 ? CodePage_CP932 : CodePage_UTF8;
    ++g_generation;
}

int CodePage_active() { return g_active; }
unsigned CodePage_generation() { return g_generation; }

bool CodePage_isLeadByte(unsigned char c)
{
    return g_active == CodePage_CP932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

int CodePage_wholeLength(const char* s, int n)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    if (g_active == CodePage_CP932) {
        // CP932 is walked from the start because a trail byte can have the value of a lead byte. A
        // lead byte without its trail is left out: 61 95 with n = 2 gives 1.
        int i = 0;
        while (i < n && p[i]) {
            const int step = CodePage_isLeadByte(p[i]) ? 2 : 1;
            if (i + step > n || (step == 2 && !p[i + 1]))
                break;
            i += step;
        }
        return i;
    }
    // UTF-8: step back over continuation bytes to the start of the last sequence.
    int start = n;
    while (start > 0 && (p[start - 1] & 0xC0) == 0x80)
        --start;
    if (start == 0 || p[start - 1] < 0xC0)
        return n;
    const int lead = p[start - 1];
    const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // start - 1 is the index of the last lead byte. For 61 E8 A1 it is 1, and E8 needs three bytes
    // but has two, so the cut falls at 1.
    return n - (start - 1) >= need ? n : start - 1;
}

int CodePage_utf8ToUtf16(const char* s, int n, char16_t* out, int cap)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    int w = 0;
    for (int i = 0; i < n;) {
        // Nearly every path is ASCII: eight bytes at a time while they are.
        uint64_t eight;
        // The mask tests the top bit of all eight bytes at once, in either byte order. memcpy is
        // used because p + i need not be aligned.
        if (i + 8 <= n && w + 8 <= cap && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0)) {
            for (int k = 0; k < 8; ++k)
                out[w + k] = p[i + k];
            i += 8, w += 8;
            continue;
        }
        if (p[i] < 0x80) {
            if (w + 1 > cap)
                return -1;
            out[w++] = p[i++];
            continue;
        }
        char32_t cp;
        int len = decodeUtf8(p + i, n - i, &cp);
        if (len < 0)
            return -1;
        i += len;
        if (cp >= 0x10000) {
            if (w + 2 > cap)
                return -1;
            // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, giving D83D
            // and DE00.
            cp -= 0x10000;
            out[w++] = char16_t(0xD800 + (cp >> 10));
            out[w++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            if (w + 1 > cap)
                return -1;
            out[w++] = char16_t(cp);
        }
    }
    return w;
}

int CodePage_utf16ToUtf8(const char16_t* s, int n, char* out, int cap)
{
    int w = 0;
    for (int i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF)
                return -1;
            // Takes the low surrogate here, so the loop's own step moves past the whole pair.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return -1;
        }
        int len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (w + len > cap)
            return -1;
        if (len == 1) {
            out[w++] = char(cp);
            continue;
        }
        static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
        // The lead byte takes the top bits and each later byte six more: U+8868 becomes E8 A1 A8.
        out[w] = char(kLead[len] | (cp >> (6 * (len - 1))));
        for (int k = 1; k < len; ++k)
            out[w + k] = char(0x80 | ((cp >> (6 * (len - 1 - k))) & 0x3F));
        w += len;
    }
    return w;
}

int CodePage_toUtf16(const char* s, char16_t* out, int cap)
{
    int n = int(std::strlen(s));
    int w;
    if (g_active == CodePage_CP932)
        w = g_converter ? g_converter->cp932ToUtf16(s, n, out, cap) : -1;
    else
        w = CodePage_utf8ToUtf16(s, n, out, cap);
    // The converter may fill all of cap, so a result without room for the terminator counts as
    // failure too. An empty string succeeds and returns 1.
    if (w < 0 || w + 1 > cap)
        return 0;
    out[w] = 0;
    return w + 1;
}

int CodePage_fromUtf16(const char16_t* s, char* out, int cap)
{
    int n = strLen16(s);
    int w;
    if (g_active == CodePage_CP932)
        w = g_converter ? g_converter->utf16ToCp932(s, n, out, cap) : -1;
    else
        w = CodePage_utf16ToUtf8(s, n, out, cap);
    if (w < 0 || w + 1 > cap)
        return 0;
    out[w] = 0;
    return w + 1;
}

// Strings in this program are paths and message lines, well under 1024 units.
int CodePage_toUtf8(const char* s, char* out, int cap)
{
    if (g_active == CodePage_UTF8) {
        int n = int(std::strlen(s));
        if (n + 1 > cap)
            return 0;
        std::memcpy(out, s, n + 1);
        return n + 1;
    }
    char16_t wide[1024];
    int units = CodePage_toUtf16(s, wide, 1024);
    if (units == 0)
        return 0;
    // units counts the terminator, which is left out here; cap - 1 keeps a byte for the one
    // written below.
    int w = CodePage_utf16ToUtf8(wide, units - 1, out, cap - 1);
    if (w < 0)
        return 0;
    out[w] = 0;
    return w + 1;
}

int CodePage_fromUtf8(const char* utf8, char* out, int cap)
{
    int n = int(std::strlen(utf8));
    if (g_active == CodePage_UTF8) {
        if (n + 1 > cap)
            return 0;
        std::memcpy(out, utf8, n + 1);
        return n + 1;
    }
    char16_t wide[1024];
    int units = CodePage_utf8ToUtf16(utf8, n, wide, 1023);
    if (units < 0)
        return 0;
    wide[units] = 0;
    return CodePage_fromUtf16(wide, out, cap);
}

const char* CodePage_literal(const char* utf8, char* buf, int cap, CodePage_LiteralCache* cache)
{
    if (!cache->ready || cache->generation != g_generation) {
        if (CodePage_fromUtf8(utf8, buf, cap) == 0) {
            // No converter yet or no mapping: the literal's bytes are better than nothing.
            std::strncpy(buf, utf8, cap - 1);
            buf[cap - 1] = 0;
        }
        // Recorded after the fallback too, and installing a converter does not raise the
        // generation. A converter therefore has to be in place before the first use, or be
        // followed by another CodePage_select.
        cache->generation = g_generation;
        cache->ready = true;
    }
    return buf;
}
