// The Windows host's start of pathmend-cli's commands, for the program and for the Windows suites
// that run them in-process.
#include "cli/CliHost.h"
#include "clihost/win32/CliWin32Platform.h"

void CliHost_start() { CliHost_startOn(CliWin32_platform(), nullptr); }

void CliHost_startFor(const CliArgs& args) { CliHost_startOn(CliWin32_platform(), &args); }
