// The command line of pathmend-cli: a command (list, fix, show, check, suggest, report...), its options and
// operands.
// Parsing only; every rule about what the options mean lives with the commands, except the few
// slips that can be told from the words alone (an option given twice, --before and --after whose
// trailing separators disagree), which are refused here, before anything is read.
#pragma once
#include <string>
#include <vector>

struct CliArgs {
    std::string command;
    bool subfolders = false;
    bool dryRun = false;
    bool json = false;
    bool help = false;
    bool version = false;
    // Every command: no progress line, even on a terminal.
    bool quiet = false;
    // suggest: pairs that rest on a file's name alone come with their fix command too.
    bool weak = false;
    bool hasBefore = false, hasAfter = false;
    std::string before, after;
    std::vector<std::string> operands;
    // fix: the working folder and the icon file move too; the before text matches whole names.
    bool alsoWorkingDir = false, alsoIcon = false, wholeNames = false;
    // fix and check: the pairs of a rules file instead of --before/--after (CliRules.h);
    // suggest: the rules file its pairs are written to.
    bool hasRules = false, hasWriteRules = false;
    std::string rules, writeRules;
    // suggest: the folders searched for the missing targets.
    std::vector<std::string> searches;
    // Every command: how long a network drive, share or mount may take to answer, in milliseconds.
    int timeoutMs = 3000;
    bool timeoutSet = false;
    // show: the drive table and the shares in use, instead of shortcut files.
    bool drives = false;
    // list, fix, check and suggest: which links below FOLDER are followed (never, owner, always).
    std::string links = "owner";
    bool linksSet = false;
    // list, fix and check: the run report's file, or its folder for a file per run (CliReport.h).
    std::string report;
    bool reportSet = false;
};

// Fills args from argv; on a usage error returns false with a message in error, one line that
// names the nearest option or command where a word was mistyped.
bool CliArgs_parse(int argc, char** argv, CliArgs* args, std::string* error);
// The help, in English as written, in sections; each shown through CliTr.
extern const char* const CliArgs_help[];
extern const size_t CliArgs_helpSections;
// The program's version, as project() names it.
extern const char* const CliArgs_version;
