// The run reports' portable pieces on their own: the lines a run writes read back by the reader
// the summing uses, and the sums over many machines' runs, with a run that was cut short, a
// failed last run and one run's lines found in two files.
#include "cli/CliReport.h"
#include "cli/CliReportSum.h"
#include "cli/JsonRead.h"

#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {
std::string line(const std::string& run, const std::string& host, const std::string& time, const std::string& rest)
{
    return "{\"run\":\"" + run + "\",\"host\":\"" + host + "\",\"user\":\"admin\",\"time\":\"" + time + "\"" + rest +
           "}";
}
std::string summary(const std::string& run, const std::string& host, const std::string& time, int changed, int missing,
                    int unopenable, int exit)
{
    return line(run, host, time,
                ",\"report\":\"summary\",\"command\":\"fix\",\"changed\":" + std::to_string(changed) +
                    ",\"missing\":" + std::to_string(missing) + ",\"unopenable\":" + std::to_string(unopenable) +
                    ",\"exit\":" + std::to_string(exit));
}
const CliReportSum_Machine* machine(const std::vector<CliReportSum_Machine>& all, const std::string& name)
{
    for (const CliReportSum_Machine& m : all)
        if (m.name == name)
            return &m;
    return nullptr;
}
} // namespace

// The lines a run writes are one JSON object each, with the run's fields first and then the
// command's own, whatever bytes a name holds; and the file name of a run is one every file
// system takes.
TEST(ReportLines, ReadBackWholeAndNamedSafely)
{
    CodePage_select(CodePage_UTF8);
    const CliReport_Run run{"0123456789abcdef", "pc\"01", "DOM\\user", "2027-01-05T03:17:12.345Z"};
    const std::string l = CliReport_line(run, JsonLine().utf8("status", "changed").text("path", "C:\\a\xff.lnk"));
    JsonRead_Object o;
    ASSERT_TRUE(JsonRead_object(l, &o)) << l;
    EXPECT_EQ(o.text("run"), run.id);
    EXPECT_EQ(o.text("host"), "pc\"01");
    EXPECT_EQ(o.text("user"), "DOM\\user");
    EXPECT_EQ(o.text("status"), "changed");
    EXPECT_EQ(o.text("path"), "C:\\a\xff.lnk"); // the byte comes back from its \udcff
    EXPECT_EQ(CliReport_fileName(run), "pc_01_DOM_user_20270105T031712345Z_0123456789abcdef.jsonl");
    EXPECT_EQ(CliReport_time(std::chrono::system_clock::time_point(std::chrono::milliseconds(1709251199999))),
              "2024-02-29T23:59:59.999Z");
    EXPECT_NE(CliReport_newRunId(), CliReport_newRunId());
}

// Only a whole object is read; nested values are checked and passed over.
TEST(ReportLines, ReaderRefusesWhatIsNotOneWholeObject)
{
    struct Case {
        const char* line;
        bool whole;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"({"a":1,"b":{"c":[1,2,{"d":null}]},"e":"x\u00e9\ud83d\ude00"})", true},
             {R"(  {"a":-1.5e3,"t":true}  )", true},
             {R"({"run":"1","host":"pc","status":"chan)", false},
             {R"({"a":1})"
              "x",
              false},
             {R"({"a":1,})", false},
             {R"({"a":01})", false},
             {"{\"a\":\"tab\there\"}", false},
             {R"([1,2])", false},
             {"", false},
         }) {
        JsonRead_Object o;
        EXPECT_EQ(JsonRead_object(c.line, &o), c.whole) << c.line;
    }
    JsonRead_Object o;
    ASSERT_TRUE(JsonRead_object(R"({"n":42,"b":{"n":7},"e":"x\u00e9\ud83d\ude00"})", &o));
    EXPECT_EQ(o.number("n"), 42);
    EXPECT_EQ(o.text("e"), "x\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(o.numbers.size(), 1u); // the nested "n" is not the object's
}

// Three machines: pc-a's last run failed after one that went well, pc-b's run has its summary
// (its shortcut lines are not counted again, and the same run read from a second file is one
// run), pc-c's run was cut short in its write: its whole lines count, its cut line does not,
// and the run is failed.
TEST(ReportSums, PerMachineInAllAndTheCutRun)
{
    CReportSum sum;
    size_t n = 0;
    auto add = [&](const std::string& l, const std::string& source = "all.jsonl", bool cut = false) {
        sum.add(l, source, ++n, cut);
    };
    add(summary("a1", "pc-a", "2027-01-05T08:00:00Z", 3, 0, 0, 0));
    add(summary("a2", "pc-a", "2027-01-06T08:00:00Z", 0, 0, 0, 2));
    add(line("b1", "pc-b", "2027-01-05T09:00:00Z", ",\"status\":\"changed\""));
    add(line("b1", "pc-b", "2027-01-05T09:00:00Z", ",\"status\":\"missing\""));
    add(summary("b1", "pc-b", "2027-01-05T09:00:00Z", 1, 2, 1, 1));
    add(summary("b1", "pc-b", "2027-01-05T09:00:00Z", 1, 2, 1, 1), "copy.jsonl");
    add(line("c1", "pc-c", "2027-01-05T10:00:00Z", ",\"status\":\"changed\""), "c.jsonl");
    add(line("c1", "pc-c", "2027-01-05T10:00:00Z", ",\"status\":\"unopenable\""), "c.jsonl");
    add(line("c1", "pc-c", "2027-01-05T10:00:00Z", ",\"status\":\"changed\"").substr(0, 40), "c.jsonl", true);
    add("{\"status\":\"changed\"}", "stray.jsonl");

    const std::vector<CliReportSum_Machine> all = sum.machines();
    ASSERT_EQ(all.size(), 3u);
    const CliReportSum_Machine *a = machine(all, "pc-a"), *b = machine(all, "pc-b"), *c = machine(all, "pc-c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->counts.runs, 2);
    EXPECT_EQ(a->counts.changed, 3);
    EXPECT_EQ(a->counts.failed, 1);
    EXPECT_EQ(a->last.id, "a2");
    EXPECT_TRUE(a->last.failed());
    EXPECT_EQ(b->counts.runs, 1);
    EXPECT_EQ(b->counts.changed, 1);
    EXPECT_EQ(b->counts.missing, 2);
    EXPECT_EQ(b->counts.unopenable, 1);
    EXPECT_FALSE(b->last.failed()); // exit 1: its work was done, its counts tell the rest
    EXPECT_EQ(c->counts.changed, 1);
    EXPECT_EQ(c->counts.unopenable, 1);
    EXPECT_TRUE(c->last.failed());
    EXPECT_FALSE(c->last.summary);

    const CliReportSum_Counts t = sum.total();
    EXPECT_EQ(t.runs, 4);
    EXPECT_EQ(t.changed, 5);
    EXPECT_EQ(t.missing, 2);
    EXPECT_EQ(t.unopenable, 2);
    EXPECT_EQ(t.failed, 2);
    ASSERT_EQ(sum.damaged().size(), 2u);
    EXPECT_EQ(sum.damaged()[0].source, "c.jsonl");
    EXPECT_EQ(sum.damaged()[0].line, 9u);
    EXPECT_EQ(sum.damaged()[0].why, "cut short");
    EXPECT_EQ(sum.damaged()[1].source, "stray.jsonl");
}
