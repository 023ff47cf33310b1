// The folder rule of the undo, over the bytes of both paths: each character is one byte or, in
// CP932, a lead byte and its trail, compared whole.
#include "journal/JournalInFolder.h"

#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <cstddef>

namespace {
bool separator(char c) { return c == '\\' || c == '/'; }

// The length of the character at s[i].
size_t charAt(const std::string& s, size_t i)
{
    return CodePage_isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Whether a name of s is "..".
bool climbs(const std::string& s)
{
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); i += i < s.size() ? charAt(s, i) : 1)
        if (i == s.size() || separator(s[i])) {
            if (s.compare(start, i - start, "..") == 0)
                return true;
            start = i + 1;
        }
    return false;
}

bool sameChar(const std::string& a, size_t i, const std::string& b, size_t j, size_t len)
{
    if (len == 2)
        return a.compare(i, 2, b, j, 2) == 0;
    return (separator(a[i]) && separator(b[j])) || TextAscii_toLower(a[i]) == TextAscii_toLower(b[j]);
}
} // namespace

bool Journal_inFolder(const std::string& folder, const std::string& path)
{
    if (folder.empty() || climbs(folder) || climbs(path))
        return false;
    // The folder's length without its trailing separators, at a character boundary.
    size_t end = 0;
    for (size_t i = 0; i < folder.size(); i += charAt(folder, i))
        if (!separator(folder[i]))
            end = i + charAt(folder, i);
    if (end == 0)
        return false; // a folder of separators alone names no folder
    size_t i = 0;
    while (i < end) {
        const size_t len = charAt(folder, i);
        if (i + len > path.size() || charAt(path, i) != len || !sameChar(folder, i, path, i, len))
            return false;
        i += len;
    }
    // A separator, then a name: the folder itself is no shortcut in it.
    size_t rest = i;
    while (rest < path.size() && separator(path[rest]))
        ++rest;
    return i < path.size() && separator(path[i]) && rest < path.size();
}
