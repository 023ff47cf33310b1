// The command line of pathmend-cli: a command (list, fix, show), its options and operands.
// Parsing only; every rule about what the options mean lives with the commands.
#pragma once
#include <string>
#include <vector>

struct CliArgs {
    std::string command;
    bool subfolders = false;
    bool dryRun = false;
    bool json = false;
    bool help = false;
    bool hasBefore = false, hasAfter = false;
    std::string before, after;
    std::vector<std::string> operands;
};

// Fills args from argv; on a usage error returns false with a message in error.
bool CliArgs_parse(int argc, char** argv, CliArgs* args, std::string* error);
extern const char* const CliArgs_usage;
