// The commands of pathmend-cli; each returns the process's exit status.
#pragma once
#include "cli/CliArgs.h"

int Cli_list(const CliArgs& args);
int Cli_fix(const CliArgs& args);
int Cli_show(const CliArgs& args);
int Cli_undo(const CliArgs& args);
int Cli_journal(const CliArgs& args);
int Cli_check(const CliArgs& args);
int Cli_suggest(const CliArgs& args);
int Cli_report(const CliArgs& args);

// The operand as an existing folder's Windows path; on failure prints the system's message and
// returns false.
bool Cli_folderOperand(const CliArgs& args, std::string* folder);
