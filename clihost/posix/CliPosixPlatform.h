// pathmend-cli's host on Linux and other POSIX systems: the POSIX host's drive table, shares,
// place probe, file steps and grouped saves, and ICU's collation as the Qt dialog sorts, behind
// the CLI's own interface (cli/CliPlatform.h).
#pragma once
#include "cli/CliPlatform.h"

// The one POSIX host of the program and of the suites that run its commands in-process.
CCliPlatform* CliPosix_platform();
