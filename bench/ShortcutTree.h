// The shortcut trees the listing benchmarks read: N shortcuts made by our own writer, in one
// folder or spread over several, each to a target of its own that exists, below a temporary
// drive C: (the caller's root/c, which its drive table maps).
#pragma once
#include "platform/posix/PosixNewShortcut.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A positive whole number from the environment, else the fallback.
inline int ShortcutTree_envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// A temporary folder named from tmpl (ending in XXXXXX) holding the drive: its folder c is C:,
// through a Wine-style drive table that WINEPREFIX now names. Returns the folder.
inline std::filesystem::path ShortcutTree_drive(std::string tmpl)
{
    namespace fs = std::filesystem;
    const fs::path root = mkdtemp(tmpl.data());
    fs::create_directories(root / "prefix/dosdevices");
    fs::create_directories(root / "c");
    fs::create_directory_symlink(root / "c", root / "prefix/dosdevices/c:");
    setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
    return root;
}

// N shortcuts C:\<layout>[\d<k>]\s<i>.lnk to C:\old\f<i>.txt, in `folders` folders d0... (none
// when 1); root is the host folder that holds the drive's folder c.
inline void ShortcutTree_make(const std::filesystem::path& root, const std::string& layout, int n, int folders)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "c/old");
    for (int i = 0; i < n; ++i) {
        // Built by append: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary string.
        const std::string num = std::to_string(i), d = std::string("d").append(std::to_string(i % folders));
        const std::string sub = folders > 1 ? std::string("\\").append(d) : std::string();
        const fs::path dir = root / "c" / layout / (folders > 1 ? d : std::string());
        fs::create_directories(dir);
        const std::string name = std::string("s").append(num).append(".lnk");
        const std::string file = std::string("f").append(num).append(".txt");
        const fs::path target = root / "c/old" / file;
        if (!fs::exists(target))
            std::ofstream(target) << "x";
        std::vector<uint8_t> bytes;
        if (!PosixNewShortcut_image("C:\\" + layout + sub + "\\" + name, std::string("C:\\old\\").append(file),
                                    Lnk_NewStrings{}, &bytes).ok)
            std::abort();
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}
