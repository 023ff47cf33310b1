// A few Win32 message texts. The shell helpers show them inside an API error line, so they are
// the English system texts Windows would put there; any other status keeps the text buffer as
// it was, as FormatMessage leaves it when it has no message.
#include "platform/posix/PosixMessages.h"

namespace {
struct Entry {
    unsigned code;
    const char* text;
};
const Entry kTexts[] = {
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {5, "Access is denied.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
};
} // namespace

const char* PosixMessages_text(long status)
{
    unsigned long bits = static_cast<unsigned long>(status) & 0xFFFFFFFFul;
    bool win32Hresult = (bits & 0xFFFF0000ul) == 0x80070000ul;
    unsigned code = win32Hresult ? unsigned(bits & 0xFFFF) : unsigned(bits);
    if (!win32Hresult && bits > 0xFFFF)
        return nullptr;
    for (const Entry& e : kTexts)
        if (e.code == code)
            return e.text;
    return nullptr;
}
