// The file steps around the codec: a whole read, and a rewrite that replaces the file whole and
// leaves nothing beside it; read-only and locked files are refused and stay byte-identical.
#include "platform/win32/Win32FileIo.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

namespace {
const std::string kOld = std::string("old shortcut bytes\0\x01\x02", 21);
const std::string kNew = std::string(5000, 'n') + std::string("\0end", 4);
} // namespace

TEST(Win32FileIo, ReadsTheWholeFileAndRefusesWhatIsTooLarge)
{
    TempFolder dir;
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Win32File_readWhole(dir.file("a.lnk").c_str(), &bytes), 0u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kOld);
    EXPECT_EQ(Win32File_readWhole(dir.file("a.lnk").c_str(), &bytes, 20), (unsigned long)ERROR_FILE_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Win32File_readWhole(dir.file("missing.lnk").c_str(), &bytes), (unsigned long)ERROR_FILE_NOT_FOUND);
}

TEST(Win32FileIo, RewriteReplacesTheFileAndLeavesNothingBeside)
{
    TempFolder dir;
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    SetFileAttributesA(dir.file("a.lnk").c_str(), FILE_ATTRIBUTE_HIDDEN);
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    ASSERT_EQ(Win32File_writeDurably(dir.file("a.lnk").c_str(), data, kNew.size()), 0u);
    EXPECT_EQ(TempFolder::readFile(dir.file("a.lnk")), kNew);
    EXPECT_EQ(dir.listing(), "a.lnk");
    EXPECT_TRUE(GetFileAttributesA(dir.file("a.lnk").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(Win32FileIo, ReadOnlyAndLockedFilesAreRefusedAndUntouched)
{
    TempFolder dir;
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    TempFolder::writeFile(dir.file("ro.lnk"), kOld);
    SetFileAttributesA(dir.file("ro.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Win32File_writeDurably(dir.file("ro.lnk").c_str(), data, kNew.size()), (unsigned long)ERROR_ACCESS_DENIED);
    EXPECT_EQ(TempFolder::readFile(dir.file("ro.lnk")), kOld);

    TempFolder::writeFile(dir.file("held.lnk"), kOld);
    HANDLE other = CreateFileA(dir.file("held.lnk").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Win32File_readWhole(dir.file("held.lnk").c_str(), &bytes), (unsigned long)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Win32File_writeDurably(dir.file("held.lnk").c_str(), data, kNew.size()),
              (unsigned long)ERROR_SHARING_VIOLATION);
    CloseHandle(other);
    EXPECT_EQ(TempFolder::readFile(dir.file("held.lnk")), kOld);
    EXPECT_EQ(dir.listing(), "held.lnk|ro.lnk");
}

TEST(Win32FileIo, HardLinkedShortcutIsRefusedAndLongNamesCanBeRewritten)
{
    TempFolder dir;
    auto* data = reinterpret_cast<const uint8_t*>(kNew.data());
    TempFolder::writeFile(dir.file("a.lnk"), kOld);
    ASSERT_TRUE(CreateHardLinkA(dir.file("b.lnk").c_str(), dir.file("a.lnk").c_str(), nullptr));
    EXPECT_EQ(Win32File_writeDurably(dir.file("a.lnk").c_str(), data, kNew.size()), (unsigned long)ERROR_TOO_MANY_LINKS);
    EXPECT_EQ(TempFolder::readFile(dir.file("b.lnk")), kOld);
    DeleteFileA(dir.file("b.lnk").c_str());

    // A path of 259 bytes: no room for a temporary name made from it, room for our own.
    std::string longName(259 - dir.file("").size() - 4, 'n');
    longName += ".lnk";
    ASSERT_EQ(dir.file(longName).size(), 259u);
    TempFolder::writeFile(dir.file(longName), kOld);
    EXPECT_EQ(Win32File_writeDurably(dir.file(longName).c_str(), data, kNew.size()), 0u);
    EXPECT_EQ(TempFolder::readFile(dir.file(longName)), kNew);
    EXPECT_EQ(dir.listing(), "a.lnk|" + longName);
}
