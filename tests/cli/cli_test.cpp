// pathmend-cli as a script sees it: output, exit status and the files on disk, on a temporary
// drive table with shortcuts of our own making.
#include "tests/cli/CliRun.h"


TEST_F(CliTest, ListFlatAndWithSubfoldersReportsUnopenableAndGoesOn)
{
    scene();
    CliRun flat = run({"list", "C:\\links"}, scratch);
    EXPECT_EQ(flat.status, 1);
    EXPECT_EQ(flat.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\n");
    // A folder named like a shortcut is a candidate of a flat listing only.
    EXPECT_NE(flat.err.find("C:\\links\\broken.lnk が開けません (not a shortcut)\n"), std::string::npos) << flat.err;
    EXPECT_NE(flat.err.find("C:\\links\\old.lnk が開けません (not a regular file)\n"), std::string::npos) << flat.err;

    CliRun deep = run({"list", "--subfolders", (drive.c / "links").string()}, scratch);
    EXPECT_EQ(deep.status, 1);
    EXPECT_EQ(deep.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\old\\app\\b.txt\n");
    EXPECT_EQ(deep.err, "C:\\links\\broken.lnk が開けません (not a shortcut)\n");

    std::filesystem::remove(drive.c / "links/broken.lnk");
    CliRun json = run({"list", "-s", "--json", "C:\\links"}, scratch);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"shortcut\":\"sub\\\\b.lnk\",\"path\":\"C:\\\\links\\\\sub\\\\b.lnk\",\"target\":\"C:\\\\old\\\\app\\\\b.txt\"}\n"),
              std::string::npos)
        << json.out;
}

TEST_F(CliTest, ListWithSubfoldersNotesALoopOnceAndWalksOn)
{
    scene();
    std::filesystem::remove(drive.c / "links/broken.lnk");
    std::filesystem::create_directory_symlink(drive.c / "links", drive.c / "links/sub/up");
    CliRun deep = run({"list", "--subfolders", "C:\\links"}, scratch);
    EXPECT_EQ(deep.status, 0);
    EXPECT_EQ(deep.out, "a.lnk → C:\\old\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\old\\app\\b.txt\n");
    EXPECT_EQ(deep.err, "C:\\links\\sub\\up は上のフォルダへ戻るループなので、たどりません。\n");
}

TEST_F(CliTest, FixDryRunWritesNothingThenFixRewritesWhatExists)
{
    scene();
    auto before = snapshot();
    CliRun dry = run({"fix", "-s", "--dry-run", "--before", "c:\\OLD\\", "--after", "C:\\new\\", "C:\\links"}, scratch);
    EXPECT_EQ(dry.status, 1);
    EXPECT_NE(dry.out.find("would change: a.lnk: C:\\old\\app\\a.txt → C:\\new\\app\\a.txt\n"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("missing: gone.lnk: C:\\old\\gone.txt → C:\\new\\gone.txt\n"), std::string::npos);
    EXPECT_NE(dry.out.find("unopenable: C:\\links\\broken.lnk が開けません (not a shortcut)\n"), std::string::npos);
    EXPECT_NE(dry.out.find("2 would change, 1 missing, 1 unopenable (dry run: nothing written)\n"), std::string::npos);
    EXPECT_EQ(snapshot(), before);

    CliRun fix = run({"fix", "-s", "--json", "--before", "c:\\OLD\\", "--after", "C:\\new\\", "C:\\links"}, scratch);
    EXPECT_EQ(fix.status, 1);
    EXPECT_NE(fix.out.find("{\"changed\":2,\"missing\":1,\"unopenable\":1,\"dry_run\":false}\n"), std::string::npos) << fix.out;
    CliRun list = run({"list", "-s", "C:\\links"}, scratch);
    EXPECT_EQ(list.out, "a.lnk → C:\\new\\app\\a.txt\ngone.lnk → C:\\old\\gone.txt\nsub\\b.lnk → C:\\new\\app\\b.txt\n");

    CliRun again = run({"fix", "-s", "--before", "C:\\new\\", "--after", "C:\\old\\", "C:\\links"}, scratch);
    EXPECT_NE(again.out.find("2 changed, 0 missing, 1 unopenable\n"), std::string::npos) << again.out;
}

TEST_F(CliTest, ReadOnlyShortcutIsUnopenableAndUntouched)
{
    scene();
    std::filesystem::remove(drive.c / "links/broken.lnk");
    chmod((drive.c / "links/a.lnk").c_str(), 0444);
    std::string bytes = slurp(drive.c / "links/a.lnk");
    CliRun fix = run({"fix", "--before", "C:\\old", "--after", "C:\\new", "C:\\links"}, scratch);
    EXPECT_EQ(fix.status, 1);
    EXPECT_NE(fix.out.find("unopenable: C:\\links\\a.lnk が開けません (read-only)\n"), std::string::npos) << fix.out;
    EXPECT_EQ(slurp(drive.c / "links/a.lnk"), bytes);
}

TEST_F(CliTest, UsageErrorsAndMissingFolderExitTwo)
{
    struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"list", "C:\\nowhere"}, "指定のフォルダが見つかりません。\n"},
        {{"fix", "--before", "C:\\a", "--after", "C:\\a", "C:\\"}, "変更前と変更後が同じです。\n"},
        {{"fix", "--before", "C:\\a", "C:\\"}, "fix needs --before TEXT and --after TEXT"},
        {{"list"}, "list needs exactly one FOLDER"},
        {{"frobnicate", "x"}, "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        CliRun r = run(c.args, scratch);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    CliRun help = run({"--help"}, scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status"), std::string::npos);
}

TEST_F(CliTest, ShowPrintsWhatWasRead)
{
    scene();
    CliRun show = run({"show", "C:\\links\\a.lnk", (drive.c / "links/broken.lnk").string()}, scratch);
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.out.find("{\"file\":\"C:\\\\links\\\\a.lnk\",\"target\":\"C:\\\\old\\\\app\\\\a.txt\""), std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("\"arguments\":\"/open\""), std::string::npos);
    EXPECT_NE(show.out.find("{\"file\":\"C:\\\\links\\\\broken.lnk\",\"error\":"), std::string::npos);
}
