// pathmend-cli undo and journal: the journal's batches as a list, and the undo of one of them
// through the rule the dialog's context menu uses (journal/JournalUndo.h). Undo reports each
// shortcut of the batch with what became of it; one that another program changed since the
// batch wrote it is named and left alone, and makes the exit status 1.
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/JsonLine.h"

#include "journal/JournalStore.h"
#include "journal/JournalUndo.h"
#include "text/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
std::string localTime(int64_t t)
{
    std::time_t tt = std::time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string kindText(const Journal_Batch& b)
{
    if (b.info.kind == Journal_Undo)
        return "undo of " + std::to_string(b.info.undoes);
    return b.undone ? "fix (undone)" : "fix";
}

const char* outcomeText(Journal_UndoOutcome o)
{
    switch (o) {
    case Journal_Restored: return "restored";
    case Journal_AlreadyOriginal: return "already original";
    case Journal_ChangedSince: return "changed since";
    case Journal_UndoFailed: return "unopenable";
    }
    return "";
}

void printItem(const CliArgs& args, const Journal_UndoItem& item)
{
    if (args.json)
        std::printf("%s\n", JsonLine()
                                .utf8("status", outcomeText(item.outcome))
                                .text("path", item.path)
                                .utf8("detail", item.why)
                                .str()
                                .c_str());
    else
        std::printf("%s: %s%s%s\n", outcomeText(item.outcome), item.path.c_str(), item.why.empty() ? "" : " (",
                    item.why.empty() ? "" : (item.why + ")").c_str());
}

void printCounts(const CliArgs& args, const Journal_UndoResult& r)
{
    if (args.json)
        std::printf("%s\n", JsonLine()
                                .number("batch", (long long)r.batch.id)
                                .number("undo_batch", (long long)r.undoBatch)
                                .number("restored", r.restored)
                                .number("changed_since", r.changedSince)
                                .number("already_original", r.original)
                                .number("unopenable", r.failed)
                                .str()
                                .c_str());
    else
        std::printf("batch %llu: %d restored, %d changed since, %d already original, %d unopenable\n",
                    (unsigned long long)r.batch.id, r.restored, r.changedSince, r.original, r.failed);
}

// BATCH as a number, 0 for none given; false for anything else.
bool batchOperand(const CliArgs& args, uint64_t* id)
{
    *id = 0;
    if (args.operands.empty())
        return true;
    const std::string& s = args.operands[0];
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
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
        CliHost_error(("pathmend-cli: BATCH is a batch number of pathmend-cli journal, not " + args.operands[0]).c_str());
        return Cli_ExitUsage;
    }
    if (!CliHost_journalUsable())
        return Cli_ExitJournal;
    Journal_UndoResult r = Journal_undo(id, "cli");
    if (!r.found) {
        CliHost_error(("pathmend-cli: " + r.why).c_str());
        return id ? Cli_ExitUsage : Cli_ExitIncomplete;
    }
    for (const Journal_UndoItem& item : r.items)
        printItem(args, item);
    printCounts(args, r);
    return r.changedSince || r.failed ? Cli_ExitIncomplete : Cli_ExitOk;
}

int Cli_journal(const CliArgs& args)
{
    if (!CliHost_journalUsable())
        return Cli_ExitJournal;
    Journal_Contents journal;
    std::string why;
    if (!Journal_load(&journal, &why)) {
        CliHost_error(("pathmend-cli: " + why).c_str());
        return Cli_ExitIncomplete;
    }
    for (const Journal_Batch& b : journal.batches) {
        if (args.json)
            std::printf("%s\n", JsonLine()
                                    .number("batch", (long long)b.id)
                                    .utf8("time", localTime(b.time))
                                    .utf8("kind", b.info.kind == Journal_Undo ? "undo" : "fix")
                                    .number("undoes", (long long)b.info.undoes)
                                    .boolean("undone", b.undone)
                                    .number("count", (long long)b.entries.size())
                                    .text("folder", b.info.folder)
                                    .text("before", b.info.before)
                                    .text("after", b.info.after)
                                    .utf8("options", b.info.options)
                                    .str()
                                    .c_str());
        else
            std::printf("%llu  %s  %s  %zu  %s: %s%s%s\n", (unsigned long long)b.id, localTime(b.time).c_str(),
                        kindText(b).c_str(), b.entries.size(), b.info.folder.c_str(), b.info.before.c_str(),
                        CP_TEXT(" → "), b.info.after.c_str());
    }
    if (journal.batches.empty() && !args.json)
        std::printf("no batches in %s\n", Journal_store() ? Journal_store()->where().c_str() : "the journal");
    return Cli_ExitOk;
}
