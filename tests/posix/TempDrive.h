// A temporary Wine-style drive table for tests: a prefix whose dosdevices holds c: linked to a
// fresh folder, installed as the file system of the path modules. The user's state folder (the
// journal's) is pointed inside it too, so that no test writes into the real one.
#pragma once
#include "platform/posix/PosixFs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A file's whole content.
inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct TempDrive {
    std::filesystem::path root, c;

    // base: the folder to make it in, e.g. one on tmpfs, whose device number (major 0) makes the
    // grouped rewrites use their workers as on a share.
    explicit TempDrive(const std::string& base = "/tmp")
    {
        std::string tmpl = base + "/pathmend-test-XXXXXX";
        root = mkdtemp(tmpl.data());
        c = root / "c";
        std::filesystem::create_directories(root / "prefix" / "dosdevices");
        std::filesystem::create_directories(c);
        std::filesystem::create_directory_symlink(c, root / "prefix" / "dosdevices" / "c:");
        setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
        setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
        PosixFs_reload();
        PosixFs_install();
    }
    ~TempDrive()
    {
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root, ec);
        unsetenv("WINEPREFIX");
        unsetenv("XDG_STATE_HOME");
        PosixFs_reload();
    }
    // A file below C:\ given with forward slashes, created with its folders.
    std::filesystem::path file(const std::string& rel, const std::string& content = "x")
    {
        auto p = c / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << content;
        return p;
    }
};
