// Character-level path operations and the name, extension and parent of a path. The scans that
// look for separators go through StrXScan.h so that a CP932 trail byte 0x5C is never a `\`;
// StrX_copy and StrX_cutLast work on bytes, as their callers expect.
#include "pathfs/StrX.h"

#include "pathfs/StrXScan.h"

#include <cstring>

using strx_scan::charBytes;
using strx_scan::finalSingle;
using strx_scan::isSep;
using strx_scan::lastChar;

char* StrX_copy(char* dst, const char* src, int size)
{
    if (size <= 0)
        return dst;
    size_t n = std::strlen(src);
    if (n > size_t(size - 1))
        n = size_t(size - 1);
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return dst;
}

char* StrX_copyWhole(char* dst, const char* src, int size)
{
    if (size <= 0)
        return dst;
    StrX_copy(dst, src, size);
    const int n = int(std::strlen(dst));
    // A byte left in src at the copied length means the text was cut. Only then can the end be
    // half a character, so a text that fitted whole is not touched.
    if (src[n])
        dst[CodePage_wholeLength(dst, n)] = 0;
    return dst;
}

bool StrX_beginsFolded(const char* text, const char* prefix, int len)
{
    for (int i = 0; i < len;) {
        // A pair that len splits falls to the single-byte branch, so no byte from len on is
        // compared. prefix must have at least len bytes: two equal terminators would not stop the
        // loop.
        if (charBytes(prefix + i) == 2 && i + 1 < len) {
            if (text[i] != prefix[i] || text[i + 1] != prefix[i + 1])
                return false;
            i += 2;
        } else {
            if (TextAscii_toLower(text[i]) != TextAscii_toLower(prefix[i]))
                return false;
            ++i;
        }
    }
    return true;
}

char* StrX_addLastChar(char* str, char c)
{
    size_t n = std::strlen(str);
    // finalSingle gives null for an empty string and for a double-byte final character, and c is
    // appended in both cases: ソ (83 5C) still gets a real `\`.
    const char* last = finalSingle(str, str + n);
    if (last && *last == c)
        return str;
    str[n] = c;
    str[n + 1] = 0;
    return str;
}

char* StrX_cutLast(char* str)
{
    size_t n = std::strlen(str);
    if (n)
        str[n - 1] = 0;
    return str;
}

char* StrX_cutLastChar(char* str, char c)
{
    size_t n = std::strlen(str);
    char* last = const_cast<char*>(finalSingle(str, str + n));
    if (last && *last == c)
        *last = 0;
    return str;
}

char StrX_getLast(const char* str)
{
    size_t n = std::strlen(str);
    return n ? str[n - 1] : 0;
}

char* StrX_findChar(const char* str, char c)
{
    for (const char* p = str; *p;) {
        if (CodePage_isLeadByte(static_cast<unsigned char>(*p))) {
            if (!p[1])
                break;
            p += 2;
        } else if (*p == c) {
            return const_cast<char*>(p);
        } else {
            ++p;
        }
    }
    return nullptr;
}

char* StrX_findLastChar(const char* str, char c)
{
    char* last = nullptr;
    // A hit is a single byte, so hit + 1 starts a character and the next search stays in step with
    // the lead bytes.
    for (char* hit = StrX_findChar(str, c); hit; hit = StrX_findChar(hit + 1, c))
        last = hit;
    return last;
}

bool StrX_isAbsPath(const char* path)
{
    const char* back = std::strchr(path, '\\');
    const char* slash = std::strchr(path, '/');
    const char* sep = !back ? slash : !slash ? back : back < slash ? back : slash;
    if (!sep)
        return false;
    // The first test must stay in front, as sep[-1] would lie before the buffer when the path
    // begins with a separator. In C:a\b the first separator follows `a`, not `:`, so the result is
    // false.
    return sep == path || sep[-1] == ':';
}

bool StrX_hasNoVolume(const char* path)
{
    if (!path[0])
        return true;
    bool unc = (path[0] == '/' && path[1] == '/') || (path[0] == '\\' && path[1] == '\\');
    return !unc && path[1] != ':';
}

char* StrX_getFileName(const char* path)
{
    size_t n = std::strlen(path);
    const char* end = path + n;
    const char* last = finalSingle(path, end);
    if (last && *last == '\\') {
        // A root (C:\) or a doubled separator has no name. The character before the final `\`
        // is asked as a character, so the trail byte of C:\ソ\ does not count as one.
        const char* before = finalSingle(path, last);
        if (before && (*before == ':' || *before == '\\'))
            return const_cast<char*>(end);
        const char* sep = lastChar(path, last, '\\');
        return const_cast<char*>(sep ? sep + 1 : path);
    }
    const char* sep = StrX_findLastChar(path, '\\');
    return const_cast<char*>(sep ? sep + 1 : path);
}

char* StrX_getExt(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    // A dot in a folder name does not count: in C:\a.b\c the dot is at 4 and the name starts at 7,
    // so the result is the terminator.
    if (dot && dot >= StrX_getFileName(path))
        return const_cast<char*>(dot + 1);
    return const_cast<char*>(path + std::strlen(path));
}

char* StrX_toParentPath(char* path)
{
    size_t n = std::strlen(path);
    if (!n)
        return path;
    char* last = const_cast<char*>(finalSingle(path, path + n));
    if (last && isSep(*last))
        *last = 0;
    n = std::strlen(path);
    const char* back = lastChar(path, path + n, '\\');
    const char* slash = lastChar(path, path + n, '/');
    char* sep = const_cast<char*>(!back ? slash : !slash ? back : back > slash ? back : slash);
    if (!sep)
        path[0] = 0;
    else if (sep == path + 2 && path[1] == ':')
        sep[1] = 0;
    else
        *sep = 0;
    return path;
}

char* StrX_copyParentPath(char* dst, const char* src)
{
    // strcpy must not be given overlapping buffers, so a path already in place skips it. dst needs
    // room for all of src, not just for the parent.
    if (dst != src)
        std::strcpy(dst, src);
    return StrX_toParentPath(dst);
}
