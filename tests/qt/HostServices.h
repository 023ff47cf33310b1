// The host services the dialog reaches once it lists, fixes or opens folders, installed the way
// the pathmend program installs them: a temporary drive table (c: is a fresh folder), the
// shell-link service on our codec with its journal (kept in the drive's state folder) and the Qt
// shell platform. Shortcuts are written by our own writer (Lnk_create), so every test folder
// holds real links with real targets.
//
// The Qt shell platform's chooser and opener are left to the hooks, which tests set; nothing is
// shown or started. The documents folder comes from XDG_CONFIG_HOME's user-dirs.dirs, pointed
// inside the drive so that it has a Windows path.
#pragma once
#include "text/CodePage.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixShellLink.h"
#include "platform/posix/PosixNewShortcut.h"
#include "platform/qt/QtShellPlatform.h"
#include "shell/WinXShortcut.h"
#include "shell/WinX.h"
#include "tests/posix/TempDrive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QtHostServices {
public:
    TempDrive drive;
    CQtShellPlatform shell;

    QtHostServices()
    {
        m_savedConfig = saved("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", (drive.root / "config").c_str(), 1);
        WinX_setShellLinkService(PosixShellLink_service());
        PosixJournal_install(); // its state folder is the drive's (TempDrive.h)
        WinX_setShellPlatform(&shell);
    }
    ~QtHostServices()
    {
        CQtShellPlatform::browseHook = nullptr;
        CQtShellPlatform::openHook = nullptr;
        WinX_setShellPlatform(nullptr);
        WinX_setShellLinkService(nullptr);
        Journal_install(nullptr, nullptr);
        if (m_savedConfig)
            setenv("XDG_CONFIG_HOME", m_savedConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // A shortcut at C:\<rel> (rel with forward slashes, folders made) pointing to target, a
    // Windows path on the drive. The writer takes only targets that exist, so a missing target
    // is made as a file first; tests that need it gone remove it afterwards. Returns the
    // shortcut's host path, empty when the link could not be made.
    std::filesystem::path link(const std::string& rel, const std::string& target)
    {
        const std::filesystem::path hostTarget = onDrive(target);
        if (hostTarget.empty())
            return {};
        if (!std::filesystem::exists(hostTarget)) {
            std::filesystem::create_directories(hostTarget.parent_path());
            std::ofstream(hostTarget) << "x";
        }
        std::string win = "C:\\" + rel;
        for (char& ch : win)
            if (ch == '/')
                ch = '\\';
        std::vector<uint8_t> bytes;
        if (!PosixNewShortcut_image(win, target, Lnk_NewStrings{}, &bytes).ok)
            return {};
        const std::filesystem::path host = drive.c / std::filesystem::u8path(rel);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return host;
    }
    // The host path of a Windows path below C:\ (written with backslashes), whether or not it
    // exists; empty for any other path.
    std::filesystem::path onDrive(const std::string& win) const
    {
        if (win.size() < 3 || (win[0] != 'C' && win[0] != 'c') || win[1] != ':' || win[2] != '\\')
            return {};
        std::string rel = win.substr(3);
        for (char& ch : rel)
            if (ch == '\\')
                ch = '/';
        return rel.empty() ? drive.c : drive.c / std::filesystem::u8path(rel);
    }
    // A folder below C:\, made with its parents.
    std::filesystem::path folder(const std::string& rel)
    {
        const std::filesystem::path p = drive.c / std::filesystem::u8path(rel);
        std::filesystem::create_directories(p);
        return p;
    }
    // Names the documents folder in user-dirs.dirs, as the desktop's user folders do; the folder
    // itself is made only when asked.
    void documents(const std::filesystem::path& host, bool make)
    {
        std::filesystem::create_directories(drive.root / "config");
        std::ofstream(drive.root / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << host.string() << "\"\n";
        if (make)
            std::filesystem::create_directories(host);
    }

private:
    static std::optional<std::string> saved(const char* name)
    {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    std::optional<std::string> m_savedConfig;
};
