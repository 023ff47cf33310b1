// The run report's lines and how they reach the host (CliReport.h).
#include "cli/CliReport.h"

#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliPlatform.h"

#include <cstdio>
#include <random>

namespace {
// Collects one run's report in memory and hands it to the host in one piece. CliReport_begin sets
// up the process's single Report, CliReport_add and CliReport_counts fill it while the command
// works, and CliReport_end appends the summary, writes the text and settles the exit status.
// Objects are joined as text: a JsonLine loses its braces and is set behind the run's fields.
// Where begin found no report path, add drops its line and end returns the status as it came.
struct Report {
    bool active = false;
    // Borrowed, not copied: the CliArgs given to CliReport_begin must live until CliReport_end has
    // read it.
    const CliArgs* args = nullptr;
    CliReport_Run run;
    std::string lines;
    JsonLine counts;
};
Report& report()
{
    static Report r;
    return r;
}

// A JSON object's fields without its braces.
std::string body(const JsonLine& line)
{
    // Counts on str() having a brace at each end; an object without fields gives "", which callers
    // test before they place a comma.
    const std::string s = line.str();
    return s.substr(1, s.size() - 2);
}

std::string summary(const Report& r, int status)
{
    const CliArgs& a = *r.args;
    JsonLine j;
    j.utf8("report", "summary").utf8("command", a.command).text("folder", a.operands.empty() ? "" : a.operands[0]);
    if (a.command == "fix")
        j.text("before", a.before).text("after", a.after);
    std::string counts = body(r.counts), line = CliReport_line(r.run, j);
    // The closing brace comes off so that the counts, end time and exit status join the same
    // object; the return puts it back.
    line.pop_back();
    if (!counts.empty())
        line += "," + counts;
    return line + "," +
           body(JsonLine().utf8("end", CliReport_time(std::chrono::system_clock::now())).number("exit", status)) +
           "}\n";
}

bool endsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

std::string safeName(const std::string& s)
{
    // Works on bytes, at most 64 of them: "PC 1" gives "PC_1", and a character of three bytes
    // gives "___".
    std::string out;
    for (unsigned char c : s.substr(0, 64))
        out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
                   ? char(c)
                   : '_';
    return out.empty() ? "_" : out;
}
} // namespace

std::string CliReport_time(std::chrono::system_clock::time_point t)
{
    // Milliseconds, so that two runs of one machine are told apart in their order; the fixed
    // width keeps the texts in the order of the times.
    using namespace std::chrono;
    // floor goes to the earlier millisecond even before 1970, so the time of day taken from it
    // below is never negative.
    const auto ms = floor<milliseconds>(t);
    const auto day = floor<days>(ms);
    const year_month_day ymd(day);
    const hh_mm_ss hms(ms - day);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()),
                  int(hms.subseconds().count()));
    return buf;
}

std::string CliReport_newRunId()
{
    std::random_device random;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%08x%08x", unsigned(random()), unsigned(random()));
    return buf;
}

std::string CliReport_line(const CliReport_Run& run, const JsonLine& line)
{
    const std::string rest = body(line);
    std::string s =
        JsonLine().utf8("run", run.id).text("host", run.machine).text("user", run.user).utf8("time", run.time).str();
    s.pop_back();
    return s + (rest.empty() ? "" : ",") + rest + "}";
}

std::string CliReport_fileName(const CliReport_Run& run)
{
    // 2027-01-05T03:17:12.345Z becomes 20270105T031712345Z, still in time order.
    std::string time;
    for (char c : run.time)
        if (c != '-' && c != ':' && c != '.')
            time += c;
    return safeName(run.machine) + "_" + safeName(run.user) + "_" + time + "_" + run.id + ".jsonl";
}

void CliReport_begin(const CliArgs& args)
{
    Report& r = report();
    if (args.report.empty())
        return;
    r.active = true;
    r.args = &args;
    r.run = {CliReport_newRunId(), CliPlatform_get().machine(), CliPlatform_get().user(),
             CliReport_time(std::chrono::system_clock::now())};
}

void CliReport_add(const JsonLine& line)
{
    Report& r = report();
    if (r.active)
        r.lines += CliReport_line(r.run, line) + "\n";
}

bool CliReport_active() { return report().active; }

void CliReport_counts(const JsonLine& counts) { report().counts = counts; }

int CliReport_end(int status)
{
    Report& r = report();
    if (!r.active)
        return status;
    // Cleared before the write, so that a second call returns its status and writes nothing.
    r.active = false;
    r.lines += summary(r, status);
    const std::string& path = r.args->report;
    std::string why;
    std::string folder = path;
    // "out//" becomes "out", while "/" alone stays, being the root.
    while (folder.size() > 1 && endsWithSeparator(folder))
        folder.pop_back();
    CCliPlatform& host = CliPlatform_get();
    // Tests path, since folder has lost its separators: a trailing one asks for a file per run
    // even where isFolder says no.
    const bool ok = endsWithSeparator(path) || host.isFolder(path)
                        ? host.reportCreate(folder, CliReport_fileName(r.run), r.lines, &why)
                        : host.reportAppend(path, r.lines, &why);
    r.lines.clear();
    if (ok)
        return status;
    CliOut_line(stderr,
                CliTr("pathmend-cli: warning: the report was not written to %s (%s); this run's outcome is in "
                      "its output alone"),
                path, why);
    // Only success is lowered to 1; a status of 2 stays 2.
    return status == 0 ? 1 : status;
}
