// The writes themselves (CliOut.h): each line is formatted whole into one buffer and handed to
// stdio in one call, its line break with it.
#include "cli/CliOut.h"

#include <cstdarg>
#include <vector>

void cliout::put(FILE* to, bool lineBreak, const char* format, ...)
{
    thread_local std::vector<char> buf(512);
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    if (n >= 0 && size_t(n) + 2 > buf.size()) {
        buf.resize(size_t(n) + 2);
        n = std::vsnprintf(buf.data(), buf.size(), format, again);
    }
    va_end(again);
    if (n < 0)
        return;
    if (lineBreak)
        buf[size_t(n++)] = '\n';
    std::fwrite(buf.data(), 1, size_t(n), to);
}

void CliOut_text(FILE* to, std::string_view text)
{
    std::string line = CliText_escape(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), to);
}

void CliOut_json(FILE* to, const JsonLine& line)
{
    std::string s = line.str();
    s += '\n';
    std::fwrite(s.data(), 1, s.size(), to);
}

void CliOut_own(FILE* to, const char* literal) { std::fputs(literal, to); }
