// pathmend-cli report: the sums of the run reports in the folders and files given (CliReportSum.h).
// A folder's reports are its regular files whose names end with ".jsonl" (not below it: a
// site's reports folder is flat), read in the order of their names; a file given is read
// whatever its name. One line per machine, the damaged lines with their places, then the sums in
// all and the machines whose last run failed. Portable: the files are read through the C++
// library alone, each name turned into its path and back by the host (CCliPlatform::libraryPath),
// since Windows' library reads a narrow name in the ANSI code page, not in ours.
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliPlatform.h"
#include "cli/CliReportSum.h"
#include "cli/JsonLine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
bool readInto(const fs::path& file, CReportSum* sum)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return false;
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const bool cut = end == std::string::npos;
        sum->add(std::string_view(text).substr(at, cut ? std::string::npos : end - at),
                 CliPlatform_get().fromLibraryPath(file), ++number, cut);
        at = cut ? text.size() : end + 1;
    }
    return true;
}

// Every report of an operand; false, with the reason on standard error, where it cannot be read.
bool readOperand(const std::string& operand, CReportSum* sum)
{
    std::error_code ec;
    std::vector<fs::path> files;
    const fs::path given = CliPlatform_get().libraryPath(operand);
    if (fs::is_directory(given, ec)) {
        for (fs::directory_iterator it(given, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".jsonl" && it->is_regular_file(ec))
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
    } else
        files.push_back(given);
    for (const fs::path& f : files)
        if (ec || !readInto(f, sum)) {
            CliOut_line(stderr, CliTr("pathmend-cli: %s cannot be read%s%s"), ec ? operand : CliPlatform_get().fromLibraryPath(f), ec ? ": " : "",
                        ec.message());
            return false;
        }
    return true;
}

JsonLine countsJson(JsonLine j, const CliReportSum_Counts& c)
{
    return j.number("runs", c.runs)
        .number("changed", c.changed)
        .number("missing", c.missing)
        .number("unopenable", c.unopenable)
        .number("failed", c.failed);
}

const char* outcome(const CliReportSum_Run& r) { return !r.summary ? TEXT_N("cut short") : r.failed() ? TEXT_N("failed") : TEXT_N("ok"); }

void printMachine(const CliArgs& args, const CliReportSum_Machine& m)
{
    const CliReportSum_Counts& c = m.counts;
    const CliReportSum_Run& r = m.last;
    if (args.json) {
        JsonLine last;
        last.utf8("run", r.id).utf8("time", r.time).utf8("user", r.user).utf8("command", r.command);
        if (r.summary)
            last.number("exit", r.exit);
        CliOut_json(
            stdout,
            countsJson(JsonLine().utf8("machine", m.name), c).object("last_run", last.utf8("outcome", outcome(r))));
        return;
    }
    const std::string exit = r.summary ? CliTr_put(CliTr(", exit %s"), {std::to_string(r.exit)}) : "";
    // A run cut short before its summary has no command to name.
    const std::string command = r.command.empty() ? "" : " " + r.command;
    CliOut_line(
        stdout, CliTr("%s: %lld runs, %lld changed, %lld missing, %lld unopenable, %lld failed; last run %s%s by %s%s (%s)"),
        m.name, c.runs, c.changed, c.missing, c.unopenable, c.failed, r.time, command, r.user, exit, CliTr(outcome(r)));
}
} // namespace

int Cli_report(const CliArgs& args)
{
    CReportSum sum;
    for (const std::string& operand : args.operands)
        if (!readOperand(operand, &sum))
            return Cli_ExitUsage;
    const std::vector<CliReportSum_Machine> machines = sum.machines();
    std::vector<std::string> failed;
    for (const CliReportSum_Machine& m : machines) {
        printMachine(args, m);
        if (m.last.failed())
            failed.push_back(m.name);
    }
    for (const CliReportSum_Damaged& d : sum.damaged()) {
        if (args.json)
            CliOut_json(stdout, JsonLine().text("damaged", d.source).number("line", long(d.line)).utf8("why", d.why));
        else
            CliOut_line(stdout, CliTr("damaged: %s line %zu: %s, not counted"), d.source, d.line, CliTr(d.why.c_str()));
    }
    const CliReportSum_Counts t = sum.total();
    if (args.json) {
        std::string names = "[";
        for (const std::string& f : failed)
            names += (names.size() > 1 ? "," : "") + JsonLine::quote(f);
        CliOut_json(stdout, countsJson(JsonLine().number("machines", long(machines.size())), t)
                                .number("damaged", long(sum.damaged().size()))
                                .raw("last_run_failed", names + "]"));
    } else {
        CliOut_line(stdout, CliTr("all: %zu machines, %lld runs, %lld changed, %lld missing, %lld unopenable, %lld failed"),
                    machines.size(), t.runs, t.changed, t.missing, t.unopenable, t.failed);
        std::string names;
        for (const std::string& f : failed)
            names += (names.empty() ? "" : ", ") + f;
        CliOut_line(stdout, CliTr("last run failed: %s"), names.empty() ? std::string(CliTr("none")) : names);
    }
    return failed.empty() && sum.damaged().empty() ? Cli_ExitOk : Cli_ExitIncomplete;
}
