// Conversions between the file's text and the active code page, all exact or failing.
//
// A target that does not survive the trip UTF-16 -> code page -> UTF-16 unchanged (a character
// the code page lacks, a best-fit substitution, an unpaired surrogate) is never handed out as a
// path: a rewrite based on it would name a different file.
#pragma once
#include <string>

namespace lnk {

bool cpToWide(const std::string& s, std::u16string* out);
bool wideToCp(const std::u16string& w, std::string* out);
std::u16string ascii(const char* s);

} // namespace lnk
