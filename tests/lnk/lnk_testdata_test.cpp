// The repository's own shortcuts (testdata/): each reads as the target the shell gives for it,
// from the structure the shell takes it from, with every structure its layout wrote; and each
// retargets to a new target that reads back, with what is not about the target unchanged.
// These run on every host, whatever fixtures are present.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "shell/lnk/LnkTarget.h"
#include "tests/lnk/testdata/LnkTestdata.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lnktest;

TEST(LnkTestdata, EachShapeReadsAsTheShellsTarget)
{
    for (const Testdata& t : testdata()) {
        Lnk_Shortcut sc;
        Lnk_Status st = Lnk_read(t.bytes.data(), t.bytes.size(), &sc);
        ASSERT_TRUE(st.ok) << t.name << ": " << st.message;
        EXPECT_TRUE(sc.hasTerminal) << t.name;
        EXPECT_EQ(sc.trailing.len, 0u) << t.name;
        EXPECT_TRUE(sc.notRewritable.empty()) << t.name << ": " << sc.notRewritable;
        Lnk_Target target = Lnk_target(sc, testdataEnv());
        EXPECT_EQ(target.path, t.target) << t.name << ": " << target.why;
        EXPECT_EQ(target.source, t.source) << t.name;
        EXPECT_EQ(target.usable, *t.target != 0) << t.name;
    }
}

// What the layouts wrote, field by field, as the reader decodes it.
TEST(LnkTestdata, StructuresReadAsTheirLayoutsWroteThem)
{
    Lnk_Shortcut sc;
    const Testdata& every = testdataNamed("every-string-field");
    ASSERT_TRUE(Lnk_read(every.bytes.data(), every.bytes.size(), &sc).ok);
    const char16_t* strings[] = {u"Monthly figures", u".\\report.exe", u"C:\\Tools",
                                 u"--month=12 \"C:\\Tools\\in put.csv\"", u"C:\\Tools\\report.ico"};
    for (int i = 0; i < lnk::kStrCount; ++i) {
        EXPECT_TRUE(sc.strings[i].present) << i;
        EXPECT_EQ(sc.strings[i].unicode, strings[i]) << i;
    }
    EXPECT_EQ(sc.iconIndex, 2);
    EXPECT_EQ(sc.hotKey, 0x0652);
    EXPECT_EQ(sc.linkInfo.headerSize, 0x1Cu);
    EXPECT_EQ(sc.linkInfo.label.ansi, "DATA");
    EXPECT_EQ(sc.linkInfo.driveType, 3u);
    EXPECT_FALSE(sc.linkInfo.localBase.hasUnicode);

    const Testdata& unc = testdataNamed("unc-share");
    ASSERT_TRUE(Lnk_read(unc.bytes.data(), unc.bytes.size(), &sc).ok);
    EXPECT_TRUE(sc.linkInfo.hasNetwork);
    EXPECT_FALSE(sc.linkInfo.hasVolume);
    EXPECT_EQ(sc.linkInfo.netName.ansi, "\\\\FILESERVER\\PROJECTS");
    EXPECT_FALSE(sc.linkInfo.deviceName.present);
    EXPECT_EQ(sc.linkInfo.suffix.ansi, "Plans\\roadmap 2027.pptx");

    const Testdata& mapped = testdataNamed("mapped-drive");
    ASSERT_TRUE(Lnk_read(mapped.bytes.data(), mapped.bytes.size(), &sc).ok);
    EXPECT_EQ(sc.linkInfo.deviceName.ansi, "Z:");
    EXPECT_EQ(sc.linkInfo.deviceName.unicode, u"Z:");
    EXPECT_EQ(sc.linkInfo.netName.unicode, u"\\\\nas\\m\u00E9dias");
    EXPECT_EQ(sc.linkInfo.providerType, 0x00020000u);

    const Testdata& removable = testdataNamed("linkinfo-only");
    ASSERT_TRUE(Lnk_read(removable.bytes.data(), removable.bytes.size(), &sc).ok);
    EXPECT_EQ(sc.linkInfo.label.unicode, u"ARCHIV\u00C9");
    EXPECT_EQ(sc.linkInfo.driveType, 2u);

    const Testdata& ansi = testdataNamed("ansi-only");
    ASSERT_TRUE(Lnk_read(ansi.bytes.data(), ansi.bytes.size(), &sc).ok);
    EXPECT_EQ(sc.strings[lnk::kStrName].ansi, "Read me first");
    EXPECT_EQ(sc.strings[lnk::kStrArguments].ansi, "/s");
    EXPECT_FALSE(sc.strings[lnk::kStrWorkingDir].present);

    const Testdata& env = testdataNamed("environment");
    ASSERT_TRUE(Lnk_read(env.bytes.data(), env.bytes.size(), &sc).ok);
    EXPECT_EQ(sc.env.unicode, u"%windir%\\system32\\notepad.exe");
    EXPECT_EQ(sc.iconEnv.ansi, "%windir%\\system32\\notepad.exe");

    const Testdata& store = testdataNamed("local-file-unicode");
    ASSERT_TRUE(Lnk_read(store.bytes.data(), store.bytes.size(), &sc).ok);
    ASSERT_TRUE(sc.properties.present);
    EXPECT_EQ(sc.properties.storages.size(), 2u);
    ASSERT_EQ(sc.blocks.size(), 2u);
    EXPECT_EQ(sc.blocks[1].signature, lnk::kSigTracker);
}

// Each shape with a target retargeted to another file: the result reads as the new target and
// keeps the fields and blocks a retarget has no reason to touch, byte for byte.
TEST(LnkTestdata, RetargetReadsBackAndKeepsWhatIsNotTheTarget)
{
    const uint32_t touched[] = {lnk::kSigEnvironment, lnk::kSigVistaIdList, lnk::kSigPropertyStore,
                                lnk::kSigTracker, lnk::kSigSpecialFolder, lnk::kSigKnownFolder,
                                lnk::kSigIconEnvironment};
    auto kept = [&](const Lnk_Shortcut& sc, const std::vector<uint8_t>& b) {
        std::vector<std::vector<uint8_t>> out;
        for (const Lnk_Block& k : sc.blocks)
            if (std::find(std::begin(touched), std::end(touched), k.signature) == std::end(touched))
                out.emplace_back(b.begin() + long(k.raw.off), b.begin() + long(k.raw.off + k.raw.len));
        return out;
    };
    for (const Testdata& t : testdata()) {
        if (!*t.target)
            continue;
        Lnk_RetargetRequest rq;
        rq.shortcutPath = "C:\\Users\\me\\Desktop\\x.lnk";
        rq.newTarget = "E:\\Moved\\renamed.dat";
        rq.facts = fileFacts();
        rq.env = testdataEnv();
        std::vector<uint8_t> out;
        Lnk_Status st = Lnk_retarget(t.bytes.data(), t.bytes.size(), rq, &out);
        ASSERT_TRUE(st.ok) << t.name << ": " << st.message;
        Lnk_Shortcut before, after;
        ASSERT_TRUE(Lnk_read(t.bytes.data(), t.bytes.size(), &before).ok);
        ASSERT_TRUE(Lnk_read(out.data(), out.size(), &after).ok) << t.name;
        EXPECT_EQ(Lnk_target(after, testdataEnv()).path, "E:\\Moved\\renamed.dat") << t.name;
        for (int i : {lnk::kStrName, lnk::kStrArguments}) {
            ASSERT_EQ(before.strings[i].present, after.strings[i].present) << t.name << " " << i;
            EXPECT_EQ(before.strings[i].unicode, after.strings[i].unicode) << t.name << " " << i;
            EXPECT_EQ(before.strings[i].ansi, after.strings[i].ansi) << t.name << " " << i;
        }
        EXPECT_EQ(0, std::memcmp(t.bytes.data() + 0x38, out.data() + 0x38, 0x14)) << t.name; // icon, show, hot key
        EXPECT_EQ(kept(before, t.bytes), kept(after, out)) << t.name;
    }
}
