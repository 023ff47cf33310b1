// Lead-byte-aware scanning shared by the path-string operations. A lead byte and the byte after
// it form one character; a lead byte directly before the end of the text ends the scan, so a
// broken character at the end is never read past.
#pragma once
#include "text/CodePage.h"
#include "text/TextAscii.h"

namespace strx_scan {

// Start of the final character of [s, end) when it is a single byte, else null (also when empty).
inline const char* finalSingle(const char* s, const char* end)
{
    const char* last = nullptr;
    for (const char* p = s; p < end;) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(*p))) {
            last = nullptr;
            if (p + 1 >= end || !p[1])
                break;
            p += 2;
        } else {
            last = p++;
        }
    }
    return last;
}

// Last single-byte c in [s, end), or null.
inline const char* lastChar(const char* s, const char* end, char c)
{
    const char* hit = nullptr;
    for (const char* p = s; p < end && *p;) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(*p))) {
            if (p + 1 >= end || !p[1])
                break;
            p += 2;
        } else {
            if (*p == c)
                hit = p;
            ++p;
        }
    }
    return hit;
}

inline bool isSep(char c) { return c == '\\' || c == '/'; }

// Bytes of the character at p: 2 for a lead byte with its trail, else 1 (the terminator too).
inline int charBytes(const char* p)
{
    return CodePage_isLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
}

} // namespace strx_scan
