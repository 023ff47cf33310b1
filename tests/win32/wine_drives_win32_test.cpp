// The Windows host under Wine writes a mapped drive of the drive table as Windows and
// pathmend-cli write it: with dosdevices/m: linked to unc/FILESRV/Public (Wine says M: is a fixed
// disk, serial 4D000000, with no network connection), a retarget to M:\Tools\app.exe records the
// share \\FILESRV\Public, the device M: and LanMan, and its LinkInfo is byte for byte the one
// pathmend-cli writes for the same target (tests/cli/MappedDriveLinkInfo.h, read through Z:).
// The link is made as winecfg makes one, through Wine's mount manager, and taken away after.
#include "platform/win32/Win32Wine.h"
#include "shell/lnk/LnkReader.h"
#include "tests/cli/MappedDriveLinkInfo.h"
#include "tests/win32/Win32DialogHarness.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstring>

namespace {
struct UnixDrive { // Wine's struct mountmgr_unix_drive
    ULONG size;
    ULONG type;
    ULONG fs_type;
    DWORD serial;
    ULONGLONG unix_dev;
    WCHAR letter;
    USHORT mount_point;
    USHORT device;
    USHORT label;
};
constexpr DWORD kDefineUnixDrive = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// dosdevices/<letter>: -> text, or no link at all when text is empty.
bool defineDrive(char letter, const std::string& text)
{
    HANDLE mgr = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (mgr == INVALID_HANDLE_VALUE)
        return false;
    std::vector<char> in(sizeof(UnixDrive) + text.size() + 1, 0);
    auto* d = reinterpret_cast<UnixDrive*>(in.data());
    d->size = ULONG(in.size());
    d->type = text.empty() ? 0 : DRIVE_FIXED;
    d->letter = WCHAR(letter);
    if (!text.empty()) {
        d->mount_point = USHORT(sizeof(UnixDrive));
        std::memcpy(in.data() + sizeof(UnixDrive), text.c_str(), text.size() + 1);
    }
    DWORD got = 0;
    BOOL ok = DeviceIoControl(mgr, kDefineUnixDrive, in.data(), DWORD(in.size()), nullptr, 0, &got, nullptr);
    CloseHandle(mgr);
    return ok != FALSE;
}

// The dosdevices folder as a Windows path through Z:.
std::string dosdevicesThroughZ()
{
    using UnixName = char*(CDECL*)(const WCHAR*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* c = unixName ? unixName(L"C:\\") : nullptr;
    if (!c)
        return {};
    std::string s = c;
    HeapFree(GetProcessHeap(), 0, c);
    s = "Z:" + s.substr(0, s.size() - 4); // "<dosdevices>/c:/"
    for (char& ch : s)
        if (ch == '/')
            ch = '\\';
    return s;
}

class WineMappedDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Win32_runningUnderWine())
            GTEST_SKIP() << "not running under Wine";
        Win32Host_selectCodePage();
        unc = dosdevicesThroughZ() + "\\unc";
        ASSERT_NE(unc, "\\unc");
        for (const char* f : {"", "\\FILESRV", "\\FILESRV\\Public", "\\FILESRV\\Public\\Tools"})
            TempFolder::makeFolder(unc + f);
        TempFolder::writeFile(unc + "\\FILESRV\\Public\\Tools\\app.exe", "x");
        ASSERT_EQ(GetDriveTypeW(L"M:\\"), UINT(DRIVE_NO_ROOT_DIR)) << "M: is taken in this prefix";
        ASSERT_TRUE(defineDrive('m', "unc/FILESRV/Public"));
        defined = true;
    }
    void TearDown() override
    {
        if (defined)
            defineDrive('m', "");
        DeleteFileW(wpath(unc + "\\FILESRV\\Public\\Tools\\app.exe").c_str());
        for (const char* f : {"\\FILESRV\\Public\\Tools", "\\FILESRV\\Public", "\\FILESRV"})
            RemoveDirectoryW(wpath(unc + f).c_str());
        CodePage_select(CodePage_UTF8);
    }

    std::string unc;
    bool defined = false;
    TempFolder dir;
};
} // namespace

TEST_F(WineMappedDrive, RetargetOntoItRecordsTheShareAsPathmendCliDoes)
{
    EXPECT_EQ(GetDriveTypeW(L"M:\\"), UINT(DRIVE_FIXED)) << "Wine's own word, which the host must not take";
    const std::string shortcut = dir.file("app.lnk");
    ASSERT_TRUE(Win32DialogHarness::link(shortcut, dir.file("old.exe")));

    WinX_ShellLinkService* svc = CodecShellLink_service();
    svc->coInitialize();
    void *link = nullptr, *file = nullptr;
    ASSERT_EQ(svc->createShellLink(&link), 0);
    ASSERT_EQ(svc->queryPersistFile(link, &file), 0);
    ASSERT_EQ(svc->loadBytePath(file, shortcut.c_str(), WinX_STGM_READ), 0);
    EXPECT_EQ(svc->setPath(link, kMappedDriveTarget), 0);
    EXPECT_EQ(svc->saveBytePath(file, shortcut.c_str(), false), 0);
    svc->release(file);
    svc->release(link);
    svc->coUninitialize();

    std::string bytes = TempFolder::readFile(shortcut);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(image.data(), image.size(), &sc).ok);
    const Lnk_LinkInfo& li = sc.linkInfo;
    ASSERT_TRUE(li.present && li.hasNetwork) << "M: written as a local disk";
    EXPECT_FALSE(li.hasVolume);
    EXPECT_EQ(li.netName.ansi, "\\\\FILESRV\\Public");
    EXPECT_EQ(li.deviceName.ansi, "M:");
    EXPECT_EQ(li.cnrlFlags, 0x3u);        // ValidDevice | ValidNetType
    EXPECT_EQ(li.providerType, 0x20000u); // LanMan
    std::string cli = TempFolder::readFile(PM_MAPPED_DRIVE_LINKINFO_WIN);
    ASSERT_NE(cli, "<missing>") << PM_MAPPED_DRIVE_LINKINFO_WIN;
    EXPECT_EQ(MappedDrive_linkInfoHex(image, li) + "\n", cli);
}
