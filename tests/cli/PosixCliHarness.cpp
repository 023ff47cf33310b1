// The command line's suite on Linux: the built pathmend-cli started through the shell as a
// script starts it, with HOME in the test's folder and no WINEPREFIX (so that no drive table is
// found and Z: is /, which makes the folder's Windows path Z:\tmp\...), XDG_STATE_HOME there too.
#include "tests/cli/suite/CliSuiteHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace clisuite {
namespace {
// Drops the drive's two characters and turns the backslashes: Z:\tmp\x becomes /tmp/x. A path on
// another drive fails the expectation, yet is still converted.
std::string hostOf(const std::string& win)
{
    EXPECT_EQ(win.rfind("Z:\\", 0), 0u) << win;
    std::string host = win.substr(2);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

// Inside single quotes the shell expands nothing; a quote in the text closes the string, is
// escaped and opens it again, so it's becomes 'it'\''s'.
std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that cannot be opened reads as empty, the same as an empty one.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

Scratch::Scratch()
{
    // An array, since mkdtemp writes the chosen name over the X's in place.
    char templ[] = "/tmp/pm-clisuite-XXXXXX";
    m_host = mkdtemp(templ) ? templ : "";
    EXPECT_FALSE(m_host.empty());
    m_win = "Z:" + m_host;
    std::replace(m_win.begin(), m_win.end(), '/', '\\');
    std::filesystem::create_directories(m_host + "/home");
}

Scratch::~Scratch()
{
    std::error_code ec;
    // Each folder gets its mode before the iterator steps into it, so one made unreadable can
    // still be walked.
    for (auto& e : std::filesystem::recursive_directory_iterator(m_host, ec))
        chmod(e.path().c_str(), 0700); // read-only files and folders go too
    std::filesystem::remove_all(m_host, ec);
}

Outcome Scratch::run(const std::vector<std::string>& args, const std::string& locale) const
{
    // Shared by every Scratch in the process, so no run overwrites an earlier run's stderr file.
    static int runs;
    const std::string errPath = m_host + "/stderr-" + std::to_string(++runs);
    // With no locale given the child sees none of these variables; a given one goes in as LC_ALL,
    // which outranks the others.
    std::string cmd = "env -u WINEPREFIX -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG" +
                      (locale.empty() ? std::string() : " LC_ALL=" + quoted(locale)) +
                      " HOME=" + quoted(m_host + "/home") + " XDG_STATE_HOME=" + quoted(m_host + "/state") + " " +
                      quoted(PATHMEND_CLI);
    for (const std::string& a : args)
        cmd += " " + quoted(a);
    cmd += " 2>" + quoted(errPath);
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    // Only stdout comes through the pipe; stderr goes to a file, so the child cannot block on a
    // second pipe nobody reads.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose has waited for the command, when its stderr is complete.
    r.err = slurp(errPath);
    return r;
}

std::string Scratch::hostFile(const std::string& name) const { return hostOf(file(name)); }

// Makes the last folder only: its parent must exist, and a folder already there is no error.
void makeFolder(const std::string& winPath) { std::filesystem::create_directory(hostOf(winPath)); }

void writeFile(const std::string& winPath, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(hostOf(winPath), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& winPath)
{
    const std::string s = slurp(hostOf(winPath));
    return {s.begin(), s.end()};
}

void setReadOnly(const std::string& winPath) { chmod(hostOf(winPath).c_str(), 0444); }

std::vector<std::string> namesIn(const std::string& winFolder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(hostOf(winFolder)))
        names.push_back(e.path().filename().string());
    // A directory is read in no set order; sorting lets a test compare the names with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

bool userSpeaksJapanese() { return false; } // the texts as written where no variable asks

bool hasLinkRule() { return true; }

} // namespace clisuite
