// The program's whole run on a host: the command line parsed, what only the host can do checked
// and applied, the host started, the command run; returns the exit code.
#pragma once
#include "cli/CliArgs.h"
#include "cli/CliPlatform.h"

#include <string>

struct CliMain_HostOptions {
    CCliPlatform* platform = nullptr; // installed from the start, so that every line goes through it
    // An option the host cannot honour: false, with one line that says why.
    bool (*refuse)(const CliArgs& args, std::string* why) = nullptr;
    // Options only this host has (the POSIX host's link rule), applied before it starts.
    void (*apply)(const CliArgs& args) = nullptr;
};

int Cli_main(int argc, char** argv, const CliMain_HostOptions& host);
