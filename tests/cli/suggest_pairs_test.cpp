// The reasoning of suggest on its own: which found files count as a target's candidates, which
// pair each gives, and the order pairs are offered in.
#include "cli/CliSuggestPairs.h"

#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {
std::vector<CliSuggest_Pair> pairsAfter(std::vector<CliSuggest_Target> targets,
                                        const std::vector<std::tuple<const char*, uint32_t, int64_t>>& found)
{
    CliSuggestIndex index(std::move(targets));
    for (const auto& [path, size, time] : found)
        if (const std::vector<uint32_t>* targets = index.wanted(path))
            index.offer(*targets, path, size, time);
    return index.pairs(10);
}
} // namespace

// Copies that kept the recorded write time beat copies with times of their own, even where the
// later ones would explain more; a file of another size is no candidate at all.
TEST(SuggestPairs, StrongCandidatesWinAndOtherSizesDoNotCount)
{
    CodePage_select(CodePage_UTF8);
    std::vector<CliSuggest_Target> targets = {
        {"D:\\Apps\\a.exe", 100, 5000}, {"D:\\Apps\\b.exe", 200, 6000}, {"D:\\Apps\\c.exe", 300, 7000},
        {"D:\\Apps\\d.exe", 400, 8000}, {"D:\\Apps\\e.exe", 500, 9000}, {"D:\\Apps\\f.exe", 600, 0},
    };
    auto pairs = pairsAfter(targets, {
                                         {"E:\\Programs\\a.exe", 100, 5001},
                                         {"E:\\Programs\\b.exe", 200, 6000},
                                         {"E:\\Programs\\c.exe", 300, 6998},
                                         {"F:\\Copy\\A.EXE", 100, 1},
                                         {"F:\\Copy\\b.exe", 200, 1},
                                         {"F:\\Copy\\c.exe", 300, 1},
                                         {"F:\\Copy\\d.exe", 400, 1},
                                         {"F:\\Copy\\e.exe", 500, 1},
                                         {"G:\\Other\\f.exe", 601, 0},
                                     });
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].before + " > " + pairs[0].after, "D:\\Apps > E:\\Programs");
    EXPECT_EQ(pairs[0].explained, 3u);
    EXPECT_EQ(pairs[0].of, 6u);
    EXPECT_EQ(pairs[1].before + " > " + pairs[1].after, "D:\\Apps > F:\\Copy");
    EXPECT_EQ(pairs[1].explained, 2u) << "a, b and c are explained already";
}

// The pair is the two paths less their common tail of names (in any ASCII case): a drive or
// share change stays a change of roots, a folder moved into another keeps its own name.
TEST(SuggestPairs, EachCandidateGivesTheMostGeneralPairThatStillNamesWhatMoved)
{
    CodePage_select(CodePage_UTF8);
    struct Case {
        const char *target, *found, *before, *after;
    };
    const Case cases[] = {
        {"D:\\Apps\\Tool\\x.exe", "E:\\Apps\\tool\\X.exe", "D:", "E:"},
        {"\\\\OLD\\Share\\Dept\\x.doc", "\\\\NEW\\Share\\Dept\\x.doc", "\\\\OLD\\Share", "\\\\NEW\\Share"},
        {"\\\\OLD\\Share\\Dept\\x.doc", "M:\\Dept\\x.doc", "\\\\OLD\\Share", "M:"},
        {"C:\\Apps\\Tool\\x.exe", "C:\\Programs\\Apps\\Tool\\x.exe", "C:\\Apps", "C:\\Programs\\Apps"},
        {"C:\\Apps\\Tool\\x.exe", "C:\\Programs\\Tool2\\x.exe", "C:\\Apps\\Tool", "C:\\Programs\\Tool2"},
        {"C:\\Old\\x.exe", "C:\\x.exe", "C:\\Old", "C:"},
    };
    for (const Case& c : cases) {
        auto pairs = pairsAfter({{c.target, 0, 0}}, {{c.found, 7, 0}});
        ASSERT_EQ(pairs.size(), 1u) << c.target;
        EXPECT_EQ(pairs[0].before, c.before) << c.target << " -> " << c.found;
        EXPECT_EQ(pairs[0].after, c.after) << c.target << " -> " << c.found;
    }
}

// Evidence beyond a name: many shortcuts to one file that records no size (each PC's own
// calculator) found once elsewhere are one name matched once, a weak pair that comes after every
// pair with evidence; a second distinct file, or a recorded size or time that agrees, makes a pair
// more than a guess. Support counts the shortcuts and the distinct files.
TEST(SuggestPairs, ANameAloneIsWeakHoweverManyShortcutsLeanOnIt)
{
    CodePage_select(CodePage_UTF8);
    std::vector<CliSuggest_Target> calc(240, {"%windir%\\system32\\calc.exe", 0, 0});
    for (CliSuggest_Target& t : calc)
        t.path = "C:\\Windows\\system32\\calc.exe";
    calc[7].path = "c:\\WINDOWS\\System32\\CALC.EXE"; // the same file in another case
    struct Case {
        const char* what;
        std::vector<CliSuggest_Target> targets;
        std::vector<std::tuple<const char*, uint32_t, int64_t>> found;
        size_t explained, files;
        bool weak;
    };
    const Case cases[] = {
        {"one file, no size", calc, {{"E:\\Programs\\Tools\\calc.exe", 27136, 0}}, 240, 1, true},
        {"one file, its recorded size agrees",
         {{"D:\\Apps\\x.exe", 500, 0}, {"D:\\Apps\\x.exe", 500, 0}},
         {{"E:\\Programs\\x.exe", 500, 0}},
         2,
         1,
         false},
        {"one file, its recorded time agrees",
         {{"D:\\Apps\\x.exe", 0, 9000}},
         {{"E:\\Programs\\x.exe", 77, 9001}},
         1,
         1,
         false},
        {"two files, nothing recorded",
         {{"D:\\Apps\\x.exe", 0, 0}, {"D:\\Apps\\y.exe", 0, 0}, {"D:\\Apps\\y.exe", 0, 0}},
         {{"E:\\Programs\\x.exe", 1, 0}, {"E:\\Programs\\y.exe", 2, 0}},
         3,
         2,
         false},
    };
    for (const Case& c : cases) {
        auto pairs = pairsAfter(c.targets, c.found);
        ASSERT_EQ(pairs.size(), 1u) << c.what;
        EXPECT_EQ(pairs[0].explained, c.explained) << c.what;
        EXPECT_EQ(pairs[0].files, c.files) << c.what;
        EXPECT_EQ(pairs[0].weak, c.weak) << c.what;
    }

    // The weak pair explains far more shortcuts, yet the pair with evidence comes first; a backup
    // copy of one file whose time differs explains nothing the true move does not, and is not offered.
    std::vector<CliSuggest_Target> mixed = calc;
    mixed.insert(mixed.end(), {{"D:\\Apps\\a.exe", 100, 5000}, {"D:\\Apps\\b.exe", 200, 6000}});
    auto pairs = pairsAfter(mixed, {{"E:\\Tools\\calc.exe", 27136, 0},
                                    {"F:\\Backup\\a.exe", 100, 1234},
                                    {"E:\\Programs\\a.exe", 100, 5000},
                                    {"E:\\Programs\\b.exe", 200, 6001}});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].before + " > " + pairs[0].after, "D:\\Apps > E:\\Programs");
    EXPECT_FALSE(pairs[0].weak);
    EXPECT_EQ(pairs[1].before + " > " + pairs[1].after, "C:\\Windows\\system32 > E:\\Tools");
    EXPECT_TRUE(pairs[1].weak);
    EXPECT_EQ(pairs[1].explained, 240u);
}
