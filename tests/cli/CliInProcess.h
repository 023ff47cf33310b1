// pathmend-cli's fix run inside the calling process, for the suites that replace its write steps
// (PosixFileWriteSteps.h) in a child they forked: the commands are a library, so the child
// parses the arguments and runs the fix as main does, its standard output to a file.
#pragma once
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"

#include <cstdio>
#include <string>
#include <vector>

// Runs pathmend-cli with args (the command first), standard output to out; the fix's exit status,
// 126 when the output cannot be opened, 125 for a usage error.
inline int CliInProcess_fix(const std::vector<std::string>& args, const char* out)
{
    if (!std::freopen(out, "w", stdout))
        return 126;
    std::vector<const char*> argv = {"pathmend-cli"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CliArgs parsed;
    std::string error;
    if (!CliArgs_parse(int(argv.size()), const_cast<char**>(argv.data()), &parsed, &error))
        return 125;
    CliHost_start();
    const int status = Cli_fix(parsed);
    std::fflush(stdout);
    return status;
}
