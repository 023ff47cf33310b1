// A console reporter that also keeps each benchmark's adjusted real time by name, so that a
// benchmark's main can print ratios against a baseline after the runs.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct RatioReporter : benchmark::ConsoleReporter {
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double ratio(const std::string& name, const std::string& base)
    {
        return seconds.count(name) && seconds[base] > 0 ? seconds[name] / seconds[base] : 0;
    }
};
