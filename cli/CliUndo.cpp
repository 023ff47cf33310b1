// pathmend-cli undo and journal: the journal's batches as a list, each with what it changed and
// how it ended, and the undo of one of them through the rule the dialog's context menu uses
// (app/PathmendUndo.h). Undo reports each shortcut of the batch with what became of it; one that
// another program changed since the batch wrote it, one the undo refused and a damaged record
// are named and left alone, and make the exit status 1.
#include "app/PathmendUndo.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliStop.h"

#include "journal/JournalStore.h"
#include "text/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {
std::string localTime(int64_t t)
{
    std::time_t tt = std::time_t(t);
    // The C library's own, on every host (Windows' run-time has no localtime_r); only the main
    // thread asks for a local time.
    const std::tm* tm = std::localtime(&tt);
    char buf[32] = "";
    if (tm)
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", tm);
    return buf;
}

std::string kindText(const Journal_Batch& b)
{
    if (b.info.kind == Journal_Undo)
        return CliTr_put(CliTr("undo of %s"), {std::to_string(b.info.undoes)});
    return b.undone ? CliTr("fix (undone)") : CliTr("fix");
}

// How a batch ended, for scripts: "ended", "cut short" (a raise ended it) or "unexpected" (no
// end record: killed, its power lost, or written before batches recorded their ends).
const char* endName(const Journal_Batch& b)
{
    return !b.end.recorded ? "unexpected" : b.end.complete ? "ended" : "cut short";
}

// What it changed and how it ended, as a person reads it.
std::string endText(const Journal_Batch& b)
{
    const std::string noted = std::to_string(b.entries.size());
    if (!b.end.recorded)
        return CliTr_put(CliTr("%s noted, ended unexpectedly (no end record)"), {noted});
    const char* done = b.info.kind == Journal_Undo ? CliTr("%s restored, %s failed, %s noted%s")
                                                   : CliTr("%s changed, %s failed, %s noted%s");
    return CliTr_put(done, {std::to_string(b.end.rewritten), std::to_string(b.end.failed), noted,
                            b.end.complete ? "" : CliTr(", cut short")});
}

const char* outcomeText(Journal_UndoOutcome o)
{
    switch (o) {
    case Journal_Restored: return TEXT_N("restored");
    case Journal_AlreadyOriginal: return TEXT_N("already original");
    case Journal_ChangedSince: return TEXT_N("changed since");
    case Journal_UndoFailed: return TEXT_N("unopenable");
    case Journal_Refused: return TEXT_N("refused");
    case Journal_Damaged: return TEXT_N("damaged record");
    }
    return "";
}

void printItem(const CliArgs& args, const Journal_UndoItem& item)
{
    if (args.json)
        CliOut_json(
            stdout,
            JsonLine().utf8("status", outcomeText(item.outcome)).text("path", item.path).utf8("detail", item.why));
    else
        CliOut_line(stdout, "%s: %s%s%s%s", CliTr(outcomeText(item.outcome)), item.path, item.why.empty() ? "" : " (",
                    CliTr(item.why.c_str()), item.why.empty() ? "" : ")");
}

void printCounts(const CliArgs& args, const Journal_UndoResult& r)
{
    if (args.json)
        CliOut_json(stdout, JsonLine()
                                .number("batch", (long long)r.batch.id)
                                .number("undo_batch", (long long)r.undoBatch)
                                .number("restored", r.restored)
                                .number("changed_since", r.changedSince)
                                .number("already_original", r.original)
                                .number("unopenable", r.failed)
                                .number("refused", r.refused)
                                .number("damaged", r.damaged));
    else
        CliOut_line(stdout,
                    CliTr("batch %llu: %d restored, %d changed since, %d already original, %d unopenable, %d refused, "
                          "%d damaged"),
                    (unsigned long long)r.batch.id, r.restored, r.changedSince, r.original, r.failed, r.refused,
                    r.damaged);
}

// BATCH as a number, 0 for none given; false for anything else.
bool batchOperand(const CliArgs& args, uint64_t* id)
{
    *id = 0;
    // No operand is valid and leaves the id at 0, which Cli_undo passes on to Journal_undo as it
    // is.
    if (args.operands.empty())
        return true;
    const std::string& s = args.operands[0];
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // strtoull accepts more than a batch number: it stops quietly at the x of "12x", turns "-1"
    // into a huge value and gives 0 for an empty string. A typed 0 is refused because 0 already
    // stands for no operand.
    if (s.empty() || *end || s[0] == '-' || v == 0)
        return false;
    *id = v;
    return true;
}
} // namespace

int Cli_undo(const CliArgs& args)
{
    uint64_t id;
    if (!batchOperand(args, &id)) {
        CliHost_error(CliTr_put(CliTr("pathmend-cli: BATCH is a batch number of pathmend-cli journal, not %s"),
                                {args.operands[0]}).c_str());
        return Cli_ExitUsage;
    }
    if (!CliHost_journalUsable())
        return Cli_ExitJournal;
    const CliStopScope stop;
    std::optional<CliProgress> progress;
    Journal_UndoResult r = Pathmend_undo(id, "cli", [&](size_t done, size_t total, const std::string& path) {
        if (!progress)
            progress.emplace(TEXT_N("undoing"), total);
        if (done)
            progress->step(path);
        return !CliStop_requested();
    });
    progress.reset();
    if (!r.found) {
        CliHost_error(CliTr_put(CliTr("pathmend-cli: %s"), {CliTr(r.why.c_str())}).c_str());
        return id ? Cli_ExitUsage : Cli_ExitIncomplete;
    }
    for (const Journal_UndoItem& item : r.items)
        printItem(args, item);
    printCounts(args, r);
    if (r.stopped) {
        CliOut_line(stderr, CliTr("pathmend-cli: stopped by %s after %zu of %zu shortcuts; undo %llu again for the rest"),
                    CliStop_signalName(), r.items.size(), r.total, (unsigned long long)r.batch.id);
        return Cli_ExitStopped;
    }
    return r.changedSince || r.failed || r.refused || r.damaged ? Cli_ExitIncomplete : Cli_ExitOk;
}

int Cli_journal(const CliArgs& args)
{
    if (!CliHost_journalUsable())
        return Cli_ExitJournal;
    Journal_Contents journal;
    std::string why;
    if (!Journal_load(&journal, &why)) {
        CliHost_error(CliTr_put(CliTr("pathmend-cli: %s"), {CliTr(why.c_str())}).c_str());
        return Cli_ExitIncomplete;
    }
    for (const Journal_Batch& b : journal.batches) {
        if (args.json)
            CliOut_json(stdout, JsonLine()
                                    .number("batch", (long long)b.id)
                                    .utf8("time", localTime(b.time))
                                    .utf8("kind", b.info.kind == Journal_Undo ? "undo" : "fix")
                                    .number("undoes", (long long)b.info.undoes)
                                    .boolean("undone", b.undone)
                                    .number("count", (long long)b.entries.size())
                                    .utf8("end", endName(b))
                                    .number("rewritten", (long long)b.end.rewritten)
                                    .number("failed", (long long)b.end.failed)
                                    .number("bytes", (long long)b.bytes)
                                    .text("folder", b.info.folder)
                                    .text("before", b.info.before)
                                    .text("after", b.info.after)
                                    .utf8("options", b.info.options));
        else
            CliOut_line(stdout, CliTr("%llu  %s  %s  %s, %llu bytes  %s: %s%s%s"), (unsigned long long)b.id,
                        localTime(b.time), kindText(b), endText(b), (unsigned long long)b.bytes, b.info.folder,
                        b.info.before, CP_TEXT(" → "), b.info.after);
    }
    if (journal.batches.empty() && !args.json)
        CliOut_line(stdout, CliTr("no batches in %s"),
                    Journal_store() ? Journal_store()->where() : std::string(CliTr("the journal")));
    return Cli_ExitOk;
}
