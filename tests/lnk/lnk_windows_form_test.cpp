// The retarget writes what Windows writes: where LinkInfo puts the target (the old volume on the
// same drive, the host's facts, a mapped drive's share, defaults when nothing is known), ANSI
// fields that never hold UTF-8 and their UTF-16 copies, item times date first. Run on real
// shortcuts of the corpus; the UTF-8 code page is active unless a case selects CP932.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lnktest;

namespace {

struct Out {
    Lnk_Status st;
    std::vector<uint8_t> before, after;
    Lnk_Shortcut old, now;
};

Out retarget(const char* file, const std::string& target, const Lnk_TargetFacts& facts, const char* link = "C:\\x.lnk")
{
    Out o;
    o.before = readBytes(fixtureDir() + "/" + file);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = link;
    rq.newTarget = target;
    rq.facts = facts;
    o.st = Lnk_retarget(o.before.data(), o.before.size(), rq, &o.after);
    EXPECT_TRUE(Lnk_read(o.before.data(), o.before.size(), &o.old).ok);
    if (o.st.ok) {
        EXPECT_TRUE(Lnk_read(o.after.data(), o.after.size(), &o.now).ok);
    }
    return o;
}

std::vector<uint8_t> bytes(const Out& o, bool now, const Lnk_Span& s)
{
    const std::vector<uint8_t>& b = now ? o.after : o.before;
    return std::vector<uint8_t>(b.begin() + long(s.off), b.begin() + long(s.off + s.len));
}

Lnk_TargetFacts unknownVolume()
{
    Lnk_TargetFacts f = fileFacts();
    f.volumeKnown = false;
    f.driveType = Lnk_DriveUnknown;
    f.serial = 0;
    f.label.clear();
    return f;
}

Lnk_TargetFacts mapped(const char16_t* share, uint32_t provider)
{
    Lnk_TargetFacts f = unknownVolume();
    f.driveType = Lnk_DriveRemote;
    f.netName = share;
    f.networkProviderType = provider;
    return f;
}

std::string cp(const char* utf8)
{
    char buf[1024];
    EXPECT_GT(CodePage_fromUtf8(utf8, buf, sizeof buf), 0) << utf8;
    return buf;
}

std::string cp932(const char* utf8)
{
    Cp932Scope scope;
    return cp(utf8);
}

} // namespace

TEST(LnkWindowsForm, LinkInfoRecordsWhereTheTargetLives)
{
    LNK_REQUIRE_FIXTURES();
    Lnk_TargetFacts known = fileFacts(); // fixed disk CAFEF00D "DATA"
    Lnk_TargetFacts localZ = fileFacts();
    struct {
        const char* what;
        const char* file;
        const char* target;
        Lnk_TargetFacts facts;
        bool keepsOldVolume;
        uint32_t driveType, serial; // local form (when the old volume is not kept)
        const char16_t* share;      // network form: share, device (mapped) and provider
        const char* device;
        uint32_t cnrlFlags, provider;
    } cases[] = {
        {"same drive: the old volume", "pylnk3/local_file.lnk", "C:\\Tools\\a.exe", known, true, 0, 0, nullptr, "", 0, 0},
        {"other drive: the host's facts", "pylnk3/local_file.lnk", "D:\\a.exe", known, false, 3, 0xCAFEF00D, nullptr, "", 0, 0},
        {"nothing known: a fixed disk, serial 0", "pylnk3/local_file.lnk", "D:\\a.exe", unknownVolume(), false, 3, 0, nullptr, "", 0, 0},
        {"mapped drive from the host", "pylnk3/local_file.lnk", "Y:\\a.mkv", mapped(u"\\\\nas\\media", 0), false, 0, 0,
         u"\\\\nas\\media", "Y:", 3, 0x20000},
        {"the old share of the same letter", "pylnk3/mounted_folder1_file2.lnk", "Z:\\Other\\b.txt", unknownVolume(), false, 0, 0,
         u"\\\\192.168.138.2\\storage", "Z:", 3, 0x20000},
        {"the host says the letter is local now", "pylnk3/mounted_folder1_file2.lnk", "Z:\\b.txt", localZ, false, 3, 0xCAFEF00D,
         nullptr, "", 0, 0},
        {"UNC", "pylnk3/local_file.lnk", "\\\\srv\\pub\\a.exe", unknownVolume(), false, 0, 0, u"\\\\srv\\pub", nullptr, 2, 0x20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Out o = retarget(c.file, c.target, c.facts);
        ASSERT_TRUE(o.st.ok) << o.st.message;
        const Lnk_LinkInfo& li = o.now.linkInfo;
        ASSERT_TRUE(li.present);
        EXPECT_EQ(li.hasNetwork, c.share != nullptr);
        EXPECT_EQ(li.hasVolume, c.share == nullptr);
        if (c.keepsOldVolume) {
            EXPECT_EQ(bytes(o, true, li.volumeRaw), bytes(o, false, o.old.linkInfo.volumeRaw));
        } else if (!c.share) {
            EXPECT_EQ(li.driveType, c.driveType);
            EXPECT_EQ(li.serial, c.serial);
        } else {
            EXPECT_EQ(li.netName.ansi, u8(c.share));
            EXPECT_EQ(li.deviceName.present, c.device != nullptr);
            if (c.device) {
                EXPECT_EQ(li.deviceName.ansi, c.device);
            }
            EXPECT_EQ(li.cnrlFlags, c.cnrlFlags);
            EXPECT_EQ(li.providerType, c.provider);
        }
    }
}

// A local target in a folder the machine shares: Windows records the share beside the local path
// (LinkInfo flags 3, the share's root as LocalBasePath, the rest as suffix); a target still in
// that folder keeps both halves, one outside it only the local half.
TEST(LnkWindowsForm, LinkInfoKeepsTheShareOfTheSharedFolderTheTargetStaysIn)
{
    LNK_REQUIRE_FIXTURES();
    const char* file = "dfir-museum/Win2012R2/StolenSzechuan/Beth_Secret.lnk";
    struct {
        const char* target;
        bool shared;
        const char* base;
        const char* suffix;
    } cases[] = {
        {"C:\\FileShare\\Other\\new.txt", true, "C:\\FileShare\\", "Other\\new.txt"},
        {"c:\\fileshare\\Secret\\b.txt", true, "C:\\fileshare\\", "Secret\\b.txt"}, // the drive letter upper-cased
        {"C:\\FileShareOld\\x.txt", false, "C:\\FileShareOld\\x.txt", ""},
        {"C:\\Elsewhere\\x.txt", false, "C:\\Elsewhere\\x.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Out o = retarget(file, c.target, fileFacts());
        ASSERT_TRUE(o.st.ok) << o.st.message;
        ASSERT_TRUE(o.old.linkInfo.hasNetwork && o.old.linkInfo.hasVolume);
        const Lnk_LinkInfo& li = o.now.linkInfo;
        EXPECT_TRUE(li.hasVolume);
        EXPECT_EQ(bytes(o, true, li.volumeRaw), bytes(o, false, o.old.linkInfo.volumeRaw));
        EXPECT_EQ(li.hasNetwork, c.shared);
        EXPECT_EQ(li.localBase.ansi, c.base);
        EXPECT_EQ(li.suffix.ansi, c.suffix);
        if (c.shared) {
            EXPECT_EQ(li.netName.ansi, "\\\\CITADEL-DC01\\FileShare");
            EXPECT_FALSE(li.deviceName.present);
            EXPECT_EQ(li.providerType, o.old.linkInfo.providerType);
        }
    }
    // Wine reads the local base alone, which in the shared form is the share's root: for Wine the
    // local form only.
    Lnk_TargetFacts wine = fileFacts();
    wine.forWine = true;
    Out o = retarget(file, "C:\\FileShare\\Other\\new.txt", wine);
    ASSERT_TRUE(o.st.ok) << o.st.message;
    EXPECT_FALSE(o.now.linkInfo.hasNetwork);
    EXPECT_EQ(o.now.linkInfo.localBase.ansi, "C:\\FileShare\\Other\\new.txt");
}

// The 0xBEEF0004 versions of a shortcut's file entries, in order (the extension's offset is the
// item's last two bytes), -2 for an entry whose primary name is UTF-16 (type bit 0x04).
std::vector<int> itemVersions(const Out& o)
{
    std::vector<int> out;
    for (const Lnk_Item& it : o.now.idList.items) {
        if (it.kind != Lnk_ItemFile)
            continue;
        if (it.type & 0x04) {
            out.push_back(-2);
            continue;
        }
        const uint8_t* item = o.after.data() + it.raw.off;
        size_t at = size_t(item[it.raw.len - 2] | item[it.raw.len - 1] << 8);
        out.push_back(at + 4 <= it.raw.len ? item[at + 2] | item[at + 3] << 8 : -1);
    }
    return out;
}

// For a Wine prefix: the version-3 items with ANSI primaries Wine's shell reads (it refuses an
// IDList over one UTF-16 primary), the long names whole; ANSI fields in the prefix's code
// page, and no LinkInfo where that code page cannot spell a local target (Wine would take its
// ANSI path, '?' and all, before the items' names); a network-only LinkInfo, which Wine ignores,
// stays.
TEST(LnkWindowsForm, WrittenForWineItemsAreVersion3AndLinkInfoOnlyWhereWineReadsItRight)
{
    LNK_REQUIRE_FIXTURES();
    struct {
        const char* target;
        int codePage;
        bool mapped, linkInfo;
        const char* ansi; // LinkInfo's ANSI path (CP932 bytes given as their UTF-8 text)
    } cases[] = {
        {"C:\\Donn\xc3\xa9" "es\\x.exe", 1252, false, true, "C:\\Donn\xe9" "es\\x.exe"},
        {"C:\\\xe8\xb5\xb7\xe5\x8b\x95\\x.exe", 1252, false, false, nullptr},
        {"C:\\\xe8\xb5\xb7\xe5\x8b\x95\\x.exe", 932, false, true, "C:\\\x8b\x4e\x93\xae\\x.exe"},
        {"C:\\Donn\xc3\xa9" "es\\x.exe", 932, false, false, nullptr},
        {"M:\\\xe8\xb5\xb7\xe5\x8b\x95\\x.exe", 1252, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " in " + std::to_string(c.codePage));
        Lnk_TargetFacts facts = c.mapped ? mapped(u"\\\\nas\\media", 0) : fileFacts();
        facts.forWine = true;
        facts.ansiCodePage = c.codePage;
        Out o = retarget("pylnk3/local_file.lnk", c.target, facts);
        ASSERT_TRUE(o.st.ok) << o.st.message;
        EXPECT_EQ(itemVersions(o), std::vector<int>(2, 3));
        EXPECT_EQ(o.now.linkInfo.present, c.linkInfo);
        if (c.ansi) {
            EXPECT_EQ(o.now.linkInfo.localBase.ansi, c.ansi);
        }
        EXPECT_EQ(Lnk_target(o.now, nullptr).path, c.target);
        ASSERT_EQ(o.now.idList.items.size(), 4u);
        EXPECT_TRUE(o.now.idList.items[2].hasLongName);
    }
    Out windows = retarget("pylnk3/local_file.lnk", "C:\\Tools\\a.exe", fileFacts());
    ASSERT_TRUE(windows.st.ok);
    EXPECT_EQ(itemVersions(windows), std::vector<int>(2, 9)) << "elsewhere, Windows 10's items";
}

// What Windows writes where the text is not ASCII: the ANSI half in CP932 where it holds the
// text (our writer's ANSI code page), '?' where it does not, UTF-16 copies exact; never UTF-8.
TEST(LnkWindowsForm, AnsiFieldsNeverHoldUtf8)
{
    LNK_REQUIRE_FIXTURES();
    struct {
        const char* target;
        const char* ansi; // expected ANSI half, as UTF-8 text of what CP932 decodes it to
    } cases[] = {
        {"C:\\共有\\資料\\報告書.txt", "C:\\共有\\資料\\報告書.txt"},
        {"C:\\Users\\jasa\\Süßspeisen.docx", "C:\\Users\\jasa\\S??speisen.docx"},
        {"\\\\srv\\pub\\表\\ソ.txt", "\\\\srv\\pub\\表\\ソ.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Out o = retarget("pylnk3/local_file.lnk", c.target, unknownVolume());
        ASSERT_TRUE(o.st.ok) << o.st.message;
        const Lnk_LinkInfo& li = o.now.linkInfo;
        bool unc = c.target[0] == '\\';
        std::string ansi = unc ? li.netName.ansi + "\\" + li.suffix.ansi : li.localBase.ansi;
        EXPECT_EQ(ansi, cp932(c.ansi));
        EXPECT_NE(ansi, c.target); // the UTF-8 bytes
        EXPECT_EQ(li.headerSize, lnk::kLinkInfoHeaderUnicode);
        std::u16string wide = unc ? li.suffix.unicode : li.localBase.unicode;
        EXPECT_EQ(u8(wide), unc ? std::string(c.target).substr(10) : c.target);
        for (const Lnk_Item& it : (unc ? o.now.vistaIdList : o.now.idList).items)
            if (it.kind == Lnk_ItemFile && !it.name.empty()) {
                EXPECT_TRUE(std::all_of(it.name.begin(), it.name.end(), [](char ch) { return ch > 0; })) << it.name;
            }
        if (unc) {
            EXPECT_EQ(o.now.env.ansi, cp932(c.ansi));
            EXPECT_EQ(u8(o.now.env.unicode), c.target);
        }
    }
}

// Set for Western systems, a UTF-8 host writes the ANSI halves in Windows-1252, which holds
// accented Latin whole; text 1252 lacks still becomes '?' beside its exact UTF-16 copy.
TEST(LnkWindowsForm, Western1252SettingWritesAnsiHalvesIn1252)
{
    LNK_REQUIRE_FIXTURES();
    struct Restore {
        ~Restore() { Lnk_setForeignCodePage(932); }
    } restore;
    Lnk_setForeignCodePage(1252);
    Out o = retarget("pylnk3/local_file.lnk", "C:\\Users\\jasa\\S\xc3\xbc\xc3\x9fspeisen.docx", unknownVolume());
    ASSERT_TRUE(o.st.ok) << o.st.message;
    EXPECT_EQ(o.now.linkInfo.localBase.ansi, "C:\\Users\\jasa\\S\xfc\xdfspeisen.docx");
    o = retarget("pylnk3/local_file.lnk", "C:\\共有\\a.txt", unknownVolume());
    ASSERT_TRUE(o.st.ok) << o.st.message;
    EXPECT_EQ(o.now.linkInfo.localBase.ansi, "C:\\??\\a.txt");
    EXPECT_EQ(u8(o.now.linkInfo.localBase.unicode), "C:\\共有\\a.txt");
}

// A link with ANSI string data gets its relative path in CP932, or none when CP932 cannot hold it.
TEST(LnkWindowsForm, AnsiRelativePathIsCp932OrAbsent)
{
    LNK_REQUIRE_FIXTURES();
    const char* file = "lnk_parser-rs/other/non_unicode_strings.lnk";
    Out o = retarget(file, "E:\\表\\能.exe", unknownVolume(), "E:\\表\\ソ\\x.lnk");
    ASSERT_TRUE(o.st.ok) << o.st.message;
    ASSERT_TRUE(o.now.strings[lnk::kStrRelativePath].present);
    EXPECT_EQ(o.now.strings[lnk::kStrRelativePath].ansi, cp932("..\\能.exe"));
    o = retarget(file, "E:\\Süß\\ä.exe", unknownVolume(), "E:\\x\\x.lnk");
    ASSERT_TRUE(o.st.ok) << o.st.message;
    EXPECT_FALSE(o.now.strings[lnk::kStrRelativePath].present);
    EXPECT_FALSE(o.now.flags & lnk::kHasRelativePath);
}

// The item extension's creation and access times are stored date first, as Windows stores them.
TEST(LnkWindowsForm, ItemTimesAreStoredDateFirst)
{
    LNK_REQUIRE_FIXTURES();
    Out o = retarget("pylnk3/local_file.lnk", "C:\\Docs\\a.txt", fileFacts());
    ASSERT_TRUE(o.st.ok) << o.st.message;
    const Lnk_Item& last = o.now.idList.items.back();
    const uint8_t* p = o.after.data() + last.raw.off;
    size_t ext = lnk::readU16(p + last.raw.len - 2);
    ASSERT_EQ(lnk::readU32(p + ext + 4), lnk::kBeefSignature);
    // fileFacts(): created 2020-10-20 07:36:40, accessed 2020-10-21 14:09:11 (UTC).
    EXPECT_EQ(lnk::readU16(p + ext + 8), 0x5154);  // date
    EXPECT_EQ(lnk::readU16(p + ext + 10), 0x3C94); // time
    EXPECT_EQ(lnk::readU16(p + ext + 12), 0x5155);
    EXPECT_EQ(lnk::readU16(p + ext + 14), 0x7125);
}
