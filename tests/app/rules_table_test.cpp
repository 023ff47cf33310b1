// The rules file and its pair set: which pair a target takes when befores overlap (the longest,
// whatever the file's order; a pair's whole-names option passes a longer name on to a shorter
// pair), the lines a file may hold (comments, blanks, a byte-order mark, CRLF), and each bad line
// refused with its number and its fault, the file then refused whole.
#include "app/PathmendRulesFile.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The pairs of a file that must parse.
CPathmendRules parsed(const std::string& text, bool allWholeNames = false)
{
    CPathmendRules rules;
    std::vector<PathmendRules_Problem> problems;
    EXPECT_TRUE(PathmendRules_parse(text, allWholeNames, &rules, &problems)) << text;
    for (const PathmendRules_Problem& p : problems)
        ADD_FAILURE() << "line " << p.line << " fault " << p.fault;
    return rules;
}

// The line of the pair the target takes, 0 for none.
int lineFor(const CPathmendRules& rules, const char* target)
{
    const int i = rules.match(target);
    return i < 0 ? 0 : rules.pairs()[size_t(i)].line;
}

TEST(RulesTable, TheLongestBeforeWinsWhateverTheOrderAndWholeNamesPassALongerNameOn)
{
    // Line numbers: 2 C:\Old\Tools, 3 C:\old, 5 C:\OLD\Tools\Bin (whole names), 6 \\SRV\Share.
    const CPathmendRules rules = parsed("# migration\n"
                                        "C:\\Old\\Tools\tD:\\Tools\n"
                                        "C:\\old\tD:\\new\n"
                                        "\n"
                                        "C:\\OLD\\Tools\\Bin\tE:\\Bin\twhole-names\n"
                                        "\\\\SRV\\Share\t\\\\NEW\\Share\n");
    struct Case {
        const char* target;
        int line;
    };
    const Case cases[] = {
        {"C:\\old\\Tools\\Bin\\a.exe", 5},  // three befores begin it: the longest
        {"c:\\OLD\\TOOLS\\BIN", 5},         // ASCII case, and the name ends with the text
        {"C:\\Old\\Tools\\Binaries\\x", 2}, // Bin is no whole name here: the next longest
        {"C:\\Old\\Tools2\\x", 2},          // no whole-names on line 2: a longer name matches
        {"C:\\older\\x", 3},
        {"\\\\srv\\share\\doc.txt", 6},
        {"C:\\ol", 0}, // shorter than every before
        {"D:\\old\\x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineFor(rules, c.target), c.line) << c.target;
    // The file's order does not matter: the same pairs upside down choose the same.
    const CPathmendRules reversed = parsed("\\\\SRV\\Share\t\\\\NEW\\Share\n"
                                           "C:\\OLD\\Tools\\Bin\tE:\\Bin\twhole-names\n"
                                           "C:\\old\tD:\\new\n"
                                           "C:\\Old\\Tools\tD:\\Tools\n");
    for (const Case& c : cases) {
        const int i = reversed.match(c.target), j = rules.match(c.target);
        EXPECT_EQ(i < 0 ? "" : reversed.pairs()[size_t(i)].before, j < 0 ? "" : rules.pairs()[size_t(j)].before)
            << c.target;
    }
}

TEST(RulesTable, DoubleByteCharactersMatchOnlyThemselvesInTheLookup)
{
    CodePage_select(CodePage_CP932);
    CPathmendRules rules;
    // ア is 83 41 (trail 'A'), ヂ 83 61 (trail 'a'), 表 95 5C (trail '\').
    ASSERT_TRUE(rules.add({"C:\\\x83\x41", "D:\\a", false, 1}));
    ASSERT_TRUE(rules.add({"C:\\\x95\x5C", "D:\\b", true, 2}));
    ASSERT_TRUE(rules.add({"C:\\", "E:\\", false, 3}));
    EXPECT_EQ(lineFor(rules, "c:\\\x83\x41\\x.txt"), 1);
    EXPECT_EQ(lineFor(rules, "C:\\\x83\x61\\x.txt"), 3);  // ヂ is not ア, however ASCII case folds
    EXPECT_EQ(lineFor(rules, "C:\\\x95\x5C\\x.txt"), 2);  // 表's trail byte is no separator in the before
    EXPECT_EQ(lineFor(rules, "C:\\\x95\x5C\x83\x41"), 3); // whole names: 表ア is another name
    CodePage_select(CodePage_UTF8);
}

TEST(RulesTable, AByteOrderMarkAndCrlfLineEndsReadAsThePlainFile)
{
    const std::string plain = "# comment\nC:\\a\tD:\\a\n  \t \nC:\\b \tD:\\b \twhole-names\n\xC3\xA9t\xC3\xA9\tC:\\x";
    std::string crlf;
    for (char c : plain)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {plain, "\xEF\xBB\xBF" + plain, "\xEF\xBB\xBF" + crlf + "\r\n"}) {
        const CPathmendRules rules = parsed(text);
        ASSERT_EQ(rules.size(), 3u) << text;
        EXPECT_EQ(rules.pairs()[0].before, "C:\\a");
        EXPECT_EQ(rules.pairs()[0].line, 2);
        EXPECT_FALSE(rules.pairs()[0].wholeNames);
        // Spaces are the pair's own: a prefix may end inside a name.
        EXPECT_EQ(rules.pairs()[1].before, "C:\\b ");
        EXPECT_EQ(rules.pairs()[1].after, "D:\\b ");
        EXPECT_TRUE(rules.pairs()[1].wholeNames);
        EXPECT_EQ(rules.pairs()[2].before, "\xC3\xA9t\xC3\xA9");
        EXPECT_EQ(rules.pairs()[2].after, "C:\\x");
    }
    // --whole-names makes every pair whole-names.
    EXPECT_TRUE(parsed(plain, true).pairs()[0].wholeNames);
}

TEST(RulesTable, EveryBadLineIsRefusedWithItsNumberAndTheFileWithIt)
{
    struct Case {
        const char* text;
        int line;
        PathmendRules_Fault fault;
        Pathmend_PairProblem pair;
        int firstLine;
    };
    const Case cases[] = {
        {"C:\\a\tD:\\a\nC:\\b D:\\b\n", 2, PathmendRules_NoTab, Pathmend_PairOk, 0},
        {"\tD:\\a\n", 1, PathmendRules_EmptyField, Pathmend_PairOk, 0},
        {"# x\r\nC:\\a\t\r\n", 2, PathmendRules_EmptyField, Pathmend_PairOk, 0},
        {"C:\\a\tD:\\a\twhole\n", 1, PathmendRules_BadOption, Pathmend_PairOk, 0},
        {"C:\\a\tD:\\a\twhole-names\textra\n", 1, PathmendRules_BadOption, Pathmend_PairOk, 0},
        {"C:\\a\tD:\\a\t\n", 1, PathmendRules_BadOption, Pathmend_PairOk, 0},
        {"C:\\a\tD:\\a\n\nC:\\\xFF\tD:\\b\n", 3, PathmendRules_NotUtf8, Pathmend_PairOk, 0},
        {"C:\\\xC0\xAF\tD:\\b\n", 1, PathmendRules_NotUtf8, Pathmend_PairOk, 0}, // an overlong '/'
        {"C:\\a\tC:\\a\n", 1, PathmendRules_Refused, Pathmend_PairSame, 0},
        {"C:\\a\\\tD:\\a\n", 1, PathmendRules_Refused, Pathmend_PairSeparators, 0},
        {"C:\\a\tD:\\a/\n", 1, PathmendRules_Refused, Pathmend_PairSeparators, 0},
        {"C:\\a\tD:\\a\n# c\nc:\\A\tE:\\a\n", 3, PathmendRules_Twice, Pathmend_PairOk, 1},
        {"C:\\a\tD:\\a\twhole-names\nC:\\a\tE:\\a\n", 2, PathmendRules_Twice, Pathmend_PairOk, 1},
        {"# nothing but comments\n\n", 0, PathmendRules_NoPairs, Pathmend_PairOk, 0},
        {"", 0, PathmendRules_NoPairs, Pathmend_PairOk, 0},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        CPathmendRules rules;
        std::vector<PathmendRules_Problem> problems;
        EXPECT_FALSE(PathmendRules_parse(text, false, &rules, &problems)) << c.text;
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].line, c.line) << c.text;
        EXPECT_EQ(problems[0].fault, c.fault) << c.text;
        EXPECT_EQ(problems[0].pairProblem, c.pair) << c.text;
        EXPECT_EQ(problems[0].firstLine, c.firstLine) << c.text;
    }
    // A NUL inside a line (valid UTF-8, and no path can hold it).
    const char nul[] = "C:\\a\tD:\\a\nC:\\b\0x\tD:\\b\n";
    const std::string withNul(nul, sizeof nul - 1);
    CPathmendRules rules;
    std::vector<PathmendRules_Problem> problems;
    EXPECT_FALSE(PathmendRules_parse(withNul, false, &rules, &problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[0].fault, PathmendRules_NotUtf8);
    // A before of 260 bytes could begin no target.
    problems.clear();
    CPathmendRules longOne;
    EXPECT_FALSE(PathmendRules_parse("C:\\" + std::string(257, 'a') + "\tD:\\a\n", false, &longOne, &problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pairProblem, Pathmend_PairTooLong);
    // Every bad line is named, not only the first.
    problems.clear();
    CPathmendRules fresh;
    EXPECT_FALSE(PathmendRules_parse("x\nC:\\a\tD:\\a\ny\n\tz\n", false, &fresh, &problems));
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_EQ(problems[1].line, 3);
    EXPECT_EQ(problems[2].line, 4);
}

TEST(RulesTable, AWrittenLineReadsBackAsItsPair)
{
    const Pathmend_Pair pairs[] = {{"\\\\OLD\\Caf\xC3\xA9 ", "M:\\Caf\xC3\xA9 ", true, 0},
                                   {"C:\\a", "D:\\b", false, 0}};
    std::string file;
    for (const Pathmend_Pair& p : pairs) {
        std::string line;
        ASSERT_TRUE(PathmendRules_line(p, &line));
        file += "# support\n" + line + "\n";
    }
    const CPathmendRules rules = parsed(file);
    ASSERT_EQ(rules.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rules.pairs()[i].before, pairs[i].before);
        EXPECT_EQ(rules.pairs()[i].after, pairs[i].after);
        EXPECT_EQ(rules.pairs()[i].wholeNames, pairs[i].wholeNames);
    }
    // A text no line can carry is refused, not written as two lines or three columns.
    std::string line;
    EXPECT_FALSE(PathmendRules_line({"C:\\a\tb", "D:\\b", false, 0}, &line));
    EXPECT_FALSE(PathmendRules_line({"C:\\a", "D:\\b\nC:\\x", false, 0}, &line));
}
} // namespace
