// The pairs a fix or check applies: the one typed with --before/--after, or the table of a rules
// file (--rules FILE, app/PathmendRulesFile.h), so that both commands have one road whatever
// the number of pairs. The file's bytes are read here, on the host; the parsing is the core's.
// Every problem of the file is told on standard error as FILE:LINE: why, and nothing is done.
// suggest --write-rules writes its pairs as such a file (CliRules_write).
#pragma once
#include "app/PathmendRules.h"
#include "cli/CliArgs.h"

#include <string>
#include <vector>

// The pairs of the command line: the rules file's, else the one pair. False, after every
// problem was told, when the file cannot be read or holds a bad line.
bool CliRules_load(const CliArgs& args, CPathmendRules* rules);

// What each pair did in a run, in the pairs' order.
struct CliRules_Count {
    int changed = 0, missing = 0, unopenable = 0;
};
// A pair as the summary names it: "line 3 (BEFORE → AFTER)" or "BEFORE → AFTER" when typed.
std::string CliRules_name(const Pathmend_Pair& pair);

// A suggested pair with the comment that says what supports it (UTF-8, without the #).
struct CliRules_Written {
    Pathmend_Pair pair;
    std::string support;
};
// Writes the pairs as a rules file at path (a host path), whole or not at all (written beside,
// flushed, renamed over); false with the reason in *why.
bool CliRules_write(const std::string& path, const std::string& heading, const std::vector<CliRules_Written>& pairs,
                    std::string* why);
