// The journal keeps its texts in UTF-8 whatever the active code page; these convert at its edge.
#pragma once
#include <string>

// False when s is not valid in the active code page.
bool JournalText_toUtf8(const std::string& s, std::string* utf8);
// False when the text has no spelling in the active code page; out then holds the UTF-8 itself.
bool JournalText_fromUtf8(const std::string& utf8, std::string* out);
