// Running pathmend-cli as a script does, on a temporary drive table with shortcuts of our own
// making: the program's output, exit status and the files on disk.
#pragma once
#include "platform/posix/PosixNewShortcut.h"
#include "tests/cli/CliSeam.h"
#include "tests/posix/TempDrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

struct CliRun {
    int status;
    std::string out, err;
};

// Runs the program with args (each single-quoted for the shell that starts it), behind prefix
// (a command such as setpriv or timeout) when one is given.
inline CliRun run(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                  const std::string& prefix = "")
{
    std::string cmd = prefix + " '" + CliSeam_program() + "'";
    for (const auto& a : args) {
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " " + quoted + "'";
    }
    static int runs;
    auto errPath = scratch / ("stderr-" + std::to_string(++runs) + ".txt");
    cmd += " 2>'" + errPath.string() + "'";
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = slurp(errPath);
    return r;
}

// Starts the program in the background with args, standard output to out, standard error to
// nowhere; returns its process.
// With a gate (a pipe), the program starts only once the caller closes the pipe's write end.
inline pid_t startCli(const std::vector<std::string>& args, const std::filesystem::path& out, const int* gate = nullptr)
{
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        f = std::freopen("/dev/null", "w", stderr);
        char byte;
        if (gate && (close(gate[1]) != 0 || read(gate[0], &byte, 1) < 0))
            _exit(126);
        std::vector<char*> argv = {const_cast<char*>(CliSeam_program())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path());
    return out;
}

struct CliTest : testing::Test {
    TempDrive drive;
    std::filesystem::path scratch = drive.root;

    // The bytes of a shortcut at C:\rel to target.
    static std::string image(const std::string& rel, const std::string& target)
    {
        std::vector<uint8_t> bytes;
        Lnk_NewStrings strings;
        strings.arguments = u"/open";
        Lnk_Status st = PosixNewShortcut_image("C:\\" + rel, target, strings, &bytes);
        EXPECT_TRUE(st.ok) << st.message;
        return std::string(bytes.begin(), bytes.end());
    }
    void link(const std::string& rel, const std::string& target)
    {
        auto host = drive.c / rel;
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << image(rel, target);
    }

    // A folder C:\links with shortcuts into C:\old, all of whose targets but one moved to C:\new.
    void scene()
    {
        for (const char* f : {"old/app/a.txt", "old/app/b.txt", "old/gone.txt", "new/app/a.txt", "new/app/b.txt"})
            drive.file(f);
        link("links/a.lnk", "C:\\old\\app\\a.txt");
        link("links/sub/b.lnk", "C:\\old\\app\\b.txt");
        link("links/gone.lnk", "C:\\old\\gone.txt");
        drive.file("links/broken.lnk", "not a shortcut");
        std::filesystem::create_directories(drive.c / "links/old.lnk");
    }

    std::map<std::string, std::string> snapshot()
    {
        std::map<std::string, std::string> files;
        for (auto& e : std::filesystem::recursive_directory_iterator(drive.c / "links"))
            if (e.is_regular_file())
                files[e.path().string()] = slurp(e.path());
        return files;
    }
};
