// The run report of pathmend-cli list, fix and check (--report PATH), for a site that runs the
// program from logon scripts and deployment jobs on many machines and reads what happened in one
// place (pathmend-cli report, CliReportSum.h).
//
// Each shortcut's line of the command, with the fields of its --json line, and a summary line
// at the end of the run, each as one JSON object on a line (JSON Lines). Every line begins with
// the run's id (16 random hexadecimal digits), the machine, the user and the run's start time
// (UTC, ISO 8601, to the millisecond), so that any line, even one of a run cut short before its summary, says whose
// it is. The summary adds the command, the folder, the command's counts (the fields of its
// --json counts line), the end time and the exit status.
//
// The lines are kept in memory and written at the end in a single write, by the host
// (CliReportHost.h): a report many runs write at once then holds each run's lines together and
// whole, and the writing comes after the work, so that it can never stop a fix half-way. PATH
// naming a folder (or ending with a separator) means a file per run in it,
// MACHINE_USER_TIME_RUNID.jsonl, the form for a share many machines write to (PosixReportFile.h
// says why); any other PATH is a file the run appends to.
// A report that cannot be written is a warning on standard error and exit status 1.
#pragma once
#include "cli/CliArgs.h"
#include "cli/JsonLine.h"

#include <chrono>
#include <string>

struct CliReport_Run {
    std::string id, machine, user, time;
};

// Starts the run's report where args asks for one.
void CliReport_begin(const CliArgs& args);
// A shortcut's line, as its --json line holds it; nothing without a report.
void CliReport_add(const JsonLine& line);
// Whether the run keeps a report, so that a command without --json makes the lines only for it.
bool CliReport_active();
// The command's counts, as its --json counts line holds them, for the summary.
void CliReport_counts(const JsonLine& counts);
// Writes the run's lines and its summary with the command's exit status; returns the status the
// process ends with: 1 in place of 0 where the report could not be written.
int CliReport_end(int status);

// The portable pieces, each the suites' to check.
// A time as the reports write it, UTC to the millisecond: 2027-01-05T03:17:12.345Z.
std::string CliReport_time(std::chrono::system_clock::time_point t);
std::string CliReport_newRunId();
// A report line: the run's fields, then those of line.
std::string CliReport_line(const CliReport_Run& run, const JsonLine& line);
// The name of a run's own file in a reports folder: letters, digits, '.', '-' kept, any other
// byte '_', so that the name is one that every file system and SMB server takes.
std::string CliReport_fileName(const CliReport_Run& run);
