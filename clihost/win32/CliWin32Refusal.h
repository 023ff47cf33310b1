// A Win32 error of a file step in the words the POSIX host gives its refusals ("read-only",
// "locked by another process", ...), so that scripts match the same phrases on both hosts; the
// system's own text of the error as the detail.
#pragma once
#include "cli/CliPlatform.h"

#include <string>

// path (active code page) tells a read-only file from one the user may not write.
CliRefusal CliWin32_refusal(unsigned long err, const std::string& path = {});
