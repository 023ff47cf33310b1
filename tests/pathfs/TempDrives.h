// A temporary Wine-style prefix for the file-system tests: drive C: and T: as symlinks to
// temporary folders, and the share \\Srv\Share under dosdevices/unc. The fixture points
// WINEPREFIX at it, re-reads the drive table and installs the POSIX file system, with the
// error framework set up as the dialog does; on the way out it restores the environment.
#pragma once
#include "tests/errors/Recorder.h"

#include "pathfs/FileSys.h"
#include "platform/posix/PosixCodePage.h"
#include "platform/posix/PosixFs.h"
#include "text/CodePage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

class TempDrives : public ::testing::Test {
protected:
    fs::path root;
    Framework framework;

    void SetUp() override
    {
        char tmpl[] = "/tmp/pm-pathfs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        fs::create_directories(root / "prefix/dosdevices/unc/Srv");
        for (const char* d : {"c", "t", "share"})
            fs::create_directories(root / d);
        fs::create_directory_symlink("../../c", root / "prefix/dosdevices/c:");
        fs::create_directory_symlink(root / "t", root / "prefix/dosdevices/t:");
        fs::create_directory_symlink(root / "share", root / "prefix/dosdevices/unc/Srv/Share");
        if (const char* old = std::getenv("WINEPREFIX"))
            oldPrefix = old;
        setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
        CodePage_setConverter(PosixCodePage_converter());
        CodePage_select(CodePage_UTF8);
        PosixFs_reload();
        PosixFs_install();
        ASSERT_TRUE(PosixFs_setCurrentFolder("C:\\"));
    }

    void TearDown() override
    {
        if (oldPrefix)
            setenv("WINEPREFIX", oldPrefix->c_str(), 1);
        else
            unsetenv("WINEPREFIX");
        CodePage_select(CodePage_UTF8);
        PosixFs_reload();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Creates the host file rel (UTF-8, `/`), with its folders.
    void touch(const fs::path& rel)
    {
        fs::create_directories((root / rel).parent_path());
        int fd = ::open((root / rel).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << rel;
        ::close(fd);
    }
    void mkdir(const fs::path& rel) { fs::create_directories(root / rel); }

    // A UTF-8 literal in the active code page.
    static std::string cp(const char* utf8)
    {
        char buf[1024];
        EXPECT_NE(CodePage_fromUtf8(utf8, buf, sizeof buf), 0) << utf8;
        return buf;
    }

private:
    std::optional<std::string> oldPrefix;
};
