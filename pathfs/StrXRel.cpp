// Rewriting an absolute path relative to a folder. Both strings are compared character by
// character: single-byte ASCII letters folded, `\` and `/` taken alike, a double-byte character
// only equal to itself (its trail byte may be a letter's or the separator's byte, and is neither);
// each parent step copies the separator that base has at that place, so a base written with `/`
// yields ../ steps. The result is assembled in a heap string and copied back, since it is built
// from the path it replaces.
#include "pathfs/StrXScan.h"
#include "pathfs/StrX.h"

#include <cstring>
#include <string>

namespace {
using strx_scan::charBytes;
using strx_scan::isSep;

bool same(char a, char b) { return TextAscii_toLower(a) == TextAscii_toLower(b) || (isSep(a) && isSep(b)); }
bool hasDrive(const char* s) { return s[0] && s[1] == ':'; }

// The relative text of p against b (both past their volume), or false when there is no place
// to anchor it (b shares no separator with p and neither ends at one).
bool relate(const char* p, const char* b, int size, std::string& out, bool& stepsOnly)
{
    int i = 0, lastSep = -1;
    while (p[i] && b[i]) {
        if (charBytes(p + i) == 2) {
            if (p[i] != b[i] || p[i + 1] != b[i + 1])
                break;
            i += 2;
            continue;
        }
        if (!same(p[i], b[i]))
            break;
        if (isSep(p[i]))
            lastSep = i;
        ++i;
    }
    if (!b[i] && isSep(p[i])) {
        out = p + i + 1;
        return true;
    }
    if (!b[i] && !p[i])
        return true;
    int anchor = !p[i] && isSep(b[i]) ? i : lastSep;
    if (anchor < 0)
        return false;
    int finalByte = int(std::strlen(b)) - 1;
    for (int k = anchor; k < finalByte; k += charBytes(b + k)) {
        if (!isSep(b[k]))
            continue;
        if (int(out.size()) + 3 >= size) {
            stepsOnly = true;
            return true;
        }
        out += "..";
        out += b[k];
    }
    if (!p[anchor]) {
        if (!out.empty())
            out.pop_back();
    } else {
        out += p + anchor + 1;
    }
    return true;
}
} // namespace

char* StrX_toRelPath(char* path, int size, const char* base)
{
    if (!path[0] || !StrX_isAbsPath(path) || StrX_hasNoVolume(path))
        return path;
    const char lastIn = StrX_getLast(path);
    const char* p = path;
    const char* b = base;
    if (hasDrive(path)) {
        if (hasDrive(base)) {
            if (TextAscii_toLower(path[0]) != TextAscii_toLower(base[0]))
                return path;
            b += 2;
        }
        p += 2;
    } else if (hasDrive(base)) {
        return path;
    }

    std::string out;
    bool stepsOnly = false;
    if (!relate(p, b, size, out, stepsOnly))
        return path;
    if (out.empty() && !stepsOnly) {
        out.assign(1, '.');
        if (isSep(lastIn))
            out += lastIn;
    }
    return StrX_copy(path, out.c_str(), size);
}
