// The writes themselves (CliOut.h): each line is formatted whole into one buffer and handed to
// the host in one call, its line break with it (a Windows console takes it as UTF-16, a pipe as
// the bytes); before a host is installed, to stdio.
#include "cli/CliOut.h"

#include "cli/CliPlatform.h"

#include <cstdarg>
#include <vector>

namespace {
void emit(FILE* to, std::string_view bytes)
{
    if (CCliPlatform* host = CliPlatform_current())
        host->output(to, bytes);
    else
        std::fwrite(bytes.data(), 1, bytes.size(), to);
}
} // namespace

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
    emit(to, std::string_view(buf.data(), size_t(n)));
}

void CliOut_text(FILE* to, std::string_view text)
{
    std::string line = CliText_escape(text);
    line += '\n';
    emit(to, line);
}

void CliOut_json(FILE* to, const JsonLine& line)
{
    std::string s = line.str();
    s += '\n';
    emit(to, s);
}

void CliOut_own(FILE* to, const char* literal) { emit(to, literal); }
