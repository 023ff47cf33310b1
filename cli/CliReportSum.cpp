// The sums of run reports (CliReportSum.h).
#include "cli/CliReportSum.h"

#include "cli/JsonRead.h"
#include "text/TextCatalogue.h"

#include <algorithm>

namespace {
// Folds report lines into one record per run id and sums them per machine only when asked. add
// skips blank lines, lists damaged ones, lets a summary fill the run's record and tallies other
// lines apart in m_lines. machines() chooses between record and tallies for each run, and total()
// adds up what machines() returns, so a summary may be read before or after its run's other lines.
bool later(const CliReportSum_Run& a, const CliReportSum_Run& b)
{
    return a.time != b.time ? a.time > b.time : a.id > b.id;
}
} // namespace

void CReportSum::add(std::string_view line, const std::string& source, size_t number, bool cutShort)
{
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return;
    JsonRead_Object o;
    if (!JsonRead_object(line, &o)) {
        m_damaged.push_back({source, number, cutShort ? TEXT_N("cut short") : TEXT_N("not a whole JSON line")});
        return;
    }
    const std::string id = o.text("run"), machine = o.text("host");
    if (id.empty() || machine.empty()) {
        m_damaged.push_back({source, number, TEXT_N("not a report's line (no run or host)")});
        return;
    }
    // Made by whichever line of the run comes first, so a run that never reached its summary still
    // has a record and counts as failed.
    CliReportSum_Run& run = m_runs[id];
    run.id = id;
    run.machine = machine;
    run.user = o.text("user");
    run.time = o.text("time");
    if (o.text("report") == "summary") {
        run.summary = true;
        run.command = o.text("command");
        run.exit = o.number("exit", -1);
        // Assigned, not added: the same summary read from two files counts once.
        run.changed = o.number("changed");
        run.missing = o.number("missing");
        run.unopenable = o.number("unopenable");
        return;
    }
    const std::string status = o.text("status");
    Lines& n = m_lines[id];
    n.changed += status == "changed";
    n.missing += status == "missing";
    n.unopenable += status == "unopenable";
}

std::vector<CliReportSum_Machine> CReportSum::machines() const
{
    std::map<std::string, CliReportSum_Machine> by;
    for (const auto& [id, r] : m_runs) {
        CliReportSum_Run run = r;
        // A summary's counts stand alone; adding the tallies to them would count each shortcut
        // twice.
        if (!run.summary) {
            auto it = m_lines.find(id);
            if (it != m_lines.end())
                run.changed = it->second.changed, run.missing = it->second.missing,
                run.unopenable = it->second.unopenable;
        }
        CliReportSum_Machine& m = by[run.machine];
        m.name = run.machine;
        ++m.counts.runs;
        m.counts.changed += run.changed;
        m.counts.missing += run.missing;
        m.counts.unopenable += run.unopenable;
        m.counts.failed += run.failed();
        // The machine's first run is taken as it is, since m.last is still blank; after that only
        // a later one replaces it.
        if (m.counts.runs == 1 || later(run, m.last))
            m.last = run;
    }
    std::vector<CliReportSum_Machine> out;
    for (auto& [name, m] : by)
        out.push_back(std::move(m));
    return out;
}

CliReportSum_Counts CReportSum::total() const
{
    CliReportSum_Counts t;
    for (const CliReportSum_Machine& m : machines()) {
        t.runs += m.counts.runs;
        t.changed += m.counts.changed;
        t.missing += m.counts.missing;
        t.unopenable += m.counts.unopenable;
        t.failed += m.counts.failed;
    }
    return t;
}
