// pathmend-cli: the listing and the batch retarget of Pathmender for scripts and machines
// without a screen, and a dump of what we read from shortcuts. Built on the same core as the
// dialog; see `pathmend-cli --help`. The command line is read and run here, once for every host;
// each host's own main (clihost/<host>/main.cpp) hands it argv in UTF-8 and says what of the
// command line only that host can do.
#include "cli/CliMain.h"

#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliReport.h"

#include <cstdio>
#include <string>

namespace {
int run(const CliArgs& args)
{
    if (args.command == "list")
        return Cli_list(args);
    if (args.command == "fix")
        return Cli_fix(args);
    if (args.command == "undo")
        return Cli_undo(args);
    if (args.command == "journal")
        return Cli_journal(args);
    if (args.command == "check")
        return Cli_check(args);
    if (args.command == "suggest")
        return Cli_suggest(args);
    if (args.command == "report")
        return Cli_report(args);
    return Cli_show(args);
}
} // namespace

int Cli_main(int argc, char** argv, const CliMain_HostOptions& host)
{
    CliPlatform_install(host.platform);
    CliHost_startLanguage(); // before the first line, a usage error's too
    CliArgs args;
    std::string error;
    if (!CliArgs_parse(argc, argv, &args, &error)) {
        // One line: the whole help would push the message itself off the screen.
        CliOut_line(stderr, CliTr("pathmend-cli: %s; see pathmend-cli --help"), error);
        return Cli_ExitUsage;
    }
    if (args.version) {
        CliOut_line(stdout, "pathmend-cli %s", CliArgs_version);
        return Cli_ExitOk;
    }
    if (host.refuse && !host.refuse(args, &error)) {
        CliOut_line(stderr, "pathmend-cli: %s", error);
        return Cli_ExitUsage;
    }
    if (host.apply)
        host.apply(args);
    CliHost_startOn(host.platform, &args);
    if (args.help || args.drives) {
        if (args.help)
            for (size_t i = 0; i < CliArgs_helpSections; ++i)
                CliOut_own(stdout, CliTr(CliArgs_help[i]));
        CliOut_own(stdout, args.help ? CliTr("\nDrives and shares here (pathmend-cli show --drives):\n") : "");
        CliHost_printTable();
        return Cli_ExitOk;
    }
    CliReport_begin(args);
    int status = run(args);
    CliHost_tellShareChoices();
    // After the work, whatever its outcome: a report that cannot be written stops nothing.
    return CliReport_end(status);
}
