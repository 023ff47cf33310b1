// Retargets of real shortcuts in each shape (local file, folder, drive root, mapped drive, UNC,
// local to UNC and back, environment-based links), checked by reading the result back with the
// reader: the target structures name the new target, dropped blocks are gone, kept ones are as
// they were, refusals leave no output, and a corrupted image fails the self-check.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkCreate.h"
#include "shell/lnk/LnkCursor.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkRetargetBlocks.h"
#include "shell/lnk/LnkTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>

using namespace lnktest;

namespace {

enum Shape { Local, Folder, Mapped, Unc };

Lnk_TargetFacts factsFor(Shape s)
{
    Lnk_TargetFacts f = fileFacts(s == Folder);
    if (s == Mapped) {
        f.driveType = Lnk_DriveRemote;
        f.netName = u"\\\\nas\\media";
    }
    return f;
}

struct Retargeted {
    std::vector<uint8_t> before, after;
    Lnk_Shortcut old, now;
    Lnk_Status st;
};

Retargeted retarget(const std::string& file, const char* linkPath, const char* target, Shape shape,
                    const Lnk_Environment* env = nullptr)
{
    Retargeted r;
    r.before = readBytes(fixtureDir() + "/" + file);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = linkPath;
    rq.newTarget = target;
    rq.facts = factsFor(shape);
    rq.env = env;
    r.st = Lnk_retarget(r.before.data(), r.before.size(), rq, &r.after);
    EXPECT_TRUE(Lnk_read(r.before.data(), r.before.size(), &r.old).ok);
    if (r.st.ok) {
        EXPECT_TRUE(Lnk_read(r.after.data(), r.after.size(), &r.now).ok);
    }
    return r;
}

bool hasBlock(const Lnk_Shortcut& sc, uint32_t sig)
{
    for (const Lnk_Block& b : sc.blocks)
        if (b.signature == sig)
            return true;
    return false;
}

std::string relPath(const Lnk_Shortcut& sc)
{
    const Lnk_StringField& f = sc.strings[lnk::kStrRelativePath];
    return f.present ? u8(f.unicode) + f.ansi : "(none)";
}

uint32_t readU32le(const std::vector<uint8_t>& v, size_t at) { return lnk::readU32(v.data() + at); }

std::vector<std::string> readableFixtures()
{
    std::vector<std::string> out;
    for (const std::string& rel : fixtureShortcuts()) {
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + rel);
        Lnk_Shortcut sc;
        if (Lnk_read(b.data(), b.size(), &sc).ok)
            out.push_back(rel);
    }
    return out;
}

struct ShapeCase {
    const char* file;
    const char* linkPath;
    const char* target;
    Shape shape;
    const char* relative; // expected relative path, "(none)" when absent
};

} // namespace

TEST(LnkRetarget, EachShapeReadsBackAsTheNewTarget)
{
    LNK_REQUIRE_FIXTURES();
    const ShapeCase cases[] = {
        {"pylnk3/local_file.lnk", "C:\\Users\\me\\Desktop\\e.lnk", "C:\\Tools\\bin\\app.exe", Local, "..\\..\\..\\Tools\\bin\\app.exe"},
        {"pylnk3/local_file.lnk", "C:\\Tools\\e.lnk", "C:\\Tools\\app.exe", Local, ".\\app.exe"},
        {"pylnk3/local_file.lnk", "C:\\Users\\me\\e.lnk", "D:\\app.exe", Local, "(none)"},
        {"pylnk3/local_folder.lnk", "C:\\Users\\me\\f.lnk", "E:\\Archive\\Old", Folder, "(none)"},
        {"liblnk-e2e/WINDOWS.lnk", "C:\\w.lnk", "D:\\", Folder, "(none)"},
        {"pylnk3/mounted_folder1_file2.lnk", "C:\\m.lnk", "Y:\\Films\\a.mkv", Mapped, "(none)"},
        {"pylnk3/net_folder1_file1.lnk", "C:\\n.lnk", "\\\\nas2\\store\\Downloads\\x.txt", Unc, "(none)"},
        {"pylnk3/local_file.lnk", "C:\\l.lnk", "\\\\server\\share\\tools\\app.exe", Unc, "(none)"},
        {"pylnk3/net_folder1_file1.lnk", "C:\\n.lnk", "C:\\Local\\file1.txt", Local, "(none)"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.target);
        Retargeted r = retarget(c.file, c.linkPath, c.target, c.shape);
        ASSERT_TRUE(r.st.ok) << r.st.message;
        std::string canonical;
        ASSERT_TRUE(Lnk_canonicalTarget(c.target, &canonical).ok);
        EXPECT_EQ(Lnk_target(r.now, nullptr).path, canonical);
        EXPECT_FALSE(hasBlock(r.now, lnk::kSigTracker) || hasBlock(r.now, lnk::kSigKnownFolder) ||
                     hasBlock(r.now, lnk::kSigSpecialFolder));
        if (r.old.strings[lnk::kStrRelativePath].present) {
            EXPECT_EQ(relPath(r.now), c.relative);
        }
        // A UNC target as Windows writes it: the IDList in the VistaAndAbove block, the path in the
        // environment block, no PreferEnvironmentPath.
        bool unc = c.shape == Unc;
        EXPECT_EQ(r.now.idList.present, !unc);
        EXPECT_EQ(r.now.vistaIdList.present, unc);
        EXPECT_EQ(hasBlock(r.now, lnk::kSigVistaIdList), unc);
        EXPECT_EQ(bool(r.now.flags & lnk::kHasExpString), unc);
        EXPECT_FALSE(r.now.flags & lnk::kPreferEnvironmentPath);
        EXPECT_TRUE(r.now.linkInfo.present);
        EXPECT_EQ(r.now.linkInfo.hasNetwork, unc || c.shape == Mapped);
        EXPECT_EQ(r.now.linkInfo.hasVolume, !unc && c.shape != Mapped);
        EXPECT_EQ(r.now.attributes & 0x10, c.shape == Folder ? 0x10u : 0u);
        EXPECT_EQ(r.now.creationTime, fileFacts().target.creationTime);
    }
}

TEST(LnkRetarget, MappedDriveRecordsTheShareAndDevice)
{
    LNK_REQUIRE_FIXTURES();
    Retargeted r = retarget("pylnk3/mounted_folder1_file2.lnk", "C:\\m.lnk", "Y:\\Films\\a.mkv", Mapped);
    ASSERT_TRUE(r.st.ok) << r.st.message;
    EXPECT_EQ(r.now.linkInfo.netName.ansi, "\\\\nas\\media");
    EXPECT_EQ(r.now.linkInfo.deviceName.ansi, "Y:");
    EXPECT_EQ(r.now.linkInfo.suffix.ansi, "Films\\a.mkv");
}

TEST(LnkRetarget, UntouchedFieldsAndBlocksKeepTheirBytes)
{
    LNK_REQUIRE_FIXTURES();
    Retargeted r = retarget("pylnk3/local_extra_0xa2000001.lnk", "C:\\x.lnk", "C:\\a.txt", Local);
    if (!r.st.ok) // this one has no file-system target; use a file with strings and blocks instead
        r = retarget("liblnk-e2e/testWinXpNotepadHotKey.lnk", "C:\\x.lnk", "C:\\Tools\\np.exe", Local);
    ASSERT_TRUE(r.st.ok) << r.st.message;
    for (int i : {lnk::kStrName, lnk::kStrWorkingDir, lnk::kStrArguments, lnk::kStrIconLocation}) {
        ASSERT_EQ(r.old.strings[i].present, r.now.strings[i].present);
        EXPECT_EQ(r.old.strings[i].unicode, r.now.strings[i].unicode);
        EXPECT_EQ(r.old.strings[i].ansi, r.now.strings[i].ansi);
    }
    EXPECT_EQ(0, std::memcmp(r.before.data() + 0x38, r.after.data() + 0x38, 0x14)); // icon, show, hotkey

    // The blocks a retarget has no reason to touch (console, console code page, Darwin, icon
    // environment, shim and any it does not know) come through byte for byte and in their order,
    // in every fixture; the tracker and the known- and special-folder blocks are gone. The
    // environment, VistaAndAbove and property-store blocks are rewritten and tested on their own.
    const uint32_t rewritten[] = {0xA0000001, 0xA000000C, 0xA0000009}, dropped[] = {0xA0000003, 0xA0000005, 0xA000000B};
    auto among = [](uint32_t sig, const uint32_t (&set)[3]) { return std::find(set, set + 3, sig) != set + 3; };
    int kept = 0, gone = 0;
    for (const std::string& rel : readableFixtures()) {
        Retargeted r = retarget(rel, "C:\\x.lnk", "C:\\New\\t.txt", Local);
        if (!r.st.ok)
            continue;
        std::vector<std::vector<uint8_t>> before, after;
        for (const Lnk_Block& b : r.old.blocks) {
            gone += among(b.signature, dropped);
            if (!among(b.signature, rewritten) && !among(b.signature, dropped))
                before.emplace_back(r.before.begin() + long(b.raw.off), r.before.begin() + long(b.raw.off + b.raw.len));
        }
        for (const Lnk_Block& b : r.now.blocks) {
            EXPECT_FALSE(among(b.signature, dropped)) << rel << std::hex << ": block 0x" << b.signature;
            if (!among(b.signature, rewritten))
                after.emplace_back(r.after.begin() + long(b.raw.off), r.after.begin() + long(b.raw.off + b.raw.len));
        }
        EXPECT_EQ(before, after) << rel;
        kept += int(before.size());
    }
    EXPECT_GT(kept, 0) << "no fixture has a block to keep";
    EXPECT_GT(gone, 0) << "no fixture has a block to drop";
}

namespace {
// The property sets that describe the old target, by their published format IDs: the shell's
// parsing path and display paths, the folder's display path, the file's storage facts (name,
// size, dates, attributes), its narrow folder path, the volume and cache ids, and the link's
// own target properties (System.Link.*).
const char* const kTargetPropertySets[] = {
    "28636AA6-953D-11D2-B5D6-00C04FD918D0", "E3E0584C-B788-4A5A-BB20-7F5A44C9ACDD",
    "B725F130-47EF-101A-A5F1-02608C9EEBAC", "DABD30ED-0043-4789-A7F8-D013A4736622",
    "446D16B1-8DAD-4870-A748-402EA43D788C", "B9B4B3FC-2B51-4A42-B5D8-324146AFCF25",
    // what the shell read from the old file: summary and document summary, image, photo, audio,
    // video, media, music, DRM
    "F29F85E0-4FF9-1068-AB91-08002B27B3D9", "D5CDD502-2E9C-101B-9397-08002B2CF9AE",
    "6444048F-4C8B-11D1-8B70-080036B11A03", "14B81DA1-0135-4D31-96D9-6CBFC9671A99",
    "64440490-4C8B-11D1-8B70-080036B11A03", "64440491-4C8B-11D1-8B70-080036B11A03",
    "64440492-4C8B-11D1-8B70-080036B11A03", "56A3372E-CE9C-11D2-9F0E-006097C686F6",
    "AEAC19E4-89AE-4508-B9B7-BB867ABEE2ED",
};
// A storage's format ID in its written form (the first three groups stored little-endian).
std::string formatId(const Lnk_Storage& s)
{
    const int order[16] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11};
    std::string out;
    char hex[3];
    for (int i : order) {
        if (i < 0) {
            out += '-';
            continue;
        }
        std::snprintf(hex, sizeof hex, "%02X", s.fmtid[i]);
        out += hex;
    }
    for (int i = 12; i < 16; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", s.fmtid[i]);
        out += hex;
    }
    return out;
}
bool describesTheTarget(const Lnk_Storage& s)
{
    const std::string id = formatId(s);
    return std::find(std::begin(kTargetPropertySets), std::end(kTargetPropertySets), id) != std::end(kTargetPropertySets);
}
} // namespace

TEST(LnkRetarget, PropertyStoreLosesOnlyTheOldTargetStorages)
{
    LNK_REQUIRE_FIXTURES();
    int checked = 0, dropped = 0;
    for (const std::string& rel : readableFixtures()) {
        Retargeted r = retarget(rel, "C:\\x.lnk", "C:\\New\\t.txt", Local);
        if (!r.st.ok || !r.old.properties.present)
            continue;
        std::vector<std::vector<uint8_t>> keep;
        for (const Lnk_Storage& s : r.old.properties.storages)
            if (describesTheTarget(s))
                ++dropped;
            else
                keep.emplace_back(r.before.begin() + long(s.raw.off), r.before.begin() + long(s.raw.off + s.raw.len));
        std::vector<std::vector<uint8_t>> now;
        for (const Lnk_Storage& s : r.now.properties.storages) {
            EXPECT_FALSE(describesTheTarget(s)) << rel << ": " << formatId(s);
            now.emplace_back(r.after.begin() + long(s.raw.off), r.after.begin() + long(s.raw.off + s.raw.len));
        }
        EXPECT_EQ(keep, now) << rel;
        EXPECT_FALSE(r.now.flags & lnk::kKeepLocalIdListForUncTarget);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(dropped, 0) << "no fixture has a storage of the old target";
}

// An environment-only link keeps its form while its variable still begins the new target; moved
// to a literal path it gets the form Windows gives a path: an IDList and a LinkInfo, and neither
// ForceNoLinkInfo, PreferEnvironmentPath nor an environment block naming a literal path.
TEST(LnkRetarget, EnvironmentLinkKeepsItsVariableOnlyWhileItStillFits)
{
    LNK_REQUIRE_FIXTURES();
    MapEnv env;
    env.vars[u"windir"] = u"C:\\Windows";
    struct {
        const char* file;
        const char* target;
        const char16_t* stored; // the environment block, null where there is none
    } cases[] = {
        {"pylnk3/send_to_fax.lnk", "C:\\Windows\\system32\\WFS2.exe", u"%windir%\\system32\\WFS2.exe"},
        {"pylnk3/send_to_fax.lnk", "D:\\Fax\\WFS.exe", nullptr},
        {"pylnk3/send_to_fax.lnk", "C:\\WindowsApps\\x.exe", nullptr},
        {"ez-lnk/Win10/Notepad.lnk.test", "C:\\Launch\\marker.exe", nullptr},
    };
    for (const auto& c : cases) {
        Retargeted r = retarget(c.file, "C:\\s.lnk", c.target, Local, &env);
        ASSERT_TRUE(r.st.ok) << c.file << " " << c.target << ": " << r.st.message;
        ASSERT_TRUE(r.old.flags & lnk::kPreferEnvironmentPath) << c.file << " is no environment-only link";
        EXPECT_EQ(Lnk_target(r.now, &env).path, c.target);
        if (c.stored) {
            EXPECT_EQ(r.now.env.unicode, c.stored);
            EXPECT_FALSE(r.now.idList.present);
            EXPECT_EQ(r.now.flags & (lnk::kForceNoLinkInfo | lnk::kPreferEnvironmentPath),
                      r.old.flags & (lnk::kForceNoLinkInfo | lnk::kPreferEnvironmentPath));
        } else {
            EXPECT_TRUE(r.now.idList.present) << c.target;
            EXPECT_TRUE(r.now.linkInfo.present) << c.target;
            EXPECT_FALSE(r.now.flags & (lnk::kForceNoLinkInfo | lnk::kPreferEnvironmentPath | lnk::kHasExpString))
                << c.target;
            EXPECT_FALSE(hasBlock(r.now, lnk::kSigEnvironment)) << c.target;
            EXPECT_EQ(Lnk_target(r.now, nullptr).path, c.target) << "read without the environment";
        }
    }
}

TEST(LnkRetarget, StaleEnvironmentBlockBesideAnIdListIsDropped)
{
    LNK_REQUIRE_FIXTURES();
    int checked = 0;
    for (const std::string& rel : readableFixtures()) {
        Retargeted r = retarget(rel, "C:\\x.lnk", "C:\\New\\t.txt", Local);
        if (!r.st.ok || !r.old.env.present || !r.old.idList.present || (r.old.flags & lnk::kPreferEnvironmentPath))
            continue;
        EXPECT_FALSE(hasBlock(r.now, lnk::kSigEnvironment)) << rel;
        EXPECT_FALSE(r.now.flags & lnk::kHasExpString) << rel;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(LnkRetarget, ThereAndBackRestoresTheTargetFields)
{
    LNK_REQUIRE_FIXTURES();
    Retargeted there = retarget("pylnk3/local_file.lnk", "C:\\Users\\me\\e.lnk", "C:\\Other\\app.exe", Local);
    ASSERT_TRUE(there.st.ok);
    Lnk_RetargetRequest back;
    back.shortcutPath = "C:\\Users\\me\\e.lnk";
    back.newTarget = "C:\\Windows\\explorer.exe";
    back.facts = fileFacts();
    std::vector<uint8_t> b1, b2;
    ASSERT_TRUE(Lnk_retarget(there.after.data(), there.after.size(), back, &b1).ok);
    ASSERT_TRUE(Lnk_retarget(b1.data(), b1.size(), back, &b2).ok);
    EXPECT_EQ(b1, b2); // a second identical retarget changes nothing
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(b1.data(), b1.size(), &sc).ok);
    EXPECT_EQ(Lnk_target(sc, nullptr).path, "C:\\Windows\\explorer.exe");
    EXPECT_EQ(relPath(sc), "..\\..\\Windows\\explorer.exe");
}

TEST(LnkRetarget, RefusalsLeaveNoOutput)
{
    LNK_REQUIRE_FIXTURES();
    struct {
        const char* file;
        const char* target;
        bool exists;
    } cases[] = {
        {"pylnk3/uwp_calc.lnk", "C:\\a.exe", true},           // no file-system target
        {"pylnk3/local_file.lnk", "relative\\a.exe", true},   // not absolute
        {"pylnk3/local_file.lnk", "C:\\a\\..\\b.exe", true},  // not canonical
        {"pylnk3/local_file.lnk", "C:\\a.exe", false},        // new target missing
        {"lnkparse3/extra_data", "C:\\a.exe", true},          // unreadable
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + c.file), out;
        Lnk_RetargetRequest rq;
        rq.shortcutPath = "C:\\x.lnk";
        rq.newTarget = c.target;
        rq.facts = fileFacts();
        rq.facts.exists = c.exists;
        Lnk_Status st = Lnk_retarget(b.data(), b.size(), rq, &out);
        EXPECT_FALSE(st.ok) << c.file << " " << c.target;
        EXPECT_FALSE(st.message.empty());
        EXPECT_TRUE(out.empty());
    }
    for (const auto& [rel, desc] : manifestDescriptions()) {
        if (desc.find("HasDarwinID") == std::string::npos)
            continue;
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + rel), out;
        Lnk_RetargetRequest rq;
        rq.shortcutPath = "C:\\x.lnk";
        rq.newTarget = "C:\\a.exe";
        rq.facts = fileFacts();
        EXPECT_FALSE(Lnk_retarget(b.data(), b.size(), rq, &out).ok) << rel;
    }
}

namespace {
// Shortcuts our own writer made, so that these run where the fixtures are not.
std::vector<uint8_t> builtShortcut(const std::string& target)
{
    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\l\\x.lnk";
    rq.newTarget = target;
    rq.facts = fileFacts();
    std::vector<uint8_t> out;
    EXPECT_TRUE(Lnk_create(rq, Lnk_NewStrings{}, &out).ok) << target;
    return out;
}
// C:\ and folders of 50 letters, then a name, to exactly n bytes.
std::string pathOfLength(size_t n)
{
    std::string p = "C:\\";
    while (p.size() + 51 + 5 < n)
        p += std::string(50, 'd') + "\\";
    return p + std::string(n - p.size() - 4, 'f') + ".txt";
}
} // namespace

// A Windows path holds at most 259 bytes and its terminator: a shortcut to a longer one could
// not be opened by any program, so neither the writer nor a retarget makes one.
TEST(LnkRetarget, TargetsOfMoreThan259BytesAreRefused)
{
    const std::vector<uint8_t> image = builtShortcut("C:\\old\\a.txt");
    for (size_t n : {size_t(258), size_t(259), size_t(260), size_t(262), size_t(300)}) {
        const std::string target = pathOfLength(n);
        ASSERT_EQ(target.size(), n);
        Lnk_RetargetRequest rq;
        rq.shortcutPath = "C:\\l\\x.lnk";
        rq.newTarget = target;
        rq.facts = fileFacts();
        std::vector<uint8_t> out, made;
        const Lnk_Status st = Lnk_retarget(image.data(), image.size(), rq, &out);
        EXPECT_EQ(st.ok, n <= 259) << n << ": " << st.message;
        EXPECT_EQ(out.empty(), n > 259) << n;
        EXPECT_EQ(Lnk_create(rq, Lnk_NewStrings{}, &made).ok, n <= 259) << n;
        if (st.ok) {
            Lnk_Shortcut sc;
            ASSERT_TRUE(Lnk_read(out.data(), out.size(), &sc).ok);
            EXPECT_EQ(Lnk_target(sc, nullptr).path, target);
        }
    }
}

// A distributed-link-tracker block (its published layout: size 0x60, signature, length 0x58,
// version 0, machine name, two object-id pairs) put into a shortcut our writer made: a retarget
// must drop it, or a later Resolve could lead the link back to the old file by its object id.
TEST(LnkRetarget, TrackerBlockIsDroppedFromABuiltShortcut)
{
    std::vector<uint8_t> image = builtShortcut("C:\\old\\a.txt");
    Lnk_Shortcut old;
    ASSERT_TRUE(Lnk_read(image.data(), image.size(), &old).ok);
    ASSERT_TRUE(old.hasTerminal);
    std::vector<uint8_t> tracker(0x60, 0x11);
    const uint32_t head[] = {0x60, 0xA0000003, 0x58, 0};
    for (int i = 0; i < 16; ++i)
        tracker[size_t(i)] = uint8_t(head[i / 4] >> (8 * (i % 4)));
    std::memcpy(tracker.data() + 16, "machine\0\0\0\0\0\0\0\0", 16);
    image.insert(image.end() - 4, tracker.begin(), tracker.end()); // before the terminal block
    ASSERT_TRUE(Lnk_read(image.data(), image.size(), &old).ok);
    ASSERT_TRUE(hasBlock(old, 0xA0000003)) << "the planted block is read";

    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\l\\x.lnk";
    rq.newTarget = "D:\\new\\a.txt";
    rq.facts = fileFacts();
    std::vector<uint8_t> out;
    const Lnk_Status st = Lnk_retarget(image.data(), image.size(), rq, &out);
    ASSERT_TRUE(st.ok) << st.message;
    Lnk_Shortcut now;
    ASSERT_TRUE(Lnk_read(out.data(), out.size(), &now).ok);
    EXPECT_FALSE(hasBlock(now, 0xA0000003));
    EXPECT_EQ(Lnk_target(now, nullptr).path, "D:\\new\\a.txt");
}

TEST(LnkRetarget, SelfCheckCatchesAnInconsistentImage)
{
    LNK_REQUIRE_FIXTURES();
    std::vector<uint8_t> b = readBytes(fixtureDir() + "/liblnk-e2e/testWinXpComment.lnk");
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(b.data(), b.size(), &sc).ok);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\x.lnk";
    rq.newTarget = "C:\\Docs\\h.txt";
    rq.facts = fileFacts();
    Lnk_Image im;
    ASSERT_TRUE(Lnk_buildRetarget(sc, rq, &im).ok);
    ASSERT_TRUE(Lnk_checkRetarget(sc, Lnk_write(im), rq).ok);
    std::vector<uint8_t> oldIdList(b.begin() + long(sc.idList.raw.off), b.begin() + long(sc.idList.raw.off + sc.idList.raw.len));
    std::vector<uint8_t> oldLinkInfo(b.begin() + long(sc.linkInfo.raw.off), b.begin() + long(sc.linkInfo.raw.off + sc.linkInfo.raw.len));
    std::vector<uint8_t> tracker;
    for (const Lnk_Block& blk : sc.blocks)
        if (blk.signature == lnk::kSigTracker)
            tracker.assign(b.begin() + long(blk.raw.off), b.begin() + long(blk.raw.off + blk.raw.len));
    ASSERT_FALSE(tracker.empty());
    struct Fault {
        const char* what;
        std::function<void(Lnk_Image*)> apply;
    } faults[] = {
        {"hotkey", [](Lnk_Image* i) { i->header[0x40] ^= 1; }},
        {"description", [](Lnk_Image* i) { i->strings[lnk::kStrName].back() ^= 1; }},
        {"stale IDList", [&](Lnk_Image* i) { i->idList = oldIdList; }},
        {"stale LinkInfo", [&](Lnk_Image* i) { i->linkInfo = oldLinkInfo; }},
        {"trailing", [](Lnk_Image* i) { i->trailing.push_back(7); }},
        {"extra block", [](Lnk_Image* i) { i->blocks.push_back({12, 0, 0, 0, 5, 0, 0, 0xA0, 0, 0, 0, 0}); }},
        {"kept tracker", [&](Lnk_Image* i) { i->blocks.insert(i->blocks.begin(), tracker); }},
        {"PreferEnvironmentPath added", [](Lnk_Image* i) { i->header[lnk::kOffFlags + 3] |= 0x02; }},
        {"relative path to another file", [](Lnk_Image* i) {
             i->hasString[lnk::kStrRelativePath] = lnk::buildString(u".\\other.txt", true, &i->strings[lnk::kStrRelativePath]);
         }},
        {"LinkInfo's path misspelt", [](Lnk_Image* i) { i->linkInfo = plainLinkInfo("C:\\Docs\\g.txt"); }},
    };
    for (const Fault& f : faults) {
        Lnk_Image bad = im;
        f.apply(&bad);
        EXPECT_FALSE(Lnk_checkRetarget(sc, Lnk_write(bad), rq).ok) << f.what;
    }
}

// The names are checked each in its own encoding: a LinkInfo that holds the target in UTF-8
// bytes, or whose UTF-16 copy differs from its ANSI half, fails, even when the IDList is right.
TEST(LnkRetarget, SelfCheckReadsEachEncodingOnItsOwn)
{
    LNK_REQUIRE_FIXTURES();
    std::vector<uint8_t> b = readBytes(fixtureDir() + "/pylnk3/local_file.lnk");
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(b.data(), b.size(), &sc).ok);
    Lnk_RetargetRequest rq;
    rq.shortcutPath = "C:\\x.lnk";
    rq.newTarget = "C:\\共有\\報告書.txt";
    rq.facts = fileFacts();
    Lnk_Image im;
    ASSERT_TRUE(Lnk_buildRetarget(sc, rq, &im).ok);
    ASSERT_TRUE(Lnk_checkRetarget(sc, Lnk_write(im), rq).ok);
    Lnk_Image utf8 = im;
    utf8.linkInfo = plainLinkInfo(rq.newTarget); // the UTF-8 bytes of the target
    EXPECT_FALSE(Lnk_checkRetarget(sc, Lnk_write(utf8), rq).ok);
    Lnk_Image copy = im;
    ASSERT_EQ(readU32le(copy.linkInfo, 4), lnk::kLinkInfoHeaderUnicode);
    copy.linkInfo[readU32le(copy.linkInfo, 28) + 6] ^= 1; // a letter of the UTF-16 local path
    EXPECT_FALSE(Lnk_checkRetarget(sc, Lnk_write(copy), rq).ok);
}
