// CP932: names whose second byte is 0x5C ("ソ" is 0x83 0x5C, "表" 0x95 0x5C) must never split
// at that byte, in the new target, in the relative path or when read back; a code-page string
// field (IsUnicode clear) gets its relative path in CP932 bytes; a name CP932 cannot hold is
// refused rather than substituted.
#include "LnkTestSupport.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"

#include <gtest/gtest.h>

using namespace lnktest;

namespace {

std::string cp(const char* utf8)
{
    char buf[512];
    EXPECT_GT(CodePage_fromUtf8(utf8, buf, sizeof buf), 0) << utf8;
    return buf;
}

std::vector<uint8_t> retargeted(const char* file, const std::string& link, const std::string& target, Lnk_Status* st)
{
    std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + file), out;
    Lnk_RetargetRequest rq;
    rq.shortcutPath = link;
    rq.newTarget = target;
    rq.facts = fileFacts();
    *st = Lnk_retarget(b.data(), b.size(), rq, &out);
    return out;
}

} // namespace

TEST(LnkCp932, TrailByte5CNamesRoundTrip)
{
    LNK_REQUIRE_FIXTURES();
    Cp932Scope scope;
    std::string target = cp("C:\\ソフト\\表示.txt");
    ASSERT_NE(target.find("\x83\x5C"), std::string::npos);
    struct {
        const char* file;
        const char* link;
        const char* rel;
    } cases[] = {
        {"pylnk3/local_file.lnk", "C:\\ソフト\\リンク.lnk", ".\\表示.txt"},
        {"lnk_parser-rs/other/non_unicode_strings.lnk", "C:\\ソフト\\予定\\リンク.lnk", "..\\表示.txt"},
    };
    for (const auto& c : cases) {
        Lnk_Status st;
        std::vector<uint8_t> out = retargeted(c.file, cp(c.link), target, &st);
        ASSERT_TRUE(st.ok) << c.file << ": " << st.message;
        Lnk_Shortcut sc;
        ASSERT_TRUE(Lnk_read(out.data(), out.size(), &sc).ok);
        EXPECT_EQ(Lnk_target(sc, nullptr).path, target) << c.file;
        const Lnk_StringField& rel = sc.strings[lnk::kStrRelativePath];
        ASSERT_TRUE(rel.present) << c.file;
        if (sc.flags & lnk::kIsUnicode) {
            EXPECT_EQ(u8(rel.unicode), c.rel);
        } else {
            EXPECT_EQ(rel.ansi, cp(c.rel)); // CP932 bytes in the file
        }
        EXPECT_EQ(sc.linkInfo.localBase.ansi, target);
    }
}

TEST(LnkCp932, TargetsCp932CannotHoldAreNotUsable)
{
    LNK_REQUIRE_FIXTURES();
    Cp932Scope scope;
    // Written under UTF-8 (the emoji fits), read under CP932 (it does not).
    CodePage_select(CodePage_UTF8);
    std::vector<uint8_t> b = readBytes(fixtureDir() + "/pylnk3/local_emoji.lnk");
    CodePage_select(CodePage_CP932);
    Lnk_Shortcut sc;
    ASSERT_TRUE(Lnk_read(b.data(), b.size(), &sc).ok);
    Lnk_Target t = Lnk_target(sc, nullptr);
    EXPECT_FALSE(t.usable);
    EXPECT_TRUE(t.path.empty());
    Lnk_Status st;
    EXPECT_TRUE(retargeted("pylnk3/local_emoji.lnk", "C:\\x.lnk", "C:\\a.txt", &st).empty());
    EXPECT_FALSE(st.ok);
}
