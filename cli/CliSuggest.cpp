// pathmend-cli suggest: where the broken shortcuts' targets went. The broken shortcuts are those
// check finds; each one's recorded size and write time come from its header, read from the
// bytes the listing read (each shortcut is read once). Every search
// folder is walked once, whatever the number of shortcuts: each file's name is looked up in the
// index of broken targets' names, and only a file whose name is wanted is asked for its size and
// time. The pairs are printed best first, each with the fix command that applies it (with
// --whole-names, since a pair is cut at names' ends and must not take longer names with it);
// a weak pair (one file's name alone, CliSuggestPairs.h) gets its command only under --weak,
// since a ready line invites running it on a guess. --write-rules FILE writes every pair with
// evidence (weak ones too under --weak, by the same reasoning) as a rules file for fix --rules,
// each after a comment with its support: the ten shown are the best, the file is the migration.
// Each pair is written whole-names, as the commands are; a pair fix would refuse, or whose
// before a better pair already has, is left out and named.
#include "app/PathmendRules.h"
#include "cli/CliBroken.h"
#include "cli/CliCommands.h"
#include "cli/CliHost.h"
#include "cli/CliLanguage.h"
#include "cli/CliOut.h"
#include "cli/CliRules.h"
#include "cli/CliSuggestPairs.h"

#include "pathfs/FileSys.h"
#include "pathfs/FileX.h"
#include "pathfs/TreeWalk.h"
#include "shell/lnk/LnkLayout.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
constexpr size_t kShownPairs = 10;
constexpr int64_t kFiletimeToUnix = 11644473600LL;

// What a listed shortcut's header recorded of its target, its size and write time, taken from
// the bytes the listing's read just held: each shortcut is read once.
struct Recorded {
    uint32_t size = 0;
    int64_t writeTime = 0;
};

uint64_t littleEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The listing read the bytes as a shortcut already; the header is fixed, so its two fields are
// taken where they lie, without decoding the rest again.
Recorded recordedIn(const std::vector<uint8_t>* bytes)
{
    Recorded r;
    if (!bytes || bytes->size() < lnk::kHeaderSize)
        return r;
    r.size = uint32_t(littleEndian(bytes->data() + lnk::kOffFileSize, 4));
    if (const uint64_t written = littleEndian(bytes->data() + lnk::kOffWriteTime, 8))
        r.writeTime = int64_t(written / 10000000) - kFiletimeToUnix;
    return r;
}

// The search folders as Windows paths. Their drives and shares are asked first, as check asks
// the targets' places, so that a folder on a share that does not answer is refused with that
// reason rather than hanging the walk.
bool searchFolders(const CliArgs& args, std::vector<std::string>* out)
{
    std::vector<std::string> places;
    for (const std::string& s : args.searches) {
        std::string win;
        if (!CliHost_toWindowsPath(s, &win))
            win.clear();
        out->push_back(win);
        places.push_back(win.empty() ? std::string() : CliPlatform_get().placeOf(win));
    }
    std::vector<CliPlace_Answer> states = CliPlatform_get().probe(places, args.timeoutMs);
    for (size_t i = 0; i < out->size(); ++i) {
        const std::string& s = args.searches[i];
        if (states[i].state == CliPlace_Silent || states[i].state == CliPlace_Gone) {
            std::string why = CliPlatform_get().placeWhy(states[i], TEXT_T("the drive or share"), 0);
            CliHost_error((s + ": " + CliTr(why.c_str())).c_str());
            return false;
        }
        if ((*out)[i].empty() || !FileX_isFolder((*out)[i].c_str())) {
            CliHost_error(CliTr_put(CliTr("%s: the folder given was not found"), {s}).c_str());
            CliHost_explainFolder(s);
            return false;
        }
    }
    return true;
}

// Every entry a search walk passes over is named: a target may lie behind it.
void search(const std::string& folder, CliSuggestIndex* index, std::vector<CliUnopenable>* passed)
{
    CliProgress progress(TEXT_N("searching"), 0);
    const FileSys_PassOverScope scope(
        [&](const FileSys_PassedOver& p) { passed->push_back(CliListing_passedOver(p)); });
    TreeWalk_files(
        folder.c_str(),
        [&](const char* path) {
            progress.step(path);
            FileSys_Stat st;
            if (const std::vector<uint32_t>* targets = index->wanted(path))
                if (FileSys_get()->stat(path, &st) == 0)
                    index->offer(*targets, path, st.size, st.timeWrite);
        },
        [](const char* loop) { CliHost_noteLoop(loop); });
}

void printPair(const CliArgs& args, const CliSuggest_Pair& p)
{
    CliOut_line(stdout, p.files == 1 ? CliTr("%s%s%s: %zu of %zu shortcuts, %zu file%s") : CliTr("%s%s%s: %zu of %zu shortcuts, %zu files%s"),
                p.before, CP_TEXT(" → "), p.after, p.explained, p.of, p.files,
                p.weak ? CliTr(" (weak: one file's name alone, no size or time recorded agrees)") : "");
    if (p.weak && !args.weak)
        return;
    CliOut_line(stdout, "  pathmend-cli fix %s%s--whole-names --before %s --after %s",
                CliOut_ShellWord{args.operands[0]}, args.subfolders ? " --subfolders " : " ",
                CliOut_ShellWord{p.before}, CliOut_ShellWord{p.after});
}

std::string support(const CliSuggest_Pair& p)
{
    return std::to_string(p.explained) + " of " + std::to_string(p.of) + " shortcuts, " + std::to_string(p.files) +
           (p.files == 1 ? " file" : " files") + (p.weak ? "; weak: one file's name alone" : "");
}

// The pairs as a rules file; false (after telling why) when it could not be written.
bool writeRules(const CliArgs& args, const std::vector<CliSuggest_Pair>& pairs)
{
    CPathmendRules kept; // the befores already written, to leave out a second one
    std::vector<CliRules_Written> lines;
    for (const CliSuggest_Pair& p : pairs) {
        if (p.weak && !args.weak)
            continue;
        const Pathmend_Pair pair{p.before, p.after, true, 0};
        if (Pathmend_pairProblem(p.before, p.after) != Pathmend_PairOk || !kept.add(pair)) {
            CliOut_line(stderr,
                        CliTr("pathmend-cli: %s → %s left out of %s: fix --rules would refuse it, or a better pair "
                              "has its before"),
                        p.before, p.after, args.writeRules);
            continue;
        }
        lines.push_back({pair, support(p)});
    }
    char utf8[4096];
    const std::string folder = CodePage_toUtf8(args.operands[0].c_str(), utf8, sizeof utf8) ? utf8 : args.operands[0];
    std::string why;
    if (!CliRules_write(args.writeRules,
                        "pathmend-cli suggest for " + folder + ": pathmend-cli fix --rules takes " +
                            "these pairs (before, tab, after, whole-names)",
                        lines, &why)) {
        CliOut_line(stderr, CliTr("pathmend-cli: cannot write the rules file %s: %s"), args.writeRules, CliTr(why.c_str()));
        return false;
    }
    CliOut_line(stdout, lines.size() == 1 ? CliTr("%zu pair written to %s") : CliTr("%zu pairs written to %s"), lines.size(),
                args.writeRules);
    return true;
}
} // namespace

int Cli_suggest(const CliArgs& args)
{
    std::vector<std::string> folders;
    CliBrokenScan scan;
    std::vector<Recorded> recorded; // by entry, as the listing adds them
    const auto listed = [&](const char* path) { recorded.push_back(recordedIn(CliPlatform_get().lastRead(path))); };
    if (!searchFolders(args, &folders) || !CliBroken_scan(args, &scan, listed))
        return Cli_ExitUsage;
    const auto memo = CliPlatform_get().readOnlyMemo(); // the search's stats map their folders once
    std::vector<CliSuggest_Target> targets;
    for (const CliBroken& b : scan.broken) {
        CliSuggest_Target t;
        t.path = std::string(scan.listing.entries.target(b.entry));
        t.size = recorded[b.entry].size;
        t.writeTime = recorded[b.entry].writeTime;
        targets.push_back(std::move(t));
    }
    if (targets.empty()) {
        CliOut_line(stdout, CliTr("no broken shortcuts"));
        return Cli_ExitOk;
    }
    std::vector<CliUnopenable> passed;
    for (const CliUnopenable& u : scan.listing.unopenable)
        if (u.passedOver)
            passed.push_back(u);
    CliSuggestIndex index(std::move(targets));
    for (const std::string& folder : folders)
        search(folder, &index, &passed);
    for (const CliUnopenable& u : passed)
        CliHost_error(CliListing_unopenableText(u).c_str());
    // A weak pair's shortcuts are not counted as explained: a name alone explains nothing yet.
    size_t explained = 0, weakly = 0;
    const std::vector<CliSuggest_Pair> all = index.pairs(args.hasWriteRules ? SIZE_MAX : kShownPairs);
    const std::vector<CliSuggest_Pair> pairs(all.begin(), all.begin() + std::min(all.size(), kShownPairs));
    for (const CliSuggest_Pair& p : pairs) {
        printPair(args, p);
        (p.weak ? weakly : explained) += p.explained;
    }
    if (args.hasWriteRules && !writeRules(args, all))
        return Cli_ExitIncomplete;
    const std::string passedNote =
        passed.empty() ? "" : CliTr_put(CliTr("; %s passed over"), {std::to_string(passed.size())});
    const std::string weakNote =
        weakly ? CliTr_put(CliTr("; %s more by weak pairs (a name alone)"), {std::to_string(weakly)}) : "";
    CliOut_line(stdout, CliTr("%zu of %zu broken shortcuts explained%s%s%s"), explained, index.targetCount(),
                pairs.empty() ? CliTr(": nothing found under the search folders") : "", weakNote, passedNote);
    return explained == index.targetCount() && passed.empty() ? Cli_ExitOk : Cli_ExitIncomplete;
}
