// The sums of many runs' reports (CliReport.h), for pathmend-cli report: per machine and in all,
// the runs, what they changed, the missing targets, the shortcuts that could not be opened and
// the runs that failed, the last run of each machine and the machines whose last run failed.
// No file system: the lines come in with where they were read.
//
// A run is known by its id, so the same run's lines found in two files are one run. A run's
// summary line holds its counts; a run without one (killed, its machine cut off, its write cut
// short) counts the outcomes of its whole lines and is failed, as is one whose exit status was
// 2 or more (bad usage, no journal, stopped); exit 1 (some shortcut missing or unopenable) is a
// run that did its work and is told by its counts. A line that is no whole JSON object, or no
// report's line, is counted nowhere and told with its place.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CliReportSum_Counts {
    long long runs = 0, changed = 0, missing = 0, unopenable = 0, failed = 0;
};

struct CliReportSum_Run {
    std::string id, machine, user, time, command;
    long long exit = -1;  // from the summary; -1 without one
    bool summary = false; // its summary line was read
    long long changed = 0, missing = 0, unopenable = 0;
    bool failed() const { return !summary || exit >= 2; }
};

struct CliReportSum_Machine {
    std::string name;
    CliReportSum_Counts counts;
    CliReportSum_Run last; // latest start time, then the greater id
};

struct CliReportSum_Damaged {
    std::string source;
    size_t line = 0;
    std::string why;
};

class CReportSum {
public:
    // One line of source (a report file), numbered from 1; cutShort where it is the source's last
    // and no line break ends it.
    void add(std::string_view line, const std::string& source, size_t number, bool cutShort);
    // By machine name.
    std::vector<CliReportSum_Machine> machines() const;
    CliReportSum_Counts total() const;
    const std::vector<CliReportSum_Damaged>& damaged() const { return m_damaged; }

private:
    struct Lines {
        long long changed = 0, missing = 0, unopenable = 0;
    };
    std::map<std::string, CliReportSum_Run> m_runs;
    std::map<std::string, Lines> m_lines; // each run's outcomes counted from its shortcuts' lines
    std::vector<CliReportSum_Damaged> m_damaged;
};
