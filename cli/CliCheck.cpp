// pathmend-cli check: the broken shortcuts of a folder, one line each in the listing's order
// (the sort pathmend-cli list uses),
// then a summary that says where the trouble is ("412 → D:\Apps\…: missing") and the counts.
// Nothing is written. The exit status is 1 when any shortcut is broken or cannot be opened.
#include "cli/CliBroken.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/JsonLine.h"

#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>

namespace {
void printBroken(const CliArgs& args, const CliBrokenScan& scan, const CliBroken& b)
{
    const CliEntry& e = scan.listing.entries[b.entry];
    const char* kind = CliBroken_kindName(b.kind);
    if (args.json)
        CliOut_json(stdout, JsonLine()
                                .utf8("status", kind)
                                .text("shortcut", e.rel)
                                .text("path", e.path)
                                .text("target", e.target)
                                .text("place", b.place)
                                .utf8("why", b.why));
    else if (b.kind == CliBroken_Missing)
        CliOut_line(stdout, "%s: %s: %s", CliTr(kind), e.rel, e.target);
    else
        CliOut_line(stdout, "%s: %s: %s (%s)", CliTr(kind), e.rel, e.target, CliTr(b.why.c_str()));
}

void printSummary(const CliArgs& args, const CliBrokenScan& scan)
{
    size_t missing = 0;
    for (const CliBroken& b : scan.broken)
        missing += b.kind == CliBroken_Missing;
    for (const CliBrokenGroup& g : CliBroken_groups(scan)) {
        const char* kind = CliBroken_kindName(g.kind);
        if (args.json)
            CliOut_json(stdout, JsonLine().text("group", g.prefix).utf8("status", kind).number("count", long(g.count)));
        else
            CliOut_line(stdout, "%zu%s%s%s: %s", g.count, CP_TEXT(" → "), g.prefix, CP_TEXT("…"), CliTr(kind));
    }
    size_t all = scan.listing.entries.size(), unreachable = scan.broken.size() - missing;
    size_t unopenable = scan.listing.unopenable.size();
    if (args.json)
        CliOut_json(stdout, JsonLine()
                                .number("shortcuts", long(all))
                                .number("missing", long(missing))
                                .number("unreachable", long(unreachable))
                                .number("unopenable", long(unopenable)));
    else
        CliOut_line(stdout, CliTr("%zu of %zu shortcuts broken: %zu missing, %zu unreachable; %zu unopenable"),
                    scan.broken.size(), all, missing, unreachable, unopenable);
}
} // namespace

int Cli_check(const CliArgs& args)
{
    CliBrokenScan scan;
    if (!CliBroken_scan(args, &scan))
        return Cli_ExitUsage;
    for (const CliUnopenable& u : scan.listing.unopenable)
        CliListing_reportUnopenable(args.json, u);
    // In the listing's order (list's sort), not the order the folders gave their entries.
    std::vector<size_t> rank(scan.listing.entries.size());
    const std::vector<size_t> sorted = CliListing_sorted(scan.listing);
    for (size_t r = 0; r < sorted.size(); ++r)
        rank[sorted[r]] = r;
    std::vector<const CliBroken*> shown;
    for (const CliBroken& b : scan.broken)
        shown.push_back(&b);
    std::sort(shown.begin(), shown.end(),
              [&](const CliBroken* x, const CliBroken* y) { return rank[x->entry] < rank[y->entry]; });
    for (const CliBroken* b : shown)
        printBroken(args, scan, *b);
    printSummary(args, scan);
    return scan.broken.empty() && scan.listing.unopenable.empty() ? Cli_ExitOk : Cli_ExitIncomplete;
}
