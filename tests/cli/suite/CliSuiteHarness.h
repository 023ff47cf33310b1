// What the command line's suite (CliSuite.cpp) needs of the host it runs the built program on:
// a fresh folder per test, named by its Windows path (Z:\tmp\... on Linux, where only Z: is
// mapped, to /; the user's temporary folder under Windows), files made, read and made read-only
// there through the host's own calls, and a run of pathmend-cli (pathmend-cli.exe) in it with
// the journal in a state folder of that test's own. Each host's harness is beside its suites:
// tests/cli/PosixCliHarness.cpp, tests/win32/Win32CliHarness.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace clisuite {

struct Outcome {
    int status = -1;
    std::string out, err; // the bytes the program wrote, as a script reading a pipe gets them
};

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The folder's Windows path, UTF-8, without a trailing separator.
    const std::string& win() const { return m_win; }
    std::string file(const std::string& name) const { return m_win + "\\" + name; }
    // The same in the host's own form, as the options naming a file that is no shortcut (--rules,
    // --report) and report's operands take it: /tmp/.../name on Linux, the Windows path on Windows.
    std::string hostFile(const std::string& name) const;

    // pathmend-cli with these arguments (UTF-8), its journal in this folder's state folder, with
    // LC_ALL the locale named ("ja_JP.UTF-8"; C by default: the texts as written) and none of
    // gettext's other variables; with an empty locale, none at all, so that the host's own
    // choice counts (Windows: the user's UI language).
    Outcome run(const std::vector<std::string>& args, const std::string& locale = "C") const;

private:
    std::string m_win;
    std::string m_host;           // where the host keeps it
    std::shared_ptr<void> m_hold; // what the host's harness keeps for the folder (its removal)
};

void makeFolder(const std::string& winPath);
void writeFile(const std::string& winPath, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& winPath);
// Read-only as the host marks it: no write bits (POSIX), FILE_ATTRIBUTE_READONLY (Windows).
void setReadOnly(const std::string& winPath);
// The names of a folder's files, sorted.
std::vector<std::string> namesIn(const std::string& winFolder);

// Whether a run without gettext's variables speaks Japanese: on Windows when the user's language
// is Japanese (under Wine, the locale scripts/test-windows.sh runs the suite in).
bool userSpeaksJapanese();

// Whether the host has the POSIX link rule (--links); Windows refuses the option.
bool hasLinkRule();

} // namespace clisuite
