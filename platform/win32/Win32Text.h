// Texts at the Windows host's system boundary. Inside, every byte string is in the active code
// page (text/CodePage.h: UTF-8 on every system, Win32CodePage.h; the conversions here also
// serve CP932, which the suites select); every call into Windows takes UTF-16, through the "W"
// functions, because the "A" functions speak the system's ANSI code page, never UTF-8.
//
// Two directions, two rules. A path going in must convert exactly (Win32Text_path), since a
// substitute names another file. A name coming out that the active code page cannot spell (a
// Chinese name on a CP932 system) becomes '?' where the character was, as the "A" functions
// give it: '?' is never part of a Windows file name, so such a path fails to open instead of
// opening another file. Shown texts going in are lenient: a byte sequence without a character
// becomes U+FFFD.
#pragma once
#include <string>

// A shown text: the active code page to UTF-16, U+FFFD for each byte that makes no character.
std::wstring Win32Text_wide(const char* s);
// A path: false when s has a byte sequence without a character in the active code page.
bool Win32Text_path(const char* s, std::wstring* out);
// UTF-16 to the active code page, '?' for each character it has no form for.
std::string Win32Text_narrow(const wchar_t* s, size_t n);
inline std::string Win32Text_narrow(const std::wstring& s) { return Win32Text_narrow(s.data(), s.size()); }
// The same into buf (cap bytes, terminated); false, buf untouched, when it does not fit.
bool Win32Text_narrowInto(const std::wstring& s, char* buf, int cap);
// The length of the longest start of s, in the active code page, that ends between characters
// and has at most max bytes.
size_t Win32Text_wholeChars(const std::string& s, size_t max);
