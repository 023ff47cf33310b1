// pathmend-cli fix: the batch retarget over a listing of the folder. The shortcuts are those the
// dialog would list, visited in the order the search found them (the order the dialog's fix
// uses); each goes through the shared retarget rule in a guarded block of its own, so that error
// 998 counts that shortcut as unopenable, with the host's reason, and the run goes on. A dry run
// takes the same road with the shortcut service in check-only mode, so that it meets every
// refusal the real run would meet, in the same order; only faults of the moment differ. A real
// run is one batch of the journal, which the host's rewrite notes each shortcut into before
// writing it; a dry run opens none. Before the listing, the shortcuts of the folder that a
// rewrite in place cut short left half-written get their old images back from the journal
// (JournalTorn.h; a dry run names them), each on a line of its own: "restored: PATH (why)".
//
// A real run's saves are grouped (the host's, CliPlatform.h), and its lines wait for their outcomes
// (CliFixLines.h). A group holds at most 1000 shortcuts, fewer where the limit of open files is
// lower (each holds its old file and its new image open until the commit). The new targets of
// the shortcuts just ahead are stat'ed on the host's workers while the fix goes on, where the
// folder lies on a share, and so are the shortcuts' own reads for their loads (each load of a
// shortcut there costs several round trips, which would otherwise wait in turn).
//
// The pairs are a set (CliRules.h): the one typed, or a rules file's, whose every shortcut takes
// the pair with the longest before that begins its target; either way one walk, one batch and
// one undo. With a rules file each pair's counts follow the lines, before the run's.
#include "app/PathmendRules.h"
#include "app/PathmendUndo.h"
#include "cli/CliCommands.h"
#include "cli/CliFixLines.h"
#include "cli/CliHints.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliListing.h"
#include "cli/CliOut.h"
#include "cli/CliReport.h"
#include "cli/CliRules.h"
#include "cli/CliStop.h"
#include "cli/JsonLine.h"

#include "errors/TryStack.h"
#include "journal/JournalStore.h"
#include "journal/JournalWrite.h"
#include "pathfs/StrX.h"
#include "shell/WinXShortcut.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#define ERRORS_UNIT "CliFix"

namespace {
// Stale temporary files of a run that died, in each folder the fix may write into (those of
// shortcuts that lead elsewhere through a link go when the rewrite gets there). Each folder is
// mapped once: on a share every look the mapping makes at the disk is a round trip.
void removeStaleTemps(const CliListing& listing)
{
    char folder[StrX_PathMax];
    std::vector<std::string> folders;
    for (const CliEntry& e : listing.entries) {
        if (e.path.size() >= sizeof folder || !*StrX_copyParentPath(folder, e.path.c_str()) ||
            (!folders.empty() && folders.back() == folder))
            continue;
        folders.push_back(folder);
    }
    CliPlatform_get().prepareFolders(folders);
}

// The folder's shortcuts left half-written by a rewrite in place cut short, restored first: the
// listing would read them as whatever their torn bytes say. Their count joins the unopenable
// where the old image could not be put back.
void repairTorn(const CliArgs& args, const std::string& folder, CliFixCounts* n)
{
    // On a local disk every rewrite is a replace: nothing there can be torn, and the journal,
    // which may be hundreds of megabytes, is not read for it.
    if (!CliPlatform_get().mayHoldTorn(folder, args.subfolders))
        return;
    std::string why;
    for (const Journal_UndoItem& item : Pathmend_repairTorn(folder, args.dryRun, &why)) {
        const bool done = item.outcome == Journal_Restored;
        const char* status = !done ? TEXT_N("unopenable") : args.dryRun ? TEXT_N("would restore") : TEXT_N("restored");
        if (!done)
            ++n->unopenable;
        const JsonLine j = JsonLine().utf8("status", status).text("path", item.path).utf8("detail", item.why);
        CliReport_add(j);
        if (args.json)
            CliOut_json(stdout, j);
        else
            CliOut_line(stdout, "%s: %s (%s)", CliTr(status), item.path, CliTr(item.why.c_str()));
    }
    if (!why.empty())
        CliHost_error(CliTr_put(CliTr("pathmend-cli: the journal could not be read for half-written shortcuts: %s"),
                                {CliTr(why.c_str())}).c_str());
}

// Shortcuts whose new targets are stat'ed ahead of the one being fixed (the host's wantTarget):
// enough to keep the workers busy across a share's round trips, few enough that an answer is
// at most that many shortcuts old when it is used.
constexpr size_t kTargetsAhead = 64;

// The new target the retarget rule will ask about for entry i, from the target the listing read.
void wantTargetAhead(const CPathmendRules& rules, const CliListing& listing, size_t i)
{
    const std::string_view old = listing.entries.target(i);
    if (old.size() >= StrX_PathMax)
        return;
    const std::string oldTarget(old);
    const int pair = rules.match(oldTarget.c_str());
    if (pair < 0)
        return;
    const Pathmend_Pair& p = rules.pairs()[size_t(pair)];
    const std::string target = p.after + oldTarget.substr(p.before.size());
    if (target.size() < StrX_PathMax && target.find("..") == std::string::npos) // as FileX_exists screens
        CliPlatform_get().wantTarget(target);
}

void fixOne(const CliArgs& args, const CPathmendRules& rules, WinX_ShortcutLink* link, const CliEntry& e,
            char* newTarget, CliFixLines* lines)
{
    int pair = -1; // known before the save, which may raise
    TryStack_guardCatch(
        &Errors_tryStack, ERRORS_UNIT, __LINE__,
        [&] {
            char oldTarget[StrX_PathMax];
            // A dry run makes the real run's every step; the shortcut service stops before the write.
            Pathmend_RuleOptions options;
            options.wholeNames = args.wholeNames;
            options.workingDir = args.alsoWorkingDir;
            options.iconFile = args.alsoIcon;
            Pathmend_Moved moved;
            const uint64_t queuedBefore = CliPlatform_get().lastTicket();
            Pathmend_Outcome o = Pathmend_retargetByRules(link, e.path.c_str(), rules, newTarget, oldTarget, true,
                                                          options, &moved, &pair);
            CliEntry now = e;
            now.target = oldTarget;
            if (o == Pathmend_Changed) {
                const uint64_t ticket = CliPlatform_get().lastTicket();
                lines->add({CliFixLine::Changed,
                            now,
                            newTarget,
                            moved.workingDir,
                            moved.iconFile,
                            {},
                            ticket != queuedBefore ? ticket : 0,
                            {},
                            pair});
            } else if (o == Pathmend_Missing) {
                lines->add({CliFixLine::Missing, now, newTarget, "", "", {}, 0, {}, pair});
                CliHost_noteMissingTarget(newTarget);
            }
        },
        [&](Errors_Msg& m) {
            if (m.code != WinX_Err_AccessDenied && m.code != WinX_Err_NotJournaled)
                TryStack_throw(&Errors_tryStack, &m);
            lines->add({CliFixLine::Unopenable, e, "", "", "", CliListing_unopenable(m.body, e.path), 0, {}, pair});
        });
}

// Where --before begins none of the listed targets, or fewer than a near form of it would (3
// spelt as typed, 840 spelt with backslashes), the near forms and how many each begins: the run
// goes on as asked, but the user learns why before reading "0 changed" or a count too small.
void hintNearForms(const CliArgs& args, const CliListing& listing)
{
    std::vector<std::string_view> targets;
    size_t matched = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string t(listing.entries.target(i));
        matched += Pathmend_beginsWith(t.c_str(), args.before.c_str(), int(args.before.size()), args.wholeNames);
        targets.push_back(listing.entries.target(i));
    }
    for (const CliHint& h : CliHints_nearForms(args.before, args.wholeNames, targets)) {
        if (!matched)
            CliOut_line(stderr, CliTr("pathmend-cli: --before %s begins none of the %zu targets; %s (%s) begins %zu"),
                        CliOut_ShellWord{args.before}, targets.size(), CliOut_ShellWord{h.form}, CliTr(h.what), h.count);
        else if (h.count > matched)
            CliOut_line(stderr, CliTr("pathmend-cli: --before %s begins %zu of the %zu targets; %s (%s) begins %zu"),
                        CliOut_ShellWord{args.before}, matched, targets.size(), CliOut_ShellWord{h.form}, CliTr(h.what),
                        h.count);
    }
}

// What a note costs in the journal beyond its path: the old image (real shortcuts average about
// 1.3 KB) and the record's other fields. An estimate on the high side, so a warning comes early.
constexpr uint64_t kNoteBytes = 1500;

// Before a fix starts: the batches whose undo its notes will push out of the journal, named
// with their sizes, since the prune that drops them says nothing and an undo of them later can
// only say they are gone.
void warnOfPrune(const CPathmendRules& rules, const CliListing& listing)
{
    uint64_t adding = 0;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string t(listing.entries.target(i));
        if (rules.match(t.c_str()) >= 0)
            adding += kNoteBytes + listing.entries.path(i).size();
    }
    std::vector<Journal_DroppedBatch> dropped;
    std::string why;
    if (adding == 0 || !Journal_wouldDrop(adding, Journal_limit(), &dropped, &why) || dropped.empty())
        return;
    std::string names;
    for (const Journal_DroppedBatch& d : dropped)
        names += (names.empty() ? "" : ", ") +
                 CliTr_put(CliTr("%s (%s bytes)"), {std::to_string(d.id), std::to_string(d.bytes)});
    CliOut_line(stderr,
                dropped.size() > 1 ? CliTr("pathmend-cli: this fix will drop batches %s from the journal to keep it "
                                           "within its limit of %llu bytes (PATHMEND_JOURNAL_LIMIT); their undo goes "
                                           "with them")
                                   : CliTr("pathmend-cli: this fix will drop batch %s from the journal to keep it "
                                           "within its limit of %llu bytes (PATHMEND_JOURNAL_LIMIT); their undo goes "
                                           "with them"),
                names, (unsigned long long)Journal_limit());
}

// With a rules file, each pair's counts, in the file's order: a pair that changed nothing is
// as plain to see as one that did.
void printPairCounts(const CliArgs& args, const CPathmendRules& rules, const CliFixCounts& n)
{
    for (size_t i = 0; args.hasRules && i < rules.size(); ++i) {
        const Pathmend_Pair& p = rules.pairs()[i];
        const CliRules_Count& c = n.perPair[i];
        if (args.json)
            CliOut_json(stdout, JsonLine()
                                    .number("rule", p.line)
                                    .text("before", p.before)
                                    .text("after", p.after)
                                    .number(args.dryRun ? "would_change" : "changed", c.changed)
                                    .number("missing", c.missing)
                                    .number("unopenable", c.unopenable));
        else
            CliOut_line(stdout,
                        args.dryRun ? CliTr("%s: %d would change, %d missing, %d unopenable")
                                    : CliTr("%s: %d changed, %d missing, %d unopenable"),
                        CliRules_name(p), c.changed, c.missing, c.unopenable);
    }
}

void printCounts(const CliArgs& args, const CliFixCounts& n)
{
    const char* changed = args.dryRun ? "would_change" : "changed";
    // The count of changes with a warning appears only where there are some, so that the usual
    // line stays the one scripts know.
    JsonLine j;
    j.number(changed, n.changed).number("missing", n.missing).number("unopenable", n.unopenable);
    if (n.warned)
        j.number("warnings", n.warned);
    j.boolean("dry_run", args.dryRun);
    CliReport_counts(j);
    if (args.json) {
        CliOut_json(stdout, j);
    } else {
        const std::string warned = n.warned ? CliTr_put(CliTr(", %s with warnings"), {std::to_string(n.warned)}) : "";
        CliOut_line(stdout,
                    args.dryRun ? CliTr("%d would change, %d missing, %d unopenable%s (dry run: nothing written)")
                                : CliTr("%d changed, %d missing, %d unopenable%s"),
                    n.changed, n.missing, n.unopenable, warned);
    }
}

// The journal's record of the batch: a rules file's run names the file and its number of pairs
// where a typed pair names its texts.
Journal_BatchInfo batchInfo(const CliArgs& args, const CPathmendRules& rules, const std::string& folder)
{
    std::string options = args.subfolders ? "cli --subfolders" : "cli";
    if (!args.hasRules)
        return {Journal_Fix, 0, folder, args.before, args.after, options};
    return {Journal_Fix,         0, folder, "rules " + args.rules, std::to_string(rules.size()) + " pairs",
            options + " --rules"};
}
} // namespace

int Cli_fix(const CliArgs& args)
{
    if (!args.hasRules && Pathmend_sameTexts(args.before.c_str(), args.after.c_str())) {
        CliHost_error(CliTr("--before and --after are the same"));
        return Cli_ExitUsage;
    }
    // As the dialog's fix button, which is enabled only while both texts are there.
    if (!args.hasRules && (args.before.empty() || args.after.empty() || args.after.size() >= StrX_PathMax)) {
        CliHost_error(args.after.size() >= StrX_PathMax ? CliTr("--after is longer than a path")
                                                         : CliTr("--before and --after must not be empty"));
        return Cli_ExitUsage;
    }
    // The whole file is read and checked before the folder is even looked at.
    CPathmendRules rules;
    if (!CliRules_load(args, &rules))
        return Cli_ExitUsage;
    std::string folder;
    if (!Cli_folderOperand(args, &folder))
        return Cli_ExitUsage;
    // Before any shortcut is read: a journal that cannot take the notes would refuse them all.
    if (!CliHost_journalUsable())
        return Cli_ExitJournal;
    CliFixCounts n;
    repairTorn(args, folder, &n);
    CliListing listing;
    CliListing_collect(folder, args.subfolders, &listing);
    // From here on Ctrl+C stops between shortcuts; during the listing, which writes nothing, it
    // ends the run at once.
    const CliStopScope stop;
    if (!args.hasRules)
        hintNearForms(args, listing);
    if (!args.dryRun)
        warnOfPrune(rules, listing);

    CliFixLines lines(args, rules, &n);
    for (const CliUnopenable& u : listing.unopenable)
        lines.add({CliFixLine::Unopenable, {}, "", "", "", u, 0});
    CCliPlatform& host = CliPlatform_get();
    host.setCheckOnly(args.dryRun);
    if (!args.dryRun)
        removeStaleTemps(listing);
    char newTarget[StrX_PathMax];
    std::optional<Journal_BatchScope> batch;
    if (!args.dryRun)
        batch.emplace(batchInfo(args, rules, folder));
    if (!args.dryRun)
        host.beginGroup(host.groupLimit());
    WinX_ShortcutLink link;
    WinX_openShortcutLink(&link);
    size_t taken = 0;
    {
        CliProgress progress(TEXT_N("fixing"), listing.entries.size());
        // On a local disk nothing is asked ahead: a stat there costs less than waking a worker.
        const bool askAhead = host.asksAhead(folder);
        // Loads read ahead of the one being fixed, as many as the host keeps in flight.
        const size_t readsAhead = host.readsAhead();
        const WinX_ListingHold hold;
        size_t asked = 0, read = 0;
        for (size_t i = 0; i < listing.entries.size(); ++i, ++taken) {
            if (CliStop_requested())
                break;
            for (; askAhead && asked < listing.entries.size() && asked < i + kTargetsAhead; ++asked)
                wantTargetAhead(rules, listing, asked);
            // Each folder decides how its reads go ahead (on threads on a share, in batches on a
            // local disk); the listing found each entry a regular file, so its read opens it at once.
            for (; read < listing.entries.size() && read < i + readsAhead; ++read)
                host.readAhead(std::string(listing.entries.path(read)));
            fixOne(args, rules, &link, listing.entries[i], newTarget, &lines);
            progress.step(listing.entries.path(i));
        }
    }
    host.clearTargets();
    // Also when stopped: the open group is committed whole, its images beside renamed or removed.
    if (!args.dryRun)
        host.endGroup();
    lines.print();
    const bool stopped = taken < listing.entries.size();
    // The lines are the outcomes: a shortcut is counted changed only once its rename was made,
    // so a group the journal refused is no change in the batch's end either. A stopped fix is
    // cut short.
    if (batch)
        batch->end({true, uint64_t(n.changed), uint64_t(n.unopenable), !stopped});
    WinX_closeShortcutLink(&link);
    printPairCounts(args, rules, n);
    printCounts(args, n);
    if (stopped) {
        CliOut_line(stderr, CliTr("pathmend-cli: stopped by %s after %zu of %zu shortcuts; the rest were not looked at"),
                    CliStop_signalName(), taken, listing.entries.size());
        return Cli_ExitStopped;
    }
    return n.missing || n.unopenable || n.warned ? Cli_ExitIncomplete : Cli_ExitOk;
}
