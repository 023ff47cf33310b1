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
