// The POSIX host's start of pathmend-cli's commands, for the program and for the suites and
// benchmarks that run them in-process.
#include "cli/CliHost.h"
#include "clihost/posix/CliPosixPlatform.h"

void CliHost_start() { CliHost_startOn(CliPosix_platform(), nullptr); }

void CliHost_startFor(const CliArgs& args) { CliHost_startOn(CliPosix_platform(), &args); }
