// The command line's behaviours written once and run on each host against the built program
// (pathmend-cli on Linux, pathmend-cli.exe under Wine in a Japanese and an American locale): the
// same tree gives the same lines, counts and exit codes, the refusals the same reasons, names
// outside the system's code page come out whole in UTF-8, and a fix is undone to the very bytes
// it replaced. What differs between the hosts on purpose (the order a fix visits, the POSIX link
// rule) is held to its documented form. The shortcuts are made by our own writer (Lnk_create).
#include "tests/cli/suite/CliSuiteHarness.h"

#include "shell/lnk/LnkCreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using clisuite::Outcome;
using clisuite::Scratch;

namespace {
// The facts about the target are filled in by hand, so a shortcut can name a drive or server that
// does not exist on the host. EXPECT is used because ASSERT needs a function returning void; after
// a failed creation the test goes on with whatever bytes out holds.
std::vector<uint8_t> shortcutTo(const std::string& shortcutPath, const std::string& target)
{
    Lnk_RetargetRequest rq;
    rq.shortcutPath = shortcutPath;
    rq.newTarget = target;
    rq.facts.exists = true;
    rq.facts.target.attributes = 0x20;
    rq.facts.target.size = 12345;
    rq.facts.volumeKnown = true;
    rq.facts.driveType = Lnk_DriveFixed;
    rq.facts.serial = 0xCAFEF00D;
    std::vector<uint8_t> out;
    EXPECT_TRUE(Lnk_create(rq, Lnk_NewStrings{}, &out).ok) << target;
    return out;
}

// The shortcut's own path goes both to the writer, as the place the shortcut will live, and to
// writeFile, so the two must stay the same. The folder has to exist already in the scratch tree.
void makeShortcut(const Scratch& s, const std::string& name, const std::string& target)
{
    clisuite::writeFile(s.file(name), shortcutTo(s.file(name), target));
}

// Splits at "\n" and drops it: empty text gives no lines, a last line without a newline still
// counts, and a blank line stays as an empty string. A "\r" would be kept, so output ending in
// CRLF would fail the exact comparisons.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Takes its argument by value, so the caller's lines keep their order. Applied to both sides of a
// comparison, it ignores the order of lines but still catches a missing, extra or doubled one.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::string describe(const Outcome& r) { return "exit " + std::to_string(r.status) + "\nout:\n" + r.out + "err:\n" + r.err; }

const char* const kArrow = " \xE2\x86\x92 "; // " → "
} // namespace

// One bad file among good ones must not stop the listing: both good shortcuts still go to stdout,
// the bad one goes to stderr, and the exit code turns to 1.
TEST(CliSuite, ListsEachShortcutWithItsTargetAndNamesTheOneItCannotOpen)
{
    Scratch s;
    makeShortcut(s, "alpha.lnk", "X:\\old\\a.txt");
    makeShortcut(s, "beta.lnk", "\\\\server\\share\\b.txt");
    // The first four bytes are the header size a shell link starts with (0x4C, little-endian), but
    // the file ends after seven bytes, far short of that header.
    clisuite::writeFile(s.file("broken.lnk"), {'L', 0, 0, 0, 1, 2, 3});
    const Outcome r = s.run({"list", s.win()});
    EXPECT_EQ(r.status, 1) << describe(r);
    // Compared without sorting, so list is held to this order, unlike the fix runs further down.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{std::string("alpha.lnk") + kArrow + "X:\\old\\a.txt",
                                                      std::string("beta.lnk") + kArrow + "\\\\server\\share\\b.txt"}))
        << describe(r);
    EXPECT_EQ(lines(r.err).size(), 1u) << describe(r);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. It stops
    // at the open parenthesis and leaves the wording of the reason free.
    EXPECT_EQ(r.err.rfind(s.file("broken.lnk") + " cannot be opened (", 0), 0u) << describe(r);

    const Outcome json = s.run({"list", "--json", s.win()});
    ASSERT_EQ(lines(json.out).size(), 2u) << describe(json);
    // The lambda doubles each backslash of the shortcut's full path, as JSON requires; the scratch
    // folder differs from run to run, so the expected text has to be built here. The target is a
    // fixed string and is written already escaped.
    EXPECT_EQ(lines(json.out)[0], "{\"shortcut\":\"alpha.lnk\",\"path\":\"" + [&] {
        std::string p;
        for (char c : s.file("alpha.lnk"))
            p += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return p;
    }() + "\",\"target\":\"X:\\\\old\\\\a.txt\"}") << describe(json);
}

// The steps build on each other: the dry run must leave the file alone for the real fix to find
// it, the fix must write a journal entry, and undo, a separate run of the program, has only that
// journal and the files to work from.
TEST(CliSuite, ADryRunWritesNothingTheFixRewritesAndTheUndoPutsBackTheVeryBytes)
{
    Scratch s;
    clisuite::makeFolder(s.file("new"));
    clisuite::writeFile(s.file("new\\a.txt"), {'a'});
    makeShortcut(s, "alpha.lnk", "X:\\old\\a.txt");
    makeShortcut(s, "gone.lnk", "X:\\old\\nowhere.txt");
    const std::vector<uint8_t> alpha = clisuite::readFile(s.file("alpha.lnk"));
    const std::string after = s.file("new");
    const std::vector<std::string> fix = {"fix", "--before", "X:\\old", "--after", after, s.win()};

    std::vector<std::string> dry = fix;
    // Inserted after element 0, because the command name has to stay first. The rest of the
    // arguments are the same as in the real run, so the two outcomes can be compared.
    dry.insert(dry.begin() + 1, "--dry-run");
    Outcome r = s.run(dry);
    EXPECT_EQ(r.status, 1) << describe(r); // one missing
    // The path below the "before" folder is carried over: X:\old\a.txt becomes the new folder plus
    // \a.txt, which exists, while nowhere.txt has no file there and is missing. The summary is
    // sorted in with the rest, so its place at the end is not checked here.
    EXPECT_EQ(sorted(lines(r.out)),
              sorted({std::string("would change: alpha.lnk: X:\\old\\a.txt") + kArrow + after + "\\a.txt",
                      std::string("missing: gone.lnk: X:\\old\\nowhere.txt") + kArrow + after + "\\nowhere.txt",
                      "1 would change, 1 missing, 0 unopenable (dry run: nothing written)"}))
        << describe(r);
    EXPECT_EQ(clisuite::readFile(s.file("alpha.lnk")), alpha);

    r = s.run(fix);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(sorted(lines(r.out)), sorted({std::string("changed: alpha.lnk: X:\\old\\a.txt") + kArrow + after + "\\a.txt",
                                            std::string("missing: gone.lnk: X:\\old\\nowhere.txt") + kArrow + after +
                                                "\\nowhere.txt",
                                            "1 changed, 1 missing, 0 unopenable"}))
        << describe(r);
    // Without a real change of bytes here, the final comparison after undo would pass even if undo
    // did nothing.
    EXPECT_NE(clisuite::readFile(s.file("alpha.lnk")), alpha);
    r = s.run({"list", s.win()});
    EXPECT_NE(r.out.find(std::string("alpha.lnk") + kArrow + after + "\\a.txt"), std::string::npos) << describe(r);

    r = s.run({"journal"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("fix  1 changed, 0 failed"), std::string::npos) << describe(r);

    r = s.run({"undo"});
    EXPECT_EQ(r.status, 0) << describe(r);
    // Only alpha.lnk was written, so only it is restored; gone.lnk was missing and appears in none
    // of the counts. The fix is batch 1 although a dry run came before it.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"restored: " + s.file("alpha.lnk"),
                                                      "batch 1: 1 restored, 0 changed since, 0 already original, "
                                                      "0 unopenable, 0 refused, 0 damaged"}))
        << describe(r);
    EXPECT_EQ(clisuite::readFile(s.file("alpha.lnk")), alpha);
}

TEST(CliSuite, AReadOnlyShortcutIsRefusedAsReadOnlyAndKeepsItsBytes)
{
    Scratch s;
    clisuite::makeFolder(s.file("new"));
    clisuite::writeFile(s.file("new\\a.txt"), {'a'});
    makeShortcut(s, "kept.lnk", "X:\\old\\a.txt");
    const std::vector<uint8_t> before = clisuite::readFile(s.file("kept.lnk"));
    // Must come after the shortcut is written and its bytes are read, since the mark would stand
    // in the way of writing it.
    clisuite::setReadOnly(s.file("kept.lnk"));
    // --quiet fills the slot of --dry-run in the second pass, which makes that one a real fix. The
    // dry run goes first and must foresee the same refusal that the real one then meets.
    for (const char* dry : {"--dry-run", "--quiet"}) {
        const Outcome r = s.run({"fix", dry, "--before", "X:\\old", "--after", s.file("new"), s.win()});
        EXPECT_EQ(r.status, 1) << describe(r);
        const std::string summary = std::string(dry) == "--dry-run"
                                        ? "0 would change, 0 missing, 1 unopenable (dry run: nothing written)"
                                        : "0 changed, 0 missing, 1 unopenable";
        EXPECT_EQ(lines(r.out),
                  (std::vector<std::string>{"unopenable: " + s.file("kept.lnk") + " cannot be changed (read-only)", summary}))
            << describe(r);
        EXPECT_EQ(clisuite::readFile(s.file("kept.lnk")), before);
    }
}

// Each Windows locale meets something its code page lacks: the Japanese one has no é, the American
// one has no katakana. A conversion through the code page would therefore lose characters in
// either.
TEST(CliSuite, NamesAndTargetsOutsideTheCodePageComeOutWholeInUtf8)
{
    Scratch s;
    const std::string cafe = "Caf\xC3\xA9.lnk";                                  // Café.lnk
    const std::string target = "X:\\\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\\xC3\xA9.txt"; // X:\データ\é.txt
    makeShortcut(s, cafe, target);
    const Outcome r = s.run({"list", s.win()});
    EXPECT_EQ(r.status, 0) << describe(r);
    // The whole output is compared rather than its lines, so a byte order mark, a "\r" or any
    // other extra byte fails too.
    EXPECT_EQ(r.out, cafe + kArrow + target + "\n") << describe(r);
}

TEST(CliSuite, CheckNamesTheMissingTargetsAndItsFolderOperandMustBeThere)
{
    Scratch s;
    clisuite::writeFile(s.file("here.txt"), {'h'});
    // The targets lie in the scratch folder, under a path the host can really look up, so fine.lnk
    // is found and lost.lnk is not. An X: target would be missing in both cases.
    makeShortcut(s, "fine.lnk", s.file("here.txt"));
    makeShortcut(s, "lost.lnk", s.file("gone.txt"));
    Outcome r = s.run({"check", "--json", s.win()});
    EXPECT_EQ(r.status, 1) << describe(r);
    ASSERT_FALSE(lines(r.out).empty()) << describe(r);
    EXPECT_EQ(lines(r.out)[0].rfind("{\"status\":\"missing\",\"shortcut\":\"lost.lnk\"", 0), 0u) << describe(r);
    EXPECT_EQ(r.out.find("fine.lnk"), std::string::npos) << describe(r);

    // Usage slips and a folder that is not there: exit 2, one line that says why.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"lsit", s.win()},
                                                 std::vector<std::string>{"list", s.file("nothere")},
                                                 std::vector<std::string>{"fix", "--before", "X:\\a", s.win()}}) {
        // In order: a misspelt command, a folder that does not exist, and a fix with --before but
        // no --after. Nothing may reach stdout, so a script reading it never takes an error for a
        // result.
        r = s.run(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << describe(r);
        EXPECT_TRUE(r.out.empty()) << describe(r);
        EXPECT_FALSE(r.err.empty()) << describe(r);
    }
}

TEST(CliSuite, TheLinkRuleIsThePosixHostsAndWindowsRefusesItWithItsReason)
{
    Scratch s;
    makeShortcut(s, "alpha.lnk", "X:\\old\\a.txt");
    const Outcome r = s.run({"list", "--links", "never", s.win()});
    // The same arguments run on both hosts and only the expectation branches: either the option is
    // accepted and the one shortcut is listed, or it is refused before anything is listed.
    if (clisuite::hasLinkRule()) {
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(lines(r.out).size(), 1u) << describe(r);
    } else {
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_TRUE(r.out.empty()) << describe(r);
        EXPECT_NE(r.err.find("--links is for symbolic links on Linux"), std::string::npos) << describe(r);
    }
}

TEST(CliSuite, ARulesFileMovesEachShortcutByItsLongestBeforeAndOneUndoTakesTheRunBack)
{
    Scratch s;
    clisuite::makeFolder(s.file("one"));
    clisuite::makeFolder(s.file("two"));
    clisuite::writeFile(s.file("one\\a.txt"), {'a'});
    clisuite::writeFile(s.file("two\\b.txt"), {'b'});
    makeShortcut(s, "a.lnk", "X:\\old\\a.txt");
    makeShortcut(s, "b.lnk", "X:\\old\\deep\\b.txt"); // X:\old would send it to one\deep, which is not there
    const std::vector<uint8_t> a = clisuite::readFile(s.file("a.lnk")), b = clisuite::readFile(s.file("b.lnk"));
    // One rule to a line, before and after parted by a tab, with a # comment line and CRLF endings
    // to be read past. The shorter rule stands first, so taking the first match instead of the
    // longest would leave b.lnk missing and the exit code at 1.
    const std::string rules = "# the move\r\nX:\\old\t" + s.file("one") + "\r\nX:\\old\\deep\t" + s.file("two") + "\r\n";
    clisuite::writeFile(s.file("rules.txt"), std::vector<uint8_t>(rules.begin(), rules.end()));

    // The rules file is opened by the host, so its name is in host form, while the paths inside it
    // are Windows paths.
    Outcome r = s.run({"fix", "--quiet", "--rules", s.hostFile("rules.txt"), s.win()});
    EXPECT_EQ(r.status, 0) << describe(r);
    const std::vector<std::string> out = lines(r.out);
    // Each line is looked for on its own, so neither the order of the visit nor further lines
    // matter.
    for (const std::string& line : {std::string("changed: a.lnk: X:\\old\\a.txt") + kArrow + s.file("one\\a.txt"),
                                    std::string("changed: b.lnk: X:\\old\\deep\\b.txt") + kArrow + s.file("two\\b.txt"),
                                    std::string("2 changed, 0 missing, 0 unopenable")})
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << "\n" << describe(r);

    r = s.run({"undo"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(clisuite::readFile(s.file("a.lnk")), a);
    EXPECT_EQ(clisuite::readFile(s.file("b.lnk")), b);
}

TEST(CliSuite, EachRunReportsIntoAFileOfItsOwnInTheFolderAndTheReportCommandSumsThem)
{
    // A folder named outside ASCII: the name must reach the host's file calls as the user typed it.
    const char* const kReports = "\xE5\xA0\xB1\xE5\x91\x8A"; // 報告
    Scratch s;
    clisuite::makeFolder(s.file("new"));
    clisuite::makeFolder(s.file(kReports));
    clisuite::writeFile(s.file("new\\a.txt"), {'a'});
    makeShortcut(s, "alpha.lnk", "X:\\old\\a.txt");
    makeShortcut(s, "gone.lnk", "X:\\old\\nowhere.txt");
    const std::string reports = s.hostFile(std::string(kReports) + "\\"); // a folder, by its trailing separator
    Outcome r = s.run({"list", "--report", reports, s.win()});
    EXPECT_EQ(r.status, 0) << describe(r);
    r = s.run({"fix", "--quiet", "--before", "X:\\old", "--after", s.file("new"), "--report", reports, s.win()});
    EXPECT_EQ(r.status, 1) << describe(r); // gone.lnk is missing
    // Two runs must leave two files; a run that appended to or replaced the other's file would
    // leave one.
    const std::vector<std::string> files = clisuite::namesIn(s.file(kReports));
    ASSERT_EQ(files.size(), 2u);
    // 6 is the length of ".jsonl". A shorter name would make the subtraction wrap round and substr
    // throw, which also fails the test.
    for (const std::string& f : files)
        EXPECT_EQ(f.substr(f.size() - 6), ".jsonl") << f;

    r = s.run({"report", s.hostFile(kReports)});
    EXPECT_EQ(r.status, 0) << describe(r);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_FALSE(out.empty()) << describe(r);
    // The list run counts as a run but adds no changes. The fix run ended with exit 1 for its
    // missing target, yet it is not counted as failed.
    EXPECT_NE(std::find(out.begin(), out.end(), "all: 1 machines, 2 runs, 1 changed, 1 missing, 0 unopenable, 0 failed"),
              out.end())
        << describe(r);
}

TEST(CliSuite, TheSummaryIsInTheUsersLanguage)
{
    Scratch s;
    makeShortcut(s, "alpha.lnk", "X:\\old\\a.txt");
    // The folder "new" is never made, so the single shortcut is always missing. As a dry run it
    // writes nothing, and the same arguments can be repeated for each locale with the same counts.
    const std::vector<std::string> fix = {"fix", "--dry-run", "--before", "X:\\old", "--after", s.file("new"), s.win()};
    const char* const japanese = "変更予定 0 件、対象なし 1 件、開けない 0 件 (試行: 何も書いていません)";
    const char* const english = "0 would change, 1 missing, 0 unopenable (dry run: nothing written)";
    const std::pair<const char*, const char*> spoken[] = {
        {"ja_JP.UTF-8", japanese},
        {"en_US.UTF-8", english},
        {"", clisuite::userSpeaksJapanese() ? japanese : english}, // no variable: the host's own choice
    };
    for (const auto& [locale, summary] : spoken) {
        const Outcome r = s.run(fix, locale);
        EXPECT_EQ(r.status, 1) << locale << " " << describe(r);
        ASSERT_FALSE(lines(r.out).empty()) << locale << " " << describe(r);
        // The summary has to be the last line in every language, and the exit code above does not
        // change with the locale.
        EXPECT_EQ(lines(r.out).back(), summary) << locale << " " << describe(r);
    }
}
