// The reader over real shortcuts and over damaged ones: every real file reads or is rejected
// with a message (the rejected ones are exactly those the fixture manifest records as broken),
// a read shortcut written back unchanged gives the same bytes, targets follow the shell's
// precedence, and damage at every field boundary gives a clean error, never an over-read (run
// under the sanitizer build to make that last point bite). The round trip, the truncations and
// the hostile values run over the repository's testdata shortcuts as well, wherever the shared
// fixtures are missing.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkTarget.h"
#include "shell/lnk/LnkWriter.h"
#include "tests/lnk/testdata/LnkTestdata.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lnktest;

namespace {

Lnk_Shortcut readFixture(const std::string& rel, std::vector<uint8_t>* bytes)
{
    *bytes = readBytes(fixtureDir() + "/" + rel);
    Lnk_Shortcut sc;
    Lnk_Status st = Lnk_read(bytes->data(), bytes->size(), &sc);
    EXPECT_TRUE(st.ok) << rel << ": " << st.message;
    return sc;
}

bool recordedBroken(const std::string& description)
{
    return description.find("lnkinfo refuses it") != std::string::npos ||
           description.find("NOT a shell link") != std::string::npos;
}

} // namespace

TEST(LnkReader, EveryFixtureReadsOrIsRejectedAsTheManifestSays)
{
    LNK_REQUIRE_FIXTURES();
    auto manifest = manifestDescriptions();
    std::vector<std::string> files = fixtureShortcuts();
    ASSERT_FALSE(files.empty());
    for (const std::string& rel : files) {
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + rel);
        Lnk_Shortcut sc;
        Lnk_Status st = Lnk_read(b.data(), b.size(), &sc);
        if (st.ok)
            continue;
        EXPECT_FALSE(st.message.empty()) << rel;
        EXPECT_TRUE(recordedBroken(manifest[rel])) << rel << " rejected: " << st.message;
    }
}

// The corpus runs skip without the fixtures; the testdata runs (LnkReaderTestdata) never do.
TEST(LnkReaderTestdata, ImageOfAReadShortcutWritesTheSameBytes)
{
    for (const Testdata& t : testdata()) {
        Lnk_Shortcut sc;
        ASSERT_TRUE(Lnk_read(t.bytes.data(), t.bytes.size(), &sc).ok) << t.name;
        EXPECT_EQ(Lnk_write(Lnk_imageOf(sc)), t.bytes) << t.name;
    }
}

TEST(LnkReader, ImageOfAReadShortcutWritesTheSameBytes)
{
    LNK_REQUIRE_FIXTURES();
    for (const std::string& rel : fixtureShortcuts()) {
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + rel);
        Lnk_Shortcut sc;
        if (!Lnk_read(b.data(), b.size(), &sc).ok || !sc.hasTerminal)
            continue;
        EXPECT_EQ(Lnk_write(Lnk_imageOf(sc)), b) << rel;
    }
}

struct TargetCase {
    const char* file;
    const char* target; // UTF-8; empty: no file-system target
    Lnk_TargetSource source;
};

TEST(LnkReader, TargetFollowsTheShellsPrecedence)
{
    LNK_REQUIRE_FIXTURES();
    const TargetCase cases[] = {
        {"pylnk3/local_file.lnk", "C:\\Windows\\explorer.exe", Lnk_FromIdList},
        {"pylnk3/local_folder.lnk", "C:\\Users\\stray\\Desktop\\New folder", Lnk_FromLinkInfo},
        {"pylnk3/mounted_folder1_file2.lnk", "Z:\\Downloads\\folder1\\file12.txt", Lnk_FromIdList},
        // Windows reads its UNC links from the VistaAndAbove IDList (the share as the user typed it).
        {"pylnk3/net_folder1_file1.lnk", "\\\\192.168.138.2\\storage\\Downloads\\folder1\\file1.txt", Lnk_FromIdList},
        {"pylnk3/send_to_fax.lnk", "C:\\Windows\\system32\\WFS.exe", Lnk_FromEnvironment},
        {"pylnk3/uwp_calc.lnk", "", Lnk_FromNothing},
        {"pylnk3/local_emoji.lnk", "C:\\Users\\Public\\Downloads\\test\u2764\ufe0fand\U0001F370.txt", Lnk_FromIdList},
        {"liblnk-e2e/testWinXpLongFilename.lnk",
         "M:\\thisisanextralongfoldername\\thisisasuperhugelongfilename\\thisisasuperlongfilename.txt", Lnk_FromIdList},
        {"liblnk-e2e/WINDOWS.lnk", "C:\\WINDOWS", Lnk_FromIdList},
    };
    MapEnv env;
    env.vars[u"windir"] = u"C:\\Windows";
    for (const TargetCase& c : cases) {
        std::vector<uint8_t> b;
        Lnk_Shortcut sc = readFixture(c.file, &b);
        Lnk_Target t = Lnk_target(sc, &env);
        EXPECT_EQ(t.path, c.target) << c.file;
        EXPECT_EQ(t.source, c.source) << c.file;
        EXPECT_EQ(t.usable, *c.target != 0) << c.file;
    }
}

TEST(LnkReader, InstallerAndLossyTargetsAreNotUsable)
{
    LNK_REQUIRE_FIXTURES();
    auto manifest = manifestDescriptions();
    int darwin = 0;
    for (const auto& [rel, desc] : manifest) {
        if (desc.find("HasDarwinID") == std::string::npos)
            continue;
        std::vector<uint8_t> b;
        Lnk_Shortcut sc = readFixture(rel, &b);
        EXPECT_TRUE(Lnk_target(sc, nullptr).path.empty()) << rel;
        ++darwin;
    }
    EXPECT_GT(darwin, 0);
    std::vector<uint8_t> b;
    Lnk_Shortcut sc = readFixture("plaso/unpaired_surrogate.lnk", &b);
    Lnk_Target t = Lnk_target(sc, nullptr);
    EXPECT_FALSE(t.usable);
    EXPECT_TRUE(t.path.empty());
    EXPECT_FALSE(t.why.empty());
}

// Where a shortcut's parts end, walked here from the published layout alone: the 0x4C-byte
// header, the IDList (its 16-bit size), LinkInfo (its 32-bit size), the counted strings (UTF-16
// when IsUnicode is set), then each extra block by its 32-bit size. A cut is a shortcut the
// reader may take exactly when it leaves every part before the extra data whole and falls no
// more than three bytes (too few for a block's size) past the end of a whole block.
std::vector<size_t> readableCuts(const std::vector<uint8_t>& b)
{
    auto u16 = [&](size_t at) { return size_t(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t flags = uint32_t(u32(0x14));
    size_t at = 0x4C;
    if (flags & 0x1)
        at += 2 + u16(at);
    if (flags & 0x2)
        at += u32(at);
    for (uint32_t bit : {0x4u, 0x8u, 0x10u, 0x20u, 0x40u})
        if (flags & bit)
            at += 2 + u16(at) * ((flags & 0x80) ? 2 : 1);
    std::vector<size_t> cuts;
    while (at + 4 <= b.size()) {
        for (size_t stray = 0; stray < 4; ++stray)
            cuts.push_back(at + stray);
        const size_t size = u32(at);
        if (size < 4)
            break;
        at += size;
    }
    return cuts;
}

namespace {
void expectCleanTruncations(const std::vector<uint8_t>& b, const std::string& name)
{
    const std::vector<size_t> readable = readableCuts(b);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\Users\\me\\Desktop\\x.lnk";
    rq.newTarget = "D:\\new.exe";
    rq.facts = fileFacts();
    for (size_t n = 0; n < b.size(); ++n) {
        std::vector<uint8_t> cut(b.begin(), b.begin() + long(n));
        Lnk_Shortcut sc;
        Lnk_Status st = Lnk_read(cut.data(), cut.size(), &sc);
        const bool whole = std::find(readable.begin(), readable.end(), n) != readable.end();
        EXPECT_EQ(st.ok, whole) << name << " cut at " << n << ": " << st.message;
        if (!st.ok)
            EXPECT_FALSE(st.message.empty()) << name << " " << n;
        else
            EXPECT_FALSE(sc.hasTerminal) << name << " " << n;
        std::vector<uint8_t> out;
        EXPECT_FALSE(Lnk_retarget(cut.data(), cut.size(), rq, &out).ok) << name << " " << n;
        EXPECT_TRUE(out.empty());
    }
}
} // namespace

TEST(LnkReaderTestdata, TruncationAtEveryLengthIsCleanAndNeverRewritable)
{
    for (const Testdata& t : testdata())
        expectCleanTruncations(t.bytes, t.name);
}

TEST(LnkReader, TruncationAtEveryLengthIsCleanAndNeverRewritable)
{
    LNK_REQUIRE_FIXTURES();
    std::vector<uint8_t> b = readBytes(fixtureDir() + "/pylnk3/local_file.lnk");
    ASSERT_FALSE(b.empty());
    ASSERT_GE(readableCuts(b).size(), 8u) << "the file has extra blocks to cut between";
    expectCleanTruncations(b, "pylnk3/local_file.lnk");
}

// Every 16- and 32-bit field position of a shortcut set to hostile values: the reader must
// answer (either way) and whatever it accepts must survive target and retarget. Returns how many
// it rejected.
namespace {
int expectHostileValuesHandled(const std::vector<uint8_t>& b, const std::string& name)
{
    const uint32_t values[] = {0, 1, 2, 3, 4, 0x13, 0x14, 0x1C, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF};
    int rejected = 0;
    for (size_t at = 0; at + 4 <= b.size(); ++at) {
        for (uint32_t v : values) {
            for (int width : {2, 4}) {
                std::vector<uint8_t> m = b;
                for (int i = 0; i < width; ++i)
                    m[at + i] = uint8_t(v >> (8 * i));
                Lnk_Shortcut sc;
                Lnk_Status st = Lnk_read(m.data(), m.size(), &sc);
                if (!st.ok) {
                    EXPECT_FALSE(st.message.empty()) << name << " at " << at;
                    ++rejected;
                    continue;
                }
                Lnk_target(sc, testdataEnv());
                Lnk_RetargetRequest rq;
                rq.shortcutPath = "C:\\x.lnk";
                rq.newTarget = "C:\\y\\z.txt";
                rq.facts = fileFacts();
                std::vector<uint8_t> out;
                if (Lnk_retarget(m.data(), m.size(), rq, &out).ok) {
                    Lnk_Shortcut again;
                    EXPECT_TRUE(Lnk_read(out.data(), out.size(), &again).ok) << name << " at " << at;
                }
            }
        }
    }
    return rejected;
}
} // namespace

TEST(LnkReaderTestdata, HostileSizesAndOffsetsAreHandled)
{
    for (const Testdata& t : testdata())
        EXPECT_GT(expectHostileValuesHandled(t.bytes, t.name), 0) << t.name;
}

TEST(LnkReader, HostileSizesAndOffsetsAreHandled)
{
    LNK_REQUIRE_FIXTURES();
    for (const char* file : {"pylnk3/local_file.lnk", "pylnk3/net_folder1_file1.lnk", "pylnk3/send_to_fax.lnk"})
        EXPECT_GT(expectHostileValuesHandled(readBytes(fixtureDir() + "/" + file), file), 0) << file;
}

TEST(LnkReader, NonShortcutsAreRejected)
{
    const std::vector<uint8_t> cases[] = {
        {},
        {0x4C, 0, 0, 0},
        std::vector<uint8_t>(76, 0),
        std::vector<uint8_t>(Lnk_MaxImageSize + 1, 0),
    };
    for (const auto& c : cases) {
        Lnk_Shortcut sc;
        Lnk_Status st = Lnk_read(c.data(), c.size(), &sc);
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.message.find("not a shortcut"), std::string::npos);
    }
}

// The header's icon index (signed), show command and hot key (two bytes; the ten after it are
// reserved and belong to none of them), as pathmend-cli show gives them.
TEST(LnkReader, HeaderFieldsAfterTheFileSizeAreRead)
{
    LNK_REQUIRE_FIXTURES();
    std::vector<uint8_t> b;
    readFixture("lnkparse3/sample18", &b);
    struct {
        uint8_t bytes[12]; // 0x38 to 0x43
        int32_t iconIndex;
        uint32_t showCommand;
        uint16_t hotKey;
    } const cases[] = {
        {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 0},
        {{0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0x41, 0x06, 0xFF, 0xFF}, -2, 7, 0x0641},
        {{0x2A, 0, 0, 0x80, 3, 0, 0, 0x01, 0x70, 0x01, 0x5A, 0xA5}, int32_t(0x8000002A), 0x01000003, 0x0170},
    };
    for (const auto& c : cases) {
        std::copy(std::begin(c.bytes), std::end(c.bytes), b.begin() + 0x38);
        Lnk_Shortcut sc;
        ASSERT_TRUE(Lnk_read(b.data(), b.size(), &sc).ok);
        EXPECT_EQ(sc.iconIndex, c.iconIndex);
        EXPECT_EQ(sc.showCommand, c.showCommand);
        EXPECT_EQ(sc.hotKey, c.hotKey);
        EXPECT_NE(sc.flags, 0u); // the fields before them stay where they were
    }
}

// ANSI-only text from another code page on a UTF-8 host: reported only when a UTF-16 name in the
// file agrees (long names of the last items, a Unicode relative path, the environment block).
TEST(LnkReader, AnsiOnlyTargetsAreReportedOnlyWhenAUnicodeNameConfirmsThem)
{
    LNK_REQUIRE_FIXTURES();
    const TargetCase windowsMade[] = {
        {"ez-lnk/Misc/native.xp.15.test", "C:\\Documents and Settings\\All Users\\Documents\\Mes images\\Échantillons d'images", Lnk_FromLinkInfo},
        {"ez-lnk/Misc/native.xp.16.test", "C:\\Documents and Settings\\All Users\\Documents\\Ma musique\\Échantillons de musique", Lnk_FromLinkInfo},
        {"golnk/remote.file.xp.test", "\\\\als-fichiers3\\Qualité\\Archives\\Méthodologie WAS\\Norme de développement JAVA.doc", Lnk_FromIdList},
        {"lnkparse3/sample18", "C:\\Users\\Lesinova\\Documents\\Ekonomická pravidla Manatech CZ 2004.doc", Lnk_FromLinkInfo},
        // Its CP1251 LinkInfo is passed over: the Network-rooted IDList names the share in UTF-16.
        {"mslinks/testlink4.lnk", "\\\\localhost\\Сканы\\2013-12-23\\001.jpg", Lnk_FromIdList},
    };
    for (const TargetCase& c : windowsMade) {
        std::vector<uint8_t> b;
        Lnk_Shortcut sc = readFixture(c.file, &b);
        Lnk_Target t = Lnk_target(sc, nullptr);
        EXPECT_TRUE(t.usable) << c.file << ": " << t.why;
        EXPECT_EQ(t.path, c.target) << c.file;
        EXPECT_EQ(t.source, c.source) << c.file;
    }
    // sample18 without its IDList and relative path: its CP1250 LinkInfo alone proves nothing.
    std::vector<uint8_t> b;
    Lnk_Shortcut sc = readFixture("lnkparse3/sample18", &b);
    Lnk_Image im = Lnk_imageOf(sc);
    im.idList.clear();
    im.hasString[1] = false;
    std::vector<uint8_t> bare = Lnk_write(im);
    ASSERT_TRUE(Lnk_read(bare.data(), bare.size(), &sc).ok);
    Lnk_Target t = Lnk_target(sc, nullptr);
    EXPECT_FALSE(t.usable);
    EXPECT_TRUE(t.path.empty());
    EXPECT_FALSE(t.why.empty());
}

// The code page of foreign ANSI text: a CP932 LinkInfo confirmed by the relative path (which
// spells every non-ASCII component) reads in
// CP932 (the default), and not at all when the setting says Windows-1252.
TEST(LnkReader, ForeignCodePageSettingDecidesHowAnsiTextIsRead)
{
    LNK_REQUIRE_FIXTURES();
    std::string target932;
    {
        Cp932Scope scope;
        char buf[256];
        ASSERT_GT(CodePage_fromUtf8("C:\\表\\ソ\\能.txt", buf, sizeof buf), 0);
        target932 = buf;
    }
    std::vector<uint8_t> b;
    Lnk_Shortcut sc = readFixture("pylnk3/local_file.lnk", &b);
    Lnk_Image im = Lnk_imageOf(sc);
    im.idList.clear();
    im.linkInfo = plainLinkInfo(target932);
    ASSERT_TRUE(lnk::buildString(u".\\表\\ソ\\能.txt", true, &im.strings[1]));
    im.hasString[1] = true;
    std::vector<uint8_t> img = Lnk_write(im);
    ASSERT_TRUE(Lnk_read(img.data(), img.size(), &sc).ok);
    EXPECT_EQ(Lnk_target(sc, nullptr).path, "C:\\表\\ソ\\能.txt");
    Lnk_setForeignCodePage(1252);
    Lnk_Target t = Lnk_target(sc, nullptr);
    Lnk_setForeignCodePage(932);
    EXPECT_FALSE(t.usable);
    EXPECT_TRUE(t.path.empty());
}

// A program working in UTF-8 on a Japanese system (the Windows host) reads the system's own
// ANSI-only CP932 text as a CP932 program would: reported without a UTF-16 name to confirm it,
// in UTF-8. Without that word from the host, the same bytes stay a guess and are not reported.
TEST(LnkReader, SystemCp932AnsiOnlyTextIsReadAsTheSystemsOwn)
{
    LNK_REQUIRE_FIXTURES();
    std::string target932;
    {
        Cp932Scope scope;
        char buf[256];
        ASSERT_GT(CodePage_fromUtf8("C:\\表\\ソ\\能.txt", buf, sizeof buf), 0);
        target932 = buf;
    }
    std::vector<uint8_t> b;
    Lnk_Shortcut sc = readFixture("pylnk3/local_file.lnk", &b);
    Lnk_Image im = Lnk_imageOf(sc);
    im.idList.clear();
    im.linkInfo = plainLinkInfo(target932);
    im.hasString[1] = false;
    std::vector<uint8_t> img = Lnk_write(im);
    ASSERT_TRUE(Lnk_read(img.data(), img.size(), &sc).ok);
    const struct {
        bool system;
        const char* path;
    } cases[] = {{false, ""}, {true, "C:\\表\\ソ\\能.txt"}};
    for (const auto& c : cases) {
        Lnk_setSystemCp932(c.system);
        Lnk_Target t = Lnk_target(sc, nullptr);
        Lnk_setSystemCp932(false);
        EXPECT_EQ(t.usable, c.system);
        EXPECT_EQ(t.path, c.path) << "system CP932: " << c.system;
    }
}

// The user's files folder with delegate items reads as %USERPROFILE% and the delegated names.
TEST(LnkReader, UsersFilesRootReadsFromTheProfileFolder)
{
    LNK_REQUIRE_FIXTURES();
    struct {
        const char* file;
        const char16_t* profile;
        const char* target;
    } cases[] = {
        {"lnkfileinfo/EmojiLnkFile.lnk", u"C:\\Users\\glind", "C:\\Users\\glind\\Target\U0001F60A.txt"},
        {"lnkparse3/decoding_error4", u"C:\\Users\\admin", "C:\\Users\\admin\\AppData\\Local\\Temp\\MZ\u0090"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b;
        Lnk_Shortcut sc = readFixture(c.file, &b);
        MapEnv env;
        env.vars[u"USERPROFILE"] = c.profile;
        Lnk_Target t = Lnk_target(sc, &env);
        EXPECT_EQ(t.source, Lnk_FromIdList) << c.file;
        EXPECT_EQ(t.path, c.target) << c.file;
    }
}
