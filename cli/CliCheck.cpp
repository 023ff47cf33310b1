// pathmend-cli check: the broken shortcuts of a folder, one line each in the listing's order
// (the sort pathmend-cli list uses),
// then a summary that says where the trouble is ("412 → D:\Apps\…: missing") and the counts.
// Nothing is written. The exit status is 1 when any shortcut is broken or cannot be opened.
// With --rules FILE (CliCheckRules.h) each broken shortcut a pair would fix is told so instead,
// one that a pair matches but leaves broken says why, and each pair's counts follow the summary.
#include "cli/CliBroken.h"
#include "cli/CliCheckRules.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliReport.h"
#include "cli/CliRules.h"
#include "cli/JsonLine.h"

#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>

namespace {
void printBroken(const CliArgs& args, const CliBrokenScan& scan, const CliBroken& b, const CPathmendRules& rules,
                 const CliCheck_Fix* fix)
{
    const CliEntry& e = scan.listing.entries[b.entry];
    const char* kind = fix && fix->fixes ? TEXT_N("would fix") : CliBroken_kindName(b.kind);
    const int rule = fix && fix->pair >= 0 ? rules.pairs()[size_t(fix->pair)].line : 0;
    if (args.json || CliReport_active()) { // a line of every broken shortcut: made only where it goes somewhere
        JsonLine j;
        j.utf8("status", kind).text("shortcut", e.rel).text("path", e.path).text("target", e.target);
        j.text("place", b.place).utf8("why", b.why);
        if (rule)
            j.number("rule", rule).text("new", fix->newTarget);
        if (rule && !fix->fixes)
            j.utf8("rule_why", fix->why);
        CliReport_add(j);
        if (args.json) {
            CliOut_json(stdout, j);
            return;
        }
    }
    if (fix && fix->fixes)
        CliOut_line(stdout, CliTr("%s: %s: %s → %s (line %d)"), CliTr(kind), e.rel, e.target, fix->newTarget, rule);
    else if (rule)
        CliOut_line(stdout, CliTr("%s: %s: %s (line %d gives %s: %s)"), CliTr(kind), e.rel, e.target, rule, fix->newTarget,
                    CliTr(fix->why.c_str()));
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
    const JsonLine counts = JsonLine()
                                .number("shortcuts", long(all))
                                .number("missing", long(missing))
                                .number("unreachable", long(unreachable))
                                .number("unopenable", long(unopenable));
    CliReport_counts(counts);
    if (args.json)
        CliOut_json(stdout, counts);
    else
        CliOut_line(stdout, CliTr("%zu of %zu shortcuts broken: %zu missing, %zu unreachable; %zu unopenable"),
                    scan.broken.size(), all, missing, unreachable, unopenable);
}

// Each pair in the file's order with what it would fix and what it would leave broken, then the
// whole: a pair that fixes nothing is told as plainly as one that does.
void printRuleSummary(const CliArgs& args, const CPathmendRules& rules, const std::vector<CliCheck_Fix>& fixes)
{
    std::vector<size_t> fixed(rules.size()), left(rules.size());
    size_t fixedAll = 0;
    for (const CliCheck_Fix& f : fixes) {
        if (f.pair >= 0)
            ++(f.fixes ? fixed : left)[size_t(f.pair)];
        fixedAll += f.fixes;
    }
    for (size_t i = 0; i < rules.size(); ++i) {
        const Pathmend_Pair& p = rules.pairs()[i];
        if (args.json)
            CliOut_json(stdout, JsonLine()
                                    .number("rule", p.line)
                                    .text("before", p.before)
                                    .text("after", p.after)
                                    .number("would_fix", long(fixed[i]))
                                    .number("stay_broken", long(left[i])));
        else
            CliOut_line(stdout, CliTr("%s: would fix %zu, %zu would stay broken"), CliRules_name(p), fixed[i], left[i]);
    }
    if (args.json)
        CliOut_json(
            stdout,
            JsonLine().number("would_fix", long(fixedAll)).number("stay_broken", long(fixes.size() - fixedAll)));
    else
        CliOut_line(stdout, CliTr("the rules would fix %zu of %zu broken shortcuts; %zu would stay broken"), fixedAll,
                    fixes.size(), fixes.size() - fixedAll);
}
} // namespace

int Cli_check(const CliArgs& args)
{
    CPathmendRules rules;
    if (args.hasRules && !CliRules_load(args, &rules))
        return Cli_ExitUsage;
    CliBrokenScan scan;
    if (!CliBroken_scan(args, &scan))
        return Cli_ExitUsage;
    std::vector<CliCheck_Fix> fixes;
    if (args.hasRules)
        fixes = CliCheck_applyRules(args, rules, scan);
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
        printBroken(args, scan, *b, rules, fixes.empty() ? nullptr : &fixes[size_t(b - scan.broken.data())]);
    printSummary(args, scan);
    if (args.hasRules)
        printRuleSummary(args, rules, fixes);
    return scan.broken.empty() && scan.listing.unopenable.empty() ? Cli_ExitOk : Cli_ExitIncomplete;
}
