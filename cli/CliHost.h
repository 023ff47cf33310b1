// What every pathmend-cli command shares: the host set-up (code page, drive table, shortcut
// service, journal, the error framework as the dialog sets it up), operands turned into Windows paths,
// and output in the terminal's code page.
#pragma once
#include "cli/CliArgs.h"
#include "cli/CliPlatform.h"
#include "cli/CliProgress.h" // every command's long work shows itself

#include <string>

// Cli_ExitJournal: a fix, undo or journal listing that did nothing, because the journal cannot
// be used (its place fails the checks or cannot be made).
enum { Cli_ExitOk = 0, Cli_ExitIncomplete = 1, Cli_ExitUsage = 2, Cli_ExitJournal = 3 };
// Whether the journal can be used; when not, says why on standard error and that nothing was done.
bool CliHost_journalUsable();

// Defined by each host's library (clihost/posix/, clihost/win32/): installs that host
// (CliPlatform.h) and starts it through CliHost_startOn.
void CliHost_start();
// The code page and the language of the output (cli/CliLanguage.h), as the installed host gives
// them (CCliPlatform::startLanguage): the first thing the program does, so that a usage error is
// already in the user's language.
void CliHost_startLanguage();
// The same for a command line: the time-out of its network places, and the share names it types
// (FOLDER, --before, --after, --search) as the spellings to keep.
void CliHost_startFor(const CliArgs& args);
// The host installed and composed (for a command line where args is given), then the error
// framework as the dialog sets it up.
void CliHost_startOn(CCliPlatform* platform, const CliArgs* args);
// One typed text whose share name (\\SERVER\SHARE...) is a spelling to keep: a rules file's pairs.
void CliHost_noteTyped(const std::string& text);
// Which of several mounts of one share was used, for each choice not told yet; on standard error.
void CliHost_tellShareChoices();
// The drive table and the shares in use, one line each, on standard output.
void CliHost_printTable();
// A Windows path (X:..., \\server\share..., \...) as it is; anything else is a host path,
// mapped through the drive table. False when it maps nowhere or does not fit.
bool CliHost_toWindowsPath(const std::string& operand, std::string* winPath);
// A message in the active code page on standard error, with a line break.
void CliHost_error(const char* text);
// Why a FOLDER operand (as given) names no folder: what the drive table or the host's mounts
// lack, then which drive table is in use; on standard error.
void CliHost_explainFolder(const std::string& operand);
// For a new target that does not exist: why it does not map, when that is the cause, once per
// reason and run, with the drive table in use the first time.
void CliHost_noteMissingTarget(const char* target);
// A folder a walk did not enter because it leads back into a folder above it.
void CliHost_noteLoop(const char* folder);
