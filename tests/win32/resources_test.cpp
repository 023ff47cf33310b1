// What Windows reads from pathmend.exe itself: the version block as the file's properties show
// it (through version.dll, the way Explorer reads it), icon 128 with its two images, and the
// manifest that asks for common controls 6. The expected values are written out here and also
// compared with res/Version.cpp's data, so that the file and the data can drift apart neither
// from each other nor from what the program must carry.
#include "res/Version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks the built executable from outside, by its path. The version tests share a fixture that
// copies the whole version block into memory for each test and then query that buffer by path; the
// icon and manifest tests map the file as a data module and find resources by type and id. The
// pointers these lookups give lead into the buffer or the mapped module, so they hold only while
// the fixture or the ExeImage lives.
const char* const kExe = PM_PATHMEND_EXE;

class ExeVersion : public ::testing::Test {
protected:
    // Loads the block afresh for each test. A fatal failure here makes GoogleTest skip the test
    // body, so the bodies query the block without checking that it was filled.
    void SetUp() override
    {
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(kExe, &handle);
        ASSERT_GT(size, 0u) << "no version block in " << kExe << " (error " << GetLastError() << ")";
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(kExe, 0, size, block.data()));
    }
    // A string of the Japanese block, code page 1200; "<absent>" when the block lacks it.
    std::string value(const char* name)
    {
        // The key is the language and the code page in hexadecimal: 0x0411, then 0x04b0, which is
        // 1200. It must agree with the pair the Translation test reads.
        std::string path = std::string("\\StringFileInfo\\041104b0\\") + name;
        char* text = nullptr;
        UINT len = 0;
        // An absent string and a blank one give different results, which lets the blank rows of
        // kStrings prove that their fields exist.
        if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &len))
            return "<absent>";
        return len ? std::string(text) : std::string();
    }
    // Owns the bytes that the VerQueryValueA pointers lead into; resizing it after a query would
    // leave them dangling.
    std::vector<char> block;
};

struct Expected {
    const char* name;
    const char* value;
};
// The row count is compared with the resource data's string count, so a string added there needs a
// row here, even a blank one.
const Expected kStrings[] = {
    {"FileDescription", "pathmend"},  {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "pathmend"},     {"OriginalFilename", "pathmend.exe"},
    {"ProductName", "Pathmender"},    {"ProductVersion", "1, 0, 0, 1"},
    {"Comments", ""},                 {"CompanyName", ""},
    {"LegalTrademarks", ""},          {"PrivateBuild", ""},
    {"SpecialBuild", ""},
};

// The exe loaded as data only, its code never run.
struct ExeImage {
    // Null when the load fails. Each test asserts it before a lookup, because the resource calls
    // take a null module to mean the running test program itself.
    HMODULE module = LoadLibraryExA(kExe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~ExeImage()
    {
        if (module)
            FreeLibrary(module);
    }
};

// Gathers resource ids into the caller's vector, whose address comes in as out. A resource named
// by a string is recorded as -1, so it spoils the comparison with {128} instead of passing unseen.
// TRUE keeps the enumeration going.
BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR out)
{
    auto* ids = reinterpret_cast<std::vector<long>*>(out);
    // An integer id travels in the pointer itself: id 128 arrives as the pointer value 128, not as
    // the address of any text.
    ids->push_back(IS_INTRESOURCE(name) ? long(reinterpret_cast<ULONG_PTR>(name)) : -1);
    return TRUE;
}

#pragma pack(push, 2)
// Takes 14 bytes, 4 + 4 + 4 + 2, as in the resource. Without the packing the compiler would pad it
// to 16, and the second entry would be read two bytes too far on.
struct GroupIconEntry { // an entry of an RT_GROUP_ICON directory
    BYTE width, height, colorCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)
} // namespace

TEST_F(ExeVersion, FixedPartCarriesVersionOneZeroZeroOneForWin32Applications)
{
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD holds two of the four numbers, 16 bits each: 1, 0, 0, 1 becomes 0x00010000 and
    // 0x00000001.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags, 0u);

    // The data keeps the numbers apart, so each pair is packed before it is compared, with the
    // cast first so that the shift is unsigned.
    const Res_VersionInfo& v = Res_version;
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(v.fileVersion[0]) << 16 | v.fileVersion[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(v.fileVersion[2]) << 16 | v.fileVersion[3]);
    EXPECT_EQ(fixed->dwProductVersionMS, DWORD(v.productVersion[0]) << 16 | v.productVersion[1]);
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD(v.productVersion[2]) << 16 | v.productVersion[3]);
    EXPECT_EQ(fixed->dwFileOS, DWORD(v.fileOS));
    EXPECT_EQ(fixed->dwFileType, DWORD(v.fileType));
}

TEST_F(ExeVersion, TranslationIsJapaneseInUtf16)
{
    WORD* pair = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pair), &len));
    // A pair is two WORDs, so 4 bytes mean exactly one pair; this must hold before pair[1] is
    // read.
    ASSERT_EQ(len, 4u) << "one language and code page";
    EXPECT_EQ(pair[0], 0x0411);
    EXPECT_EQ(pair[1], 1200);
}

TEST_F(ExeVersion, StringsAreTheProgramsAndTheBlankOnesArePresent)
{
    for (const Expected& e : kStrings)
        EXPECT_EQ(value(e.name), e.value) << e.name;
    // Every string of the data, no more and no fewer than the table above.
    ASSERT_EQ(Res_version.stringCount, int(sizeof kStrings / sizeof kStrings[0]));
    for (int i = 0; i < Res_version.stringCount; ++i)
        EXPECT_EQ(value(Res_version.strings[i].name), Res_version.strings[i].value) << Res_version.strings[i].name;
    // A made-up name shows that value() does report absence, so the blank rows cannot pass merely
    // because every lookup succeeds.
    EXPECT_EQ(value("NoSuchField"), "<absent>");
}

TEST(ExeIcon, Icon128HasA32And16PixelImageOf16Colours)
{
    ExeImage exe;
    ASSERT_TRUE(exe.module) << kExe;
    std::vector<long> groups;
    EnumResourceNamesA(exe.module, RT_GROUP_ICON, collectName, reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, (std::vector<long>{128}));

    HRSRC res = FindResourceA(exe.module, MAKEINTRESOURCEA(128), RT_GROUP_ICON);
    ASSERT_TRUE(res);
    const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(exe.module, res)));
    ASSERT_TRUE(dir);
    // The directory begins with three WORDs. The count is the third, at offset 4, and the entries
    // follow from offset 6.
    WORD count;
    std::memcpy(&count, dir + 4, 2);
    ASSERT_EQ(count, 2);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < count; ++i) {
        GroupIconEntry e;
        // Entries lie at offsets 6 and 20. They are copied out because these addresses need not be
        // aligned for the struct's DWORD.
        std::memcpy(&e, dir + 6 + i * sizeof e, sizeof e);
        sizes.emplace_back(e.width, e.height);
        EXPECT_EQ(e.colorCount, 16) << "image " << i;
        // The entry holds no pixels, only the id of a separate RT_ICON resource, which must exist
        // too.
        EXPECT_TRUE(FindResourceA(exe.module, MAKEINTRESOURCEA(e.id), RT_ICON)) << "image " << i;
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{32, 32}, {16, 16}}));

    // LoadImageA scales the nearest image to the size asked for, so this loop shows that the icon
    // loads and decodes; that both sizes are really stored is shown by the directory check above.
    for (int edge : {32, 16}) {
        HICON icon = static_cast<HICON>(LoadImageA(exe.module, MAKEINTRESOURCEA(128), IMAGE_ICON, edge, edge, 0));
        ASSERT_TRUE(icon) << edge;
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm;
        ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, edge);
        EXPECT_EQ(bm.bmHeight, edge);
        // GetIconInfo makes new bitmaps that the caller owns, so both are deleted as well as the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(ExeManifest, AsksForCommonControlsSix)
{
    ExeImage exe;
    ASSERT_TRUE(exe.module) << kExe;
    // Id 1 is where Windows looks for an executable's own manifest.
    HRSRC res = FindResourceA(exe.module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); // RT_MANIFEST
    ASSERT_TRUE(res);
    const char* text = static_cast<const char*>(LockResource(LoadResource(exe.module, res)));
    ASSERT_TRUE(text);
    // Resource data carries no terminator, so the length has to come from SizeofResource.
    const std::string xml(text, SizeofResource(exe.module, res));
    const size_t dependency = xml.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(dependency, std::string::npos) << xml;
    // Cutting at the end of the element ties the version and the token to this assembly; a version
    // elsewhere in the manifest does not count. Attributes written before the name would not be
    // seen.
    const size_t end = xml.find("/>", dependency);
    const std::string identity = xml.substr(dependency, end - dependency);
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
    EXPECT_NE(xml.find("<dependentAssembly>"), std::string::npos);
}
