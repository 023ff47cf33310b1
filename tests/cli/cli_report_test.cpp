// pathmend-cli's run reports as a site uses them: logon scripts on many machines write them into
// one place at once, and pathmend-cli report sums them. Each run's lines must arrive whole and
// together, the sums must be right over a folder that holds a run cut short in its write, root's
// report must not follow a link another user planted at its name, and a report that cannot be
// written must be a warning and exit status 1 while the fix itself is done.
#include "cli/JsonRead.h"
#include "tests/cli/CliRun.h"
#include "tests/posix/OtherUser.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

JsonRead_Object parsed(const std::string& line)
{
    JsonRead_Object o;
    EXPECT_TRUE(JsonRead_object(line, &o)) << line;
    return o;
}

// The line without the run's four fields, which come first.
std::string withoutRun(const std::string& line)
{
    static const std::regex run(R"(^\{"run":"[0-9a-f]{16}","host":"[^"]*","user":"[^"]*","time":"[^"]*",?)");
    return std::regex_replace(line, run, "{", std::regex_constants::format_first_only);
}

std::string machineName()
{
    struct utsname u;
    uname(&u);
    return u.nodename;
}
} // namespace

struct CliReportTest : CliTest {
    fs::path reports = drive.root / "reports";
    void SetUp() override
    {
        scene();
        fs::create_directories(reports);
    }
    CliRun fixWith(const std::vector<std::string>& extra, const std::string& prefix = "")
    {
        std::vector<std::string> args = {"fix", "--before", "C:\\old\\", "--after", "C:\\new\\"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("C:\\links");
        return run(args, scratch, prefix);
    }
};

// The report holds each line --json prints for the shortcuts, with the run's id, machine, user
// and start time before its fields, then a summary with the counts --json prints, the command,
// the folder and the exit status; the next runs append their own.
TEST_F(CliReportTest, HoldsEachShortcutsJsonLineAndTheRunsSummary)
{
    const fs::path file = reports / "site.jsonl";
    CliRun r = fixWith({"--json", "--report", file.string()});
    ASSERT_EQ(r.status, 1) << r.err; // gone.lnk's target is missing, broken.lnk unopenable
    std::vector<std::string> out = linesOf(r.out), report = linesOf(slurp(file));
    ASSERT_GE(out.size(), 3u);
    ASSERT_EQ(report.size(), out.size());
    for (size_t i = 0; i + 1 < out.size(); ++i)
        EXPECT_EQ(withoutRun(report[i]), out[i]);
    const std::string id = parsed(report[0]).text("run");
    for (const std::string& l : report) {
        JsonRead_Object o = parsed(l);
        EXPECT_EQ(o.text("run"), id);
        EXPECT_EQ(o.text("host"), machineName());
        EXPECT_EQ(o.text("user"), geteuid() == 0 ? "root" : std::getenv("USER") ? std::getenv("USER") : "");
        EXPECT_TRUE(std::regex_match(o.text("time"), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    }
    JsonRead_Object counts = parsed(out.back()), summary = parsed(report.back());
    EXPECT_EQ(summary.text("report"), "summary");
    EXPECT_EQ(summary.text("command"), "fix");
    EXPECT_EQ(summary.text("folder"), "C:\\links");
    EXPECT_EQ(summary.number("exit", -1), 1);
    for (const char* k : {"changed", "missing", "unopenable"})
        EXPECT_EQ(summary.number(k, -1), counts.number(k, -2)) << k;
    EXPECT_EQ(counts.number("changed"), 1);

    // check and list append to the same file, each a run of its own.
    EXPECT_EQ(run({"check", "--report", file.string(), "C:\\links"}, scratch).status, 1);
    EXPECT_EQ(run({"list", "--report", file.string(), "C:\\links"}, scratch).status, 1);
    std::set<std::string> runs;
    size_t summaries = 0;
    for (const std::string& l : linesOf(slurp(file))) {
        JsonRead_Object o = parsed(l);
        runs.insert(o.text("run"));
        summaries += o.text("report") == "summary";
    }
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(summaries, 3u);
}

// A run that prints text keeps in its report the lines --json would print: check's of each broken
// shortcut, made for the report alone.
TEST_F(CliReportTest, ATextRunsReportHoldsTheLinesJsonWouldPrint)
{
    drive.file("old/lost.txt");
    link("links/lost.lnk", "C:\\old\\lost.txt");
    fs::remove(drive.c / "old/lost.txt");
    const fs::path file = reports / "check.jsonl";
    const CliRun json = run({"check", "--json", "C:\\links"}, scratch);
    ASSERT_EQ(run({"check", "--report", file.string(), "C:\\links"}, scratch).status, json.status);
    std::set<std::string> printed, kept;
    for (const std::string& l : linesOf(json.out))
        if (contains(l, "\"shortcut\":"))
            printed.insert(l);
    for (const std::string& l : linesOf(slurp(file)))
        if (contains(l, "\"shortcut\":"))
            kept.insert(withoutRun(l));
    EXPECT_TRUE(contains(std::string(printed.empty() ? "" : *printed.begin()), "lost.lnk")) << json.out;
    EXPECT_EQ(kept, printed);
}

// Eight runs started at once, each with a thousand lines, into one file and into a folder: every
// line is whole, each run's lines stand together, and every run's summary is there.
TEST_F(CliReportTest, ManyRunsAtOnceKeepEachRunsLinesWholeAndTogether)
{
    const std::string image = slurp(drive.c / "links" / "a.lnk");
    fs::create_directories(drive.c / "many");
    for (int i = 0; i < 1000; ++i)
        std::ofstream(drive.c / "many" / ("s" + std::to_string(i) + ".lnk"), std::ios::binary) << image;
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a file per run in a folder" : "one file appended to");
        const fs::path place = reports / (folder ? "runs/" : "one.jsonl");
        if (folder)
            fs::create_directories(place);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> runs;
        for (int i = 0; i < 8; ++i)
            runs.push_back(startCli({"list", "--report", place.string(), "C:\\many"}, scratch / "out.txt", gate));
        close(gate[0]);
        close(gate[1]); // all start now
        for (pid_t p : runs) {
            int status = 0;
            ASSERT_EQ(waitpid(p, &status, 0), p);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> lines;
        if (folder) {
            EXPECT_EQ(filesIn(place).size(), 8u);
            for (const fs::path& f : filesIn(place))
                for (const std::string& l : linesOf(slurp(f)))
                    lines.push_back(l);
        } else
            lines = linesOf(slurp(place));
        std::set<std::string> ended;
        std::string current;
        size_t inRun = 0;
        for (const std::string& l : lines) {
            JsonRead_Object o;
            ASSERT_TRUE(JsonRead_object(l, &o)) << "a line not whole: " << l.substr(0, 200);
            const std::string id = o.text("run");
            ASSERT_EQ(ended.count(id), 0u) << "a line of run " << id << " after its summary";
            if (id != current) {
                ASSERT_EQ(inRun, 0u) << "run " << current << " interleaved with " << id;
                current = id;
            }
            ++inRun;
            if (o.text("report") == "summary") {
                EXPECT_EQ(inRun, 1001u);
                EXPECT_EQ(o.number("shortcuts"), 1000);
                ended.insert(id);
                inRun = 0;
            }
        }
        EXPECT_EQ(ended.size(), 8u);
        CliRun sum = run({"report", "--json", place.string()}, scratch);
        EXPECT_EQ(sum.status, 0) << sum.out;
        EXPECT_TRUE(contains(sum.out, "\"machines\":1,\"runs\":8,")) << sum.out;
    }
}

// Machines of a site (each run under a host name of its own, in a UTS namespace): pc-01 fixed
// what it could, pc-02's last run failed after one that went well, pc-03's run was cut short in
// its write. The sums count what the whole lines say, name the cut line, and tell the machines
// whose last run failed.
TEST_F(CliReportTest, SumsAFolderOfMachinesWithARunCutShort)
{
    OtherUser_skipUnlessRoot(); // a host name per run needs a namespace of its own
    auto on = [](const std::string& host) {
        return "unshare --uts sh -c 'hostname " + host + " && exec \"$0\" \"$@\"'";
    };
    const std::string dir = reports.string() + "/";
    ASSERT_EQ(fixWith({"--report", dir}, on("pc-01")).status, 1);
    fs::create_directories(drive.c / "links2");
    link("links2/a.lnk", "C:\\old\\app\\a.txt");
    ASSERT_EQ(run({"fix", "--before", "C:\\old\\", "--after", "C:\\new\\", "--report", dir, "C:\\links2"}, scratch,
                  on("pc-02"))
                  .status,
              0);
    ASSERT_EQ(run({"fix", "--before", "C:\\old\\", "--after", "C:\\new\\", "--report", dir, "C:\\nowhere"}, scratch,
                  on("pc-02"))
                  .status,
              2);
    link("links3/a.lnk", "C:\\old\\app\\a.txt");
    link("links3/b.lnk", "C:\\old\\app\\b.txt");
    ASSERT_EQ(run({"fix", "--before", "C:\\old\\", "--after", "C:\\new\\", "--report", dir, "C:\\links3"}, scratch,
                  on("pc-03"))
                  .status,
              0);
    // pc-03's write cut off in its summary, as a kill or a lost connection leaves it.
    fs::path cut;
    for (const fs::path& f : filesIn(reports))
        if (contains(f.filename().string(), "pc-03"))
            cut = f;
    ASSERT_FALSE(cut.empty());
    const std::string whole = slurp(cut);
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.rfind("\"exit\""));

    CliRun text = run({"report", reports.string()}, scratch);
    EXPECT_EQ(text.status, 1);
    std::vector<std::string> lines = linesOf(text.out);
    ASSERT_EQ(lines.size(), 6u) << text.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("pc-01: 1 runs, 1 changed, 1 missing, 2 unopenable, 0 failed; "
                                                      "last run .* fix by root, exit 1 \\(ok\\)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("pc-02: 2 runs, 1 changed, 0 missing, 0 unopenable, 1 failed; "
                                                      "last run .* fix by root, exit 2 \\(failed\\)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("pc-03: 1 runs, 2 changed, 0 missing, 0 unopenable, 1 failed; "
                                                      "last run [-0-9T:.Z]+ by root \\(cut short\\)")))
        << lines[2];
    EXPECT_EQ(lines[3], "damaged: " + cut.string() + " line 3: cut short, not counted");
    EXPECT_EQ(lines[4], "all: 3 machines, 4 runs, 4 changed, 1 missing, 2 unopenable, 2 failed");
    EXPECT_EQ(lines[5], "last run failed: pc-02, pc-03");
    CliRun json = run({"report", "--json", reports.string()}, scratch);
    EXPECT_TRUE(contains(json.out, "{\"machines\":3,\"runs\":4,\"changed\":4,\"missing\":1,\"unopenable\":2,"
                                   "\"failed\":2,\"damaged\":1,\"last_run_failed\":[\"pc-02\",\"pc-03\"]}"))
        << json.out;
}

// Root's report at a name in nobody's folder: a link nobody planted there to root's file is not
// followed (root's file keeps its bytes, the run warns and ends 1, its fix done); a link root
// made itself is followed.
TEST_F(CliReportTest, ALinkPlantedAtTheReportByAnotherUserIsNotFollowed)
{
    OtherUser_skipUnlessRoot();
    for (const fs::path& p : {drive.root, reports})
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path drop = reports / "drop", secret = reports / "root-only.jsonl";
    OtherUser_own(drop);
    std::ofstream(secret) << "root's own\n";
    ASSERT_EQ(OtherUser_sh("ln -s '" + secret.string() + "' '" + (drop / "planted.jsonl").string() + "'"), 0);
    const std::string before = slurp(drive.c / "links" / "a.lnk");
    CliRun r = fixWith({"--report", (drop / "planted.jsonl").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "warning: the report was not written to")) << r.err;
    EXPECT_TRUE(contains(r.err, "not followed")) << r.err;
    EXPECT_EQ(slurp(secret), "root's own\n");
    EXPECT_NE(slurp(drive.c / "links" / "a.lnk"), before); // the fix was done all the same

    fs::create_symlink(secret, drop / "roots.jsonl");
    EXPECT_EQ(run({"list", "--report", (drop / "roots.jsonl").string(), "C:\\links"}, scratch).status, 1);
    EXPECT_TRUE(contains(slurp(secret), "\"report\":\"summary\",\"command\":\"list\""));
}

// A report that cannot be written: the fix's work is done, a warning says where and why, and the
// exit status is 1 where the run would have ended 0.
TEST_F(CliReportTest, AReportThatCannotBeWrittenWarnsAndEndsOne)
{
    fs::create_directories(drive.c / "ok");
    link("ok/a.lnk", "C:\\old\\app\\a.txt");
    const fs::path fifo = reports / "fifo.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        fs::path place;
        const char* why;
    } cases[] = {
        {reports / "no-such-folder" / "r.jsonl", "No such file or directory"},
        {fifo, "not a regular file"},
        {reports / "no-such-folder/", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.string());
        link("ok/a.lnk", "C:\\old\\app\\a.txt");
        const std::string before = slurp(drive.c / "ok" / "a.lnk");
        CliRun r = run({"fix", "--before", "C:\\old\\", "--after", "C:\\new\\", "--report", c.place.string(), "C:\\ok"},
                       scratch);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, "1 changed, 0 missing, 0 unopenable")) << r.out;
        EXPECT_NE(slurp(drive.c / "ok" / "a.lnk"), before);
        EXPECT_TRUE(contains(r.err, "pathmend-cli: warning: the report was not written to " + c.place.string()))
            << r.err;
        EXPECT_TRUE(contains(r.err, c.why)) << r.err;
    }
}
