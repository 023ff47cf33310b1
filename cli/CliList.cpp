// pathmend-cli list: the dialog's listing, one line per shortcut, in the dialog's order.
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliListing.h"
#include "cli/CliOut.h"
#include "cli/CliReport.h"

#include "pathfs/FileX.h"
#include "text/CodePage.h"

#include <cstdio>

bool Cli_folderOperand(const CliArgs& args, std::string* folder)
{
    // A drive's root counts as a folder to the core whatever the drive; its host folder must be
    // there too, which the first touch of a network drive asks in time.
    if (!CliHost_toWindowsPath(args.operands[0], folder) || !FileX_isFolder(folder->c_str()) ||
        !CliPlatform_get().folderReachable(*folder)) {
        CliHost_error(CliTr("The folder given was not found."));
        CliHost_explainFolder(args.operands[0]);
        return false;
    }
    CliHost_tellShareChoices();
    return true;
}

int Cli_list(const CliArgs& args)
{
    std::string folder;
    if (!Cli_folderOperand(args, &folder))
        return Cli_ExitUsage;
    CliListing listing;
    CliListing_collect(folder, args.subfolders, &listing);
    for (const CliUnopenable& u : listing.unopenable) {
        CliHost_error(CliListing_unopenableText(u).c_str());
        CliReport_add(CliListing_unopenableJson(u));
    }
    for (size_t i : CliListing_sorted(listing)) {
        if (args.json || !args.report.empty()) {
            const CliEntry e = listing.entries[i];
            const JsonLine j = JsonLine().text("shortcut", e.rel).text("path", e.path).text("target", e.target);
            CliReport_add(j);
            if (args.json) {
                CliOut_json(stdout, j);
                continue;
            }
        }
        CliOut_text(stdout, listing.entries.entry(i));
    }
    CliReport_counts(JsonLine()
                         .number("shortcuts", long(listing.entries.size()))
                         .number("unopenable", long(listing.unopenable.size())));
    return listing.unopenable.empty() ? Cli_ExitOk : Cli_ExitIncomplete;
}
