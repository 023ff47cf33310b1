// pathmend-cli with a rules file, run as a script runs it: a migration of several overlapping
// pairs in one fix (each shortcut to the longest before, a pair's own whole-names), one batch
// that one undo takes back byte for byte; a bad file refused with its lines before anything is
// touched; check --rules telling what each pair would fix; and suggest --write-rules writing a
// table that fix --rules then applies.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct RulesTest : CliTest {
    fs::path rules(const std::string& text, const std::string& name = "rules.tsv")
    {
        const fs::path p = scratch / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A server's tree C:\srv\Public (its Tools folder apart) moved: Public to C:\new\Public,
    // Tools to C:\new\Tools, and C:\home\ to C:\users\. One target moved nowhere, one stays.
    void migration()
    {
        for (const char* f :
             {"srv/Public/Tools/tool.exe", "srv/Public/doc.txt", "srv/Public/Tools2/x.exe", "srv/Public/gone.txt",
              "home/me/notes.txt", "other/keep.txt", "new/Tools/tool.exe", "new/Public/doc.txt",
              "new/Public/Tools2/x.exe", "new/Public/Tools/tool.exe", "users/me/notes.txt"})
            drive.file(f);
        link("links/a.lnk", "C:\\srv\\Public\\Tools\\tool.exe");
        link("links/sub/b.lnk", "C:\\srv\\Public\\doc.txt");
        link("links/c.lnk", "C:\\srv\\Public\\Tools2\\x.exe");
        link("links/sub/d.lnk", "C:\\home\\me\\notes.txt");
        link("links/e.lnk", "C:\\srv\\Public\\gone.txt");
        link("links/f.lnk", "C:\\other\\keep.txt");
    }
    // In the file's CRLF and with its byte-order mark, as a Windows editor saves it.
    static constexpr const char* kMigration = "\xEF\xBB\xBF# the old server's shares\r\n"
                                              "C:\\srv\\Public\tC:\\new\\Public\r\n"
                                              "C:\\srv\\Public\\Tools\tC:\\new\\Tools\twhole-names\r\n"
                                              "\r\n"
                                              "c:\\HOME\\\tC:\\users\\\r\n";
};

TEST_F(RulesTest, OneFixAppliesEveryPairByTheLongestBeforeAndOneUndoTakesItAllBack)
{
    migration();
    const fs::path file = rules(kMigration);
    const auto before = snapshot();
    CliRun r = run({"fix", "-s", "--rules", file.string(), "C:\\links"}, scratch);
    EXPECT_EQ(r.status, 1) << "one new target is missing\n" << r.out << r.err;
    // Tools2 is no whole name of line 3's before: it goes by line 2.
    EXPECT_TRUE(has(r.out, "changed: a.lnk: C:\\srv\\Public\\Tools\\tool.exe → C:\\new\\Tools\\tool.exe\n")) << r.out;
    EXPECT_TRUE(has(r.out, "changed: sub\\b.lnk: C:\\srv\\Public\\doc.txt → C:\\new\\Public\\doc.txt\n")) << r.out;
    EXPECT_TRUE(has(r.out, "changed: c.lnk: C:\\srv\\Public\\Tools2\\x.exe → C:\\new\\Public\\Tools2\\x.exe\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "changed: sub\\d.lnk: C:\\home\\me\\notes.txt → C:\\users\\me\\notes.txt\n")) << r.out;
    EXPECT_TRUE(has(r.out, "missing: e.lnk: C:\\srv\\Public\\gone.txt → C:\\new\\Public\\gone.txt\n")) << r.out;
    EXPECT_FALSE(has(r.out, "f.lnk")) << r.out;
    EXPECT_TRUE(has(r.out, "line 2 (C:\\srv\\Public → C:\\new\\Public): 2 changed, 1 missing, 0 unopenable\n"
                           "line 3 (C:\\srv\\Public\\Tools → C:\\new\\Tools): 1 changed, 0 missing, 0 unopenable\n"
                           "line 5 (c:\\HOME\\ → C:\\users\\): 1 changed, 0 missing, 0 unopenable\n"
                           "4 changed, 1 missing, 0 unopenable\n"))
        << r.out;
    CliRun listed = run({"list", "-s", "C:\\links"}, scratch);
    EXPECT_TRUE(has(listed.out, "a.lnk → C:\\new\\Tools\\tool.exe\n")) << listed.out;
    EXPECT_TRUE(has(listed.out, "f.lnk → C:\\other\\keep.txt\n")) << listed.out;

    // One batch in the journal, naming the file; its undo gives every shortcut back as it was.
    CliRun journal = run({"journal"}, scratch);
    std::istringstream lines(journal.out);
    std::string first, second;
    std::getline(lines, first);
    EXPECT_FALSE(std::getline(lines, second)) << journal.out;
    EXPECT_TRUE(has(first, "rules " + file.string() + " → 3 pairs")) << first;
    CliRun undo = run({"undo"}, scratch);
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_EQ(snapshot(), before);
}

// The working folder moves by the pair the target took, with that pair's whole-names: the
// folder Tools2 beside Tools is no whole name of line 3's before, so it stays where it is,
// though C:\new\Tools2 is there.
TEST_F(RulesTest, TheJsonLinesNameEachShortcutsPairAndEachPairsCounts)
{
    migration();
    drive.file("new/Tools2/y.txt");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PosixNewShortcut_image("C:\\links\\w.lnk", "C:\\srv\\Public\\Tools\\tool.exe",
                                       Lnk_NewStrings{u"", u"C:\\srv\\Public\\Tools2", u"", u""}, &bytes)
                    .ok);
    std::ofstream(drive.c / "links/w.lnk", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CliRun r = run({"fix", "-s", "--dry-run", "--json", "--also", "working-dir", "--rules", rules(kMigration).string(),
                    "C:\\links"},
                   scratch);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.out, "\"new\":\"C:\\\\new\\\\Tools\\\\tool.exe\",\"rule\":3}")) << r.out;
    EXPECT_FALSE(has(r.out, "working_dir")) << r.out;
    EXPECT_TRUE(has(r.out, "{\"rule\":2,\"before\":\"C:\\\\srv\\\\Public\",\"after\":\"C:\\\\new\\\\Public\","
                           "\"would_change\":2,\"missing\":1,\"unopenable\":0}\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "{\"would_change\":5,\"missing\":1,\"unopenable\":0,\"dry_run\":true}\n")) << r.out;
}

// Refused whole, every bad line named with its number, before the folder is looked at: no
// shortcut changes and the journal gets no batch.
TEST_F(RulesTest, ABadFileIsRefusedWithItsLineNumbersAndNothingIsDone)
{
    migration();
    const auto before = snapshot();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said;
    };
    const fs::path bad = rules("C:\\srv\\Public\tC:\\new\\Public\n"
                               "C:\\home C:\\users\n"
                               "# fine\n"
                               "c:\\srv\\PUBLIC\tC:\\elsewhere\n"
                               "C:\\srv\\x\\\tC:\\new\\x\n"
                               "C:\\y\tC:\\y\n",
                               "bad.tsv");
    const std::string b = bad.string();
    const Case cases[] = {
        {{"fix", "--rules", b, "C:\\links"},
         {b + ":2: no tab between before and after\n",
          b + ":4: before 'c:\\srv\\PUBLIC' is given twice (first on line 1;",
          b + ":5: before 'C:\\srv\\x\\' ends with a separator and after 'C:\\new\\x' does not: write after as "
              "'C:\\new\\x\\', or before as 'C:\\srv\\x'\n",
          b + ":6: before and after are the same\n", "the rules file " + b + " was refused; nothing was done\n"}},
        {{"check", "--rules", b, "C:\\links"}, {b + ":2: no tab"}},
        {{"fix", "--rules", (scratch / "none.tsv").string(), "C:\\links"}, {"cannot read the rules file "}},
        {{"fix", "--rules", scratch.string(), "C:\\links"}, {"cannot read the rules file " + scratch.string() + ": "}},
        {{"fix", "--rules",
          rules("\xFF\xFE"
                "C\0:",
                "utf16.tsv")
              .string(),
          "C:\\links"},
         {"utf16.tsv:1: not UTF-8"}},
        {{"fix", "--rules", b, "--before", "C:\\a", "--after", "C:\\b", "C:\\links"},
         {"--rules and --before/--after do not go together"}},
        {{"undo", "--rules", b}, {"--rules belongs to fix and check"}},
        {{"check", "--whole-names", "C:\\links"}, {"--whole-names belong to fix"}},
        {{"fix", "--write-rules", b, "C:\\links"}, {"--write-rules belongs to suggest"}},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args, scratch);
        EXPECT_EQ(r.status, 2) << c.args[2] << "\n" << r.out << r.err;
        for (const std::string& s : c.said)
            EXPECT_TRUE(has(r.err, s)) << s << "\nin:\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(has(run({"journal"}, scratch).out, "no batches")) << "no batch was begun";
}

TEST_F(RulesTest, CheckTellsWhatEachPairWouldFixAndWhatStaysBroken)
{
    for (const char* f : {"gone/Public/a.txt", "gone/Public/Tools/t.exe", "gone/Public/lost.txt", "gone/x.txt",
                          "new/Public/a.txt", "new/Tools/t.exe"})
        drive.file(f);
    link("links/a.lnk", "C:\\gone\\Public\\a.txt");
    link("links/t.lnk", "C:\\gone\\Public\\Tools\\t.exe");
    link("links/lost.lnk", "C:\\gone\\Public\\lost.txt");
    link("links/x.lnk", "C:\\gone\\x.txt");
    fs::remove_all(drive.c / "gone");
    const fs::path file = rules("C:\\gone\\Public\\Tools\tC:\\new\\Tools\nC:\\gone\\Public\tC:\\new\\Public\n"
                                "C:\\unused\tC:\\new\n");
    CliRun r = run({"check", "--rules", file.string(), "C:\\links"}, scratch);
    EXPECT_EQ(r.status, 1) << "they are broken until fixed";
    EXPECT_TRUE(has(r.out, "would fix: a.lnk: C:\\gone\\Public\\a.txt → C:\\new\\Public\\a.txt (line 2)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "would fix: t.lnk: C:\\gone\\Public\\Tools\\t.exe → C:\\new\\Tools\\t.exe (line 1)\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "missing: lost.lnk: C:\\gone\\Public\\lost.txt (line 2 gives C:\\new\\Public\\lost.txt: "
                           "the new target is not there either)\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "missing: x.lnk: C:\\gone\\x.txt\n")) << r.out;
    EXPECT_TRUE(has(r.out, "line 1 (C:\\gone\\Public\\Tools → C:\\new\\Tools): would fix 1, 0 would stay broken\n"
                           "line 2 (C:\\gone\\Public → C:\\new\\Public): would fix 1, 1 would stay broken\n"
                           "line 3 (C:\\unused → C:\\new): would fix 0, 0 would stay broken\n"
                           "the rules would fix 2 of 4 broken shortcuts; 2 would stay broken\n"))
        << r.out;
    CliRun json = run({"check", "--json", "--rules", file.string(), "C:\\links"}, scratch);
    EXPECT_TRUE(has(json.out, "{\"rule\":2,\"before\":\"C:\\\\gone\\\\Public\",\"after\":\"C:\\\\new\\\\Public\","
                              "\"would_fix\":1,\"stay_broken\":1}\n"))
        << json.out;
    // What check said is what fix does.
    CliRun fix = run({"fix", "--rules", file.string(), "C:\\links"}, scratch);
    EXPECT_TRUE(has(fix.out, "2 changed, 1 missing, 0 unopenable\n")) << fix.out;
}

// suggest writes the pairs with evidence as a table, each after its support; a pair on one name
// alone joins only under --weak. fix --rules takes the file as written.
TEST_F(RulesTest, SuggestWritesItsPairsAsARulesFileThatFixApplies)
{
    for (int i = 0; i < 3; ++i) {
        drive.file("Apps/a" + std::to_string(i) + ".exe", std::string(10 + i, 'x'));
        link("desk/a" + std::to_string(i) + ".lnk", "C:\\Apps\\a" + std::to_string(i) + ".exe");
    }
    drive.file("Windows/system32/calc.exe", ""); // no size recorded: a name alone
    link("desk/calc.lnk", "C:\\Windows\\system32\\calc.exe");
    fs::create_directories(drive.c / "Programs");
    fs::rename(drive.c / "Apps", drive.c / "Programs/Apps");
    fs::remove_all(drive.c / "Windows");
    drive.file("Tools/calc.exe", "another calculator");
    fs::last_write_time(drive.c / "Tools/calc.exe",
                        fs::last_write_time(drive.c / "Tools/calc.exe") - std::chrono::hours(24));
    const fs::path out = scratch / "found.tsv";
    for (bool weak : {false, true}) {
        std::vector<std::string> args = {"suggest",      "--write-rules", out.string(), "--search",
                                         "C:\\Programs", "--search",      "C:\\Tools",  "C:\\desk"};
        if (weak)
            args.insert(args.begin() + 1, "--weak");
        CliRun r = run(args, scratch);
        EXPECT_TRUE(has(r.out, std::string(weak ? "2 pairs" : "1 pair") + " written to " + out.string() + "\n"))
            << r.out << r.err;
        const std::string text = slurp(out);
        EXPECT_TRUE(has(text, "# 3 of 3 shortcuts, 3 files\nC:\\Apps\tC:\\Programs\\Apps\twhole-names\n")) << text;
        EXPECT_EQ(has(text, "# 1 of 1 shortcuts, 1 file; weak: one file's name alone\n"
                            "C:\\Windows\\system32\tC:\\Tools\twhole-names\n"),
                  weak)
            << text;
    }
    CliRun fix = run({"fix", "--rules", out.string(), "C:\\desk"}, scratch);
    EXPECT_EQ(fix.status, 0) << fix.out << fix.err;
    EXPECT_TRUE(has(fix.out, "4 changed, 0 missing, 0 unopenable\n")) << fix.out;
}
} // namespace
