// The words for a system error in the user's language, for the messages the host makes of a
// failing call ("cannot open X: <why>"). The C library's strerror speaks the C locale's English
// whatever catalogue pathmend-cli selected (the program never calls setlocale for messages, and
// the Japanese locale need not exist), so the errors a shortcut's, a folder's or the journal's
// path can meet have texts of our own in the catalogue, in glibc's English where none is
// selected; any other error keeps strerror's text with its number, which says what to look up.
#pragma once
#include <string>

// The selected language's text for err (UTF-8); strerror's with "(error N)" for one we have none of.
std::string PosixErrno_text(int err);
