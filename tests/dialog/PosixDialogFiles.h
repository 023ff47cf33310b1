// The file side of the dialog suite's harness on the POSIX hosts (the fake platform and Qt): a
// folder C:\suite of the host's temporary drive table (TempDrive.h), shortcuts in it made by
// our own writer through the host's code (PosixNewShortcut_image), and their targets read back
// through the installed shell-link service, as the dialog reads them. Each host's harness
// derives from it and gives the drive and the dialog's side.
#pragma once
#include "errors/TryStack.h"
#include "platform/posix/PosixNewShortcut.h"
#include "shell/WinXShortcut.h"
#include "tests/dialog/DialogHarness.h"
#include "tests/posix/TempDrive.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PosixDialogFiles : public DialogHarness {
public:
    std::string root() override { return "C:\\suite"; }
    // The host path of a name below the root, given with backslashes.
    std::filesystem::path host(const std::string& rel)
    {
        std::string slashed = rel;
        for (char& ch : slashed)
            if (ch == '\\')
                ch = '/';
        return drive().c / "suite" / std::filesystem::u8path(slashed);
    }
    bool link(const std::string& rel, const std::string& targetRel) override
    {
        const std::filesystem::path target = host(targetRel);
        if (!std::filesystem::exists(target))
            file(targetRel);
        std::vector<uint8_t> bytes;
        if (!PosixNewShortcut_image(root() + "\\" + rel, root() + "\\" + targetRel, Lnk_NewStrings{}, &bytes).ok)
            return false;
        std::filesystem::create_directories(host(rel).parent_path());
        std::ofstream(host(rel), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return true;
    }
    void file(const std::string& rel) override
    {
        std::filesystem::create_directories(host(rel).parent_path());
        std::ofstream(host(rel)) << "x";
    }
    void folder(const std::string& rel) override { std::filesystem::create_directories(host(rel)); }
    void remove(const std::string& rel) override { std::filesystem::remove(host(rel)); }
    void makeReadOnly(const std::string& rel) override { chmod(host(rel).c_str(), 0444); }
    std::string bytes(const std::string& rel) override { return slurp(host(rel)); }
    void write(const std::string& rel, const std::string& bytes) override
    {
        std::ofstream(host(rel), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string targetOf(const std::string& rel) override
    {
        const std::string shortcut = root() + "\\" + rel;
        char target[WinX_PathCapacity] = "";
        bool failed = false;
        TryStack_guardCatch(&Errors_tryStack, "PosixDialogFiles", __LINE__,
                            [&] { WinX_readShortcutTarget(shortcut.c_str(), target); }, [&](Errors_Msg&) { failed = true; });
        return failed ? "error" : target;
    }

protected:
    virtual TempDrive& drive() = 0;
};
