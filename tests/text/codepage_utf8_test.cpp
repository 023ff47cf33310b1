// UTF-8 to UTF-16 as every path on a UTF-8 host goes through it: ASCII runs of every length
// around the eight bytes taken at a time, a non-ASCII character at each place in and after such
// a run, the output's room exactly enough and one unit short, and bytes that are no UTF-8.
// The expected units are written out, not converted by another routine.
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The conversion of s with room for cap units; "-1" when it refuses.
std::u16string converted(const std::string& s, int cap)
{
    std::u16string out(size_t(cap), u'#');
    const int n = CodePage_utf8ToUtf16(s.data(), int(s.size()), out.data(), cap);
    return n < 0 ? u"-1" : out.substr(0, size_t(n));
}
} // namespace

TEST(CodePageUtf8, AsciiRunsAndCharactersAroundThem)
{
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"C:\\old\\", u"C:\\old\\"},                    // 7
        {"C:\\old\\a", u"C:\\old\\a"},                  // 8
        {"C:\\old\\ab", u"C:\\old\\ab"},                // 9
        {"C:\\old\\abcdefgh", u"C:\\old\\abcdefgh"},    // 16
        {"C:\\old\\abcdefghi", u"C:\\old\\abcdefghi"},  // 17
        {"C:\\old\\\xC3\xA9", u"C:\\old\\\u00E9"},      // after 7
        {"C:\\old\\a\xC3\xA9", u"C:\\old\\a\u00E9"},    // after 8
        {"C:\\old\\ab\xC3\xA9z", u"C:\\old\\ab\u00E9z"}, // after 9, then ASCII
        {"\xE5\x85\xB1\xE6\x9C\x89\\abcdefghij", u"\u5171\u6709\\abcdefghij"},
        {"abcdefgh\xF0\x9F\x98\x80", u"abcdefgh\U0001F600"},
        {"abcdefg\xC3", u"-1"},   // cut short
        {"abcdefgh\x80x", u"-1"}, // a trail byte alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted(c.in, 64), c.out) << c.in;
        if (c.out == u"-1" || c.out.empty())
            continue;
        EXPECT_EQ(converted(c.in, int(c.out.size())), c.out) << c.in << ": room for exactly its units";
        EXPECT_EQ(converted(c.in, int(c.out.size()) - 1), u"-1") << c.in << ": one unit short";
    }
}
