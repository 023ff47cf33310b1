// The path strings' suite selects CP932 through the host's converter, which it names by the
// POSIX host's function. On Windows that converter is the system's NLS one; this definition
// hands it out under that name, so the suite runs unchanged on both hosts.
#include "platform/posix/PosixCodePage.h"
#include "platform/win32/Win32CodePage.h"

CodePage_Converter* PosixCodePage_converter() { return Win32CodePage_converter(); }
