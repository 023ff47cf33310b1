// Verification of a target read from ANSI-only text on a host whose own code page says nothing
// about that text (UTF-8): the decoding is a guess, so the target is reported only when a UTF-16
// source in the same file agrees with it: the long names of the IDList's last file entries, or
// a Unicode relative path, the environment block's UTF-16 path. Internal to the codec.
#pragma once
#include "shell/lnk/LnkModel.h"

#include <string>

namespace lnk {

// LinkInfo's path as its stored ANSI bytes when some part of it has no UTF-16 copy and is not
// ASCII, else empty (nothing to verify).
std::string linkInfoAnsi(const Lnk_LinkInfo& li);
// The spelling of the ANSI text that the file's UTF-16 names confirm, in *out; false when none
// does. The text decoded in the reader's code page is taken when it agrees; otherwise a
// single-byte reading is tried: its ASCII must match the UTF-16 names letter for letter and
// each other byte must stand for one non-ASCII character, and everything before the confirmed
// names must be ASCII.
bool confirmAnsi(const Lnk_Shortcut& sc, const std::string& ansi, const std::u16string& envPath, std::u16string* out);

} // namespace lnk
