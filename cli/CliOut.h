// The one place where pathmend-cli writes to standard output and standard error. Any text there
// may hold a name someone else chose (root lists users' folders), so nothing of it reaches the
// terminal raw: CliOut_line and CliOut_print take a printf format of the program's own and pass
// every text argument through CliText_escape (std::string, string_view and const char* alike;
// numbers as they are), a JSON line goes out as JsonLine made it, and a word a shell is to read
// back is given as CliOut_ShellWord. The suite tests/cli/check-output-place.sh fails the build's
// tests when a source of cli/ other than CliOut.cpp calls the C library's output functions.
#pragma once
#include "cli/CliText.h"
#include "cli/JsonLine.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

// A text to print as one shell word (CliText_shellWord): the suggested commands.
struct CliOut_ShellWord {
    std::string_view text;
};

namespace cliout {
inline std::string shown(std::string_view s) { return CliText_escape(s); }
inline std::string shown(const std::string& s) { return CliText_escape(s); }
inline std::string shown(const char* s) { return CliText_escape(s ? s : ""); }
inline std::string shown(char* s) { return shown(const_cast<const char*>(s)); }
inline std::string shown(const CliOut_ShellWord& w) { return CliText_shellWord(w.text); }
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
T shown(T v)
{
    return v;
}

inline const char* vararg(const std::string& s) { return s.c_str(); }
template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
T vararg(T v)
{
    return v;
}

// format with the shown arguments, then a line break when asked.
void put(FILE* to, bool lineBreak, const char* format, ...);
} // namespace cliout

// A line of the program's own format with its arguments shown, and a line break.
template <class... A>
void CliOut_line(FILE* to, const char* format, const A&... args)
{
    cliout::put(to, true, format, cliout::vararg(cliout::shown(args))...);
}

// The same without the line break (a progress line that \r rewrites): the format may hold the
// program's own terminal controls.
template <class... A>
void CliOut_print(FILE* to, const char* format, const A&... args)
{
    cliout::put(to, false, format, cliout::vararg(cliout::shown(args))...);
}

// One text shown on a line of its own: a listing's entry.
void CliOut_text(FILE* to, std::string_view text);

// A JSON line as it was built: JsonLine escapes every text it holds.
void CliOut_json(FILE* to, const JsonLine& line);

// A text of the program's own, several lines as written (the usage).
void CliOut_own(FILE* to, const char* literal);
