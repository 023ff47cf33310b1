// CP932: names whose second byte is 0x5C ("ソ" is 0x83 0x5C, "表" 0x95 0x5C) must never split
// at that byte, in the new target, in the relative path or when read back; a code-page string
// field (IsUnicode clear) gets its relative path in CP932 bytes; a name CP932 cannot hold is
// refused rather than substituted. Each runs over the shared fixtures and, in a test of its own
// that needs no fixtures, over the same shapes from the repository's testdata.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"
#include "tests/lnk/testdata/LnkTestdata.h"

#include <gtest/gtest.h>

using namespace lnktest;

namespace {

std::string cp(const char* utf8)
{
    char buf[512];
    EXPECT_GT(CodePage_fromUtf8(utf8, buf, sizeof buf), 0) << utf8;
    return buf;
}

std::vector<uint8_t> retargeted(const std::vector<uint8_t>& b, const std::string& link, const std::string& target,
                                Lnk_Status* st)
{
    std::vector<uint8_t> out;
    Lnk_RetargetRequest rq;
    rq.shortcutPath = link;
    rq.newTarget = target;
    rq.facts = fileFacts();
    *st = Lnk_retarget(b.data(), b.size(), rq, &out);
    return out;
}

std::vector<uint8_t> fixture(const char* file) { return readBytes(fixtureDir() + "/" + file); }

struct TrailCase {
    std::string name;
    std::vector<uint8_t> bytes;
    const char* link;
    const char* rel;
};

// Under CP932: the new target's 0x5C trail bytes survive in every name of the result.
void expectTrailBytesRoundTrip(const std::vector<TrailCase>& cases)
{
    Cp932Scope scope;
    std::string target = cp("C:\\ソフト\\表示.txt");
    ASSERT_NE(target.find("\x83\x5C"), std::string::npos);
    for (const TrailCase& c : cases) {
        Lnk_Status st;
        std::vector<uint8_t> out = retargeted(c.bytes, cp(c.link), target, &st);
        ASSERT_TRUE(st.ok) << c.name << ": " << st.message;
        Lnk_Shortcut sc;
        ASSERT_TRUE(Lnk_read(out.data(), out.size(), &sc).ok);
        EXPECT_EQ(Lnk_target(sc, nullptr).path, target) << c.name;
        const Lnk_StringField& rel = sc.strings[lnk::kStrRelativePath];
        ASSERT_TRUE(rel.present) << c.name;
        if (sc.flags & lnk::kIsUnicode) {
            EXPECT_EQ(u8(rel.unicode), c.rel);
        } else {
            EXPECT_EQ(rel.ansi, cp(c.rel)); // CP932 bytes in the file
        }
        EXPECT_EQ(sc.linkInfo.localBase.ansi, target);
    }
}

// Written under UTF-8 (the name fits), read under CP932 (it does not).
void expectNotUsableUnderCp932(const std::vector<uint8_t>& b)
{
    Cp932Scope scope;
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(b.data(), b.size(), &sc).ok);
    Lnk_Target t = Lnk_target(sc, nullptr);
    EXPECT_FALSE(t.usable);
    EXPECT_TRUE(t.path.empty());
    Lnk_Status st;
    EXPECT_TRUE(retargeted(b, "C:\\x.lnk", "C:\\a.txt", &st).empty());
    EXPECT_FALSE(st.ok);
}

} // namespace

TEST(LnkCp932, TrailByte5CNamesRoundTrip)
{
    LNK_REQUIRE_FIXTURES();
    expectTrailBytesRoundTrip({
        {"pylnk3/local_file.lnk", fixture("pylnk3/local_file.lnk"), "C:\\ソフト\\リンク.lnk", ".\\表示.txt"},
        {"non_unicode_strings.lnk", fixture("lnk_parser-rs/other/non_unicode_strings.lnk"), "C:\\ソフト\\予定\\リンク.lnk",
         "..\\表示.txt"},
    });
}

TEST(LnkCp932Testdata, TrailByte5CNamesRoundTrip)
{
    expectTrailBytesRoundTrip({
        {"local-file-unicode", testdataNamed("local-file-unicode").bytes, "C:\\ソフト\\リンク.lnk", ".\\表示.txt"},
        {"ansi-only", testdataNamed("ansi-only").bytes, "C:\\ソフト\\予定\\リンク.lnk", "..\\表示.txt"},
    });
}

TEST(LnkCp932, TargetsCp932CannotHoldAreNotUsable)
{
    LNK_REQUIRE_FIXTURES();
    expectNotUsableUnderCp932(fixture("pylnk3/local_emoji.lnk"));
}

TEST(LnkCp932Testdata, TargetsCp932CannotHoldAreNotUsable)
{
    expectNotUsableUnderCp932(testdataNamed("idlist-only").bytes); // U+2654 has no CP932 form
}
