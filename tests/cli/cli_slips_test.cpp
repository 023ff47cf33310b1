// The slips new users make, each as a script sees it: what pathmend-cli says and its exit status.
// Usage slips are one line naming the fix and exit 2 before anything is read; a --before text
// that begins no target changes nothing (exit 0, "0 changed", as ever) and names the near forms
// that would have matched, with their counts, as does one that begins fewer targets than a near
// form of it would.
#include "tests/cli/CliRun.h"

namespace {
struct SlipsTest : CliTest {
    void SetUp() override
    {
        for (const char* f : {"Apps/Putty/putty.exe", "Apps/Putty/pageant.exe", "Programs/Putty/putty.exe",
                              "Programs/Putty/pageant.exe", "Übung/x.txt"})
            drive.file(f);
        link("links/putty.lnk", "C:\\Apps\\Putty\\putty.exe");
        link("links/pageant.lnk", "C:\\Apps\\Putty\\pageant.exe");
        link("links/folder.lnk", "C:\\Apps");
        link("links/x.lnk", "C:\\Übung\\x.txt");
    }
};

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

int lineCount(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }
} // namespace

TEST_F(SlipsTest, UsageSlipsAreOneLineWithTheFixAndExitTwoBeforeAnythingIsRead)
{
    const auto before = snapshot();
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {{"fix", "--befor", "C:\\Apps", "--after", "C:\\Programs", "C:\\links"},
         "unknown option --befor (did you mean --before?)"},
        {{"fix", "-before", "C:\\Apps", "--after", "C:\\Programs", "C:\\links"},
         "unknown option -before (did you mean --before?)"},
        {{"lsit", "C:\\links"}, "unknown command lsit (did you mean list?)"},
        {{"list", "--frobnicate-all", "C:\\links"}, "unknown option --frobnicate-all;"},
        {{"fix", "--before", "C:\\Apps", "--before", "C:\\Old", "--after", "C:\\Programs", "C:\\links"},
         "--before is given twice; give it once"},
        {{"list", "-s", "--subfolders", "C:\\links"}, "--subfolders is given twice"},
        {{"fix", "--before", "C:\\Apps", "--after", "C:\\Programs\\", "C:\\links"},
         "--after 'C:\\Programs\\' ends with a separator and --before 'C:\\Apps' does not: give --before "
         "'C:\\Apps\\', or --after 'C:\\Programs'"},
        {{"fix", "--before", "C:\\Apps\\", "--after", "C:\\Programs", "C:\\links"},
         "--before 'C:\\Apps\\' ends with a separator and --after 'C:\\Programs' does not: give --after "
         "'C:\\Programs\\', or --before 'C:\\Apps'"},
        {{"fix", "--before", "C:/Apps/", "--after", "C:\\Programs", "C:\\links"}, "ends with a separator"},
        {{"check", "--weak", "C:\\links"}, "--weak belongs to suggest"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args, scratch);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        EXPECT_TRUE(has(r.err, "see pathmend-cli --help\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Without a guess near enough, none is made.
    EXPECT_FALSE(has(run({"list", "--frobnicate-all", "C:\\links"}, scratch).err, "did you mean"));
    EXPECT_EQ(snapshot(), before);
    CliRun version = run({"--version"}, scratch);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pathmend-cli 1.", 0), 0u) << version.out;
}

// Each slip in a --before that matches nothing: the run changes nothing, exits 0 as documented,
// and names the form that would have matched with its count. A --before that matches gets no hint.
TEST_F(SlipsTest, ABeforeThatBeginsNoTargetNamesItsNearFormsWithTheirCounts)
{
    const auto before = snapshot();
    struct Case {
        const char *before, *after, *hint;
    };
    const Case cases[] = {
        {"C:/Apps/Putty", "C:/Programs/Putty", "'C:\\Apps\\Putty' (backslashes for slashes) begins 2"},
        {"Ｃ:\\Apps", "C:\\Programs", "'C:\\Apps' (half-width for full-width characters) begins 3"},
        {"C:￥Apps￥Putty", "C:\\Programs\\Putty", "'C:\\Apps\\Putty' (half-width for full-width characters) begins 2"},
        {"C:＼Apps", "C:\\Programs", "'C:\\Apps' (half-width for full-width characters) begins 3"},
        {"Ｃ：/Apps/Putty", "C:\\Programs\\Putty", "'C:\\Apps\\Putty' (every one of those slips mended) begins 2"},
        {"C:\\übung", "C:\\Programs", "'C:\\Übung' (the case of its letters as the targets spell them) begins 1"},
    };
    for (const Case& c : cases) {
        CliRun r = run({"fix", "--before", c.before, "--after", c.after, "C:\\links"}, scratch);
        EXPECT_EQ(r.status, 0) << c.before << "\n" << r.err;
        EXPECT_TRUE(has(r.out, "0 changed, 0 missing, 0 unopenable\n")) << r.out;
        EXPECT_TRUE(has(r.err, "begins none of the 4 targets; " + std::string(c.hint) + "\n")) << c.before << "\n"
                                                                                               << r.err;
    }
    EXPECT_EQ(snapshot(), before);
    // A trailing separator on a text that names a target itself: both texts carry it, so the
    // usage is right, but the shortcut to C:\Apps is not begun by C:\Apps\.
    CliRun folder = run({"fix", "--dry-run", "--whole-names", "--before", "C:\\Apps\\Putty\\putty.exe\\", "--after",
                         "C:\\Programs\\Putty\\putty.exe\\", "C:\\links"},
                        scratch);
    EXPECT_TRUE(has(folder.err, "'C:\\Apps\\Putty\\putty.exe' (without the trailing separator) begins 1"))
        << folder.err;
    CliRun fine = run(
        {"fix", "--dry-run", "--before", "C:\\Apps\\Putty", "--after", "C:\\Programs\\Putty", "C:\\links"}, scratch);
    EXPECT_EQ(fine.status, 0);
    EXPECT_TRUE(has(fine.out, "2 would change")) << fine.out;
    EXPECT_EQ(fine.err, "");
}

TEST_F(SlipsTest, ABeforeThatBeginsFewerTargetsThanANearFormNamesItWithBothCounts)
{
    drive.file("übung/y.txt");
    link("links/y.lnk", "C:\\übung\\y.txt"); // one target spelt as typed, one (x.lnk) as Windows shows it
    CliRun some = run({"fix", "--dry-run", "--before", "C:\\übung", "--after", "C:\\Programs", "C:\\links"}, scratch);
    EXPECT_TRUE(has(some.err, "pathmend-cli: --before 'C:\\übung' begins 1 of the 5 targets; 'C:\\Übung' (the case of "
                              "its letters as the targets spell them) begins 2\n"))
        << some.err;
    EXPECT_TRUE(has(some.out, "0 would change, 1 missing, 0 unopenable")) << some.out;
    EXPECT_EQ(some.status, 1); // the missing target's status, as without the hint
    // No hint where the text begins as many as any near form: the spelling Windows shows.
    CliRun all = run({"fix", "--dry-run", "--before", "C:\\Apps", "--after", "C:\\Programs", "C:\\links"}, scratch);
    EXPECT_EQ(all.err, "") << all.err;
}
