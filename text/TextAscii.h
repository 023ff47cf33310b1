// ASCII letters and their case: the only case this program knows. Windows compares file, share
// and server names without regard to the case of A-Z alone, and so do we; every other byte or
// UTF-16 unit is its own case, so no locale can make two names one.
//
// These look at one unit at a time and know nothing of code pages. A CP932 trail byte may be
// the byte of an ASCII letter (ア is 83 41): a caller that must keep a double-byte character
// whole steps over it itself (StrX_beginsFolded, CliPath_folded), while the byte-wise
// comparisons of relative paths fold it as any byte. The helpers for single units are inline,
// because the path scans call them once per byte.
#pragma once
#include <string>
#include <string_view>

inline bool TextAscii_isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool TextAscii_isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

inline char TextAscii_toUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline char TextAscii_toLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline char16_t TextAscii_toUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }
inline char16_t TextAscii_toLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The same length and the same units once A-Z and a-z are folded.
bool TextAscii_equalFolded(std::string_view a, std::string_view b);
bool TextAscii_equalFolded(std::u16string_view a, std::u16string_view b);

// s with a-z upper-cased, every other byte as it is.
std::string TextAscii_upper(std::string_view s);
