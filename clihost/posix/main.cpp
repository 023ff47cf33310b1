// pathmend-cli on Linux and other POSIX systems: the POSIX host installed, its link rule
// (--links) applied, then the shared run (cli/CliMain.h).
#include "cli/CliMain.h"
#include "clihost/posix/CliPosixPlatform.h"
#include "platform/posix/PosixLinkRule.h"

namespace {
void applyLinks(const CliArgs& args)
{
    PosixLink_Policy links = PosixLink_SameOwner;
    if (PosixLink_parsePolicy(args.links.c_str(), &links))
        PosixLink_setPolicy(links);
}
} // namespace

int main(int argc, char** argv)
{
    CliMain_HostOptions host;
    host.platform = CliPosix_platform();
    host.apply = applyLinks;
    return Cli_main(argc, argv, host);
}
