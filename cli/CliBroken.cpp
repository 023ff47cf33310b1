// Classifying the listed targets. The places are collected first, probed together, and only
// then are targets looked at, through the file system's stat (not the rule's existence test,
// which screens paths with ".." and would call such an existing target missing). Many targets
// share a folder, most often a gone one: the folder memo looks at each folder once.
#include "cli/CliBroken.h"

#include "cli/CliCommands.h"
#include "cli/CliLanguage.h"
#include "cli/CliPaths.h"
#include "cli/CliProgress.h"
#include "cli/CliHost.h"
#include "pathfs/FileSys.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {
// "not mapped" (no drive or share by that name), "did not answer" (mounted, silent) and "gone"
// (mounted, its server gone) are told apart: each asks something else of the administrator.
std::string whyNot(const CliPlace_Answer& a, const std::string& place, int timeoutMs)
{
    char utf8[600];
    std::string name = CodePage_toUtf8(place.c_str(), utf8, sizeof utf8) ? utf8 : place;
    bool drive = place.size() == 2;
    if (a.state == CliPlace_NotMapped)
        return TextCatalogue_fill(drive ? TEXT_T("drive %s is not mapped here") : TEXT_T("share %s is not mapped here"), {name});
    return CliPlatform_get().placeWhy(a, name, timeoutMs);
}


std::string joined(const std::string& root, const std::vector<std::string>& names, size_t n)
{
    std::string out = root + "\\";
    for (size_t i = 0; i < n; ++i)
        out += names[i] + "\\";
    return out;
}
// "\\SERVER" of "\\SERVER\SHARE", a drive as it is.
std::string serverOrDrive(const std::string& root)
{
    if (root.size() < 3 || root[0] != '\\')
        return root;
    size_t cut = root.find('\\', 2);
    return cut == std::string::npos ? root : root.substr(0, cut);
}
} // namespace

const char* CliBroken_kindName(CliBroken_Kind kind)
{
    return kind == CliBroken_Missing ? TEXT_N("missing") : TEXT_N("unreachable");
}

bool CliBroken_scan(const CliArgs& args, CliBrokenScan* out, const CliListing_Listed& listed)
{
    std::string folder;
    if (!Cli_folderOperand(args, &folder))
        return false;
    CliListing_collect(folder, args.subfolders, &out->listing, listed);
    const auto& entries = out->listing.entries;
    std::vector<std::string> placeOf(entries.size()), places;
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < entries.size(); ++i) {
        placeOf[i] = CliPlatform_get().placeOf(entries[i].target);
        if (!placeOf[i].empty() && index.emplace(placeOf[i], places.size()).second)
            places.push_back(placeOf[i]);
    }
    std::vector<CliPlace_Answer> states = CliPlatform_get().probe(places, args.timeoutMs);
    const auto memo = CliPlatform_get().readOnlyMemo(); // nothing is written: each target's folder is looked at once
    CliProgress progress(TEXT_N("checking"), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        progress.step(entries.path(i));
        CliBroken b;
        b.entry = i;
        b.place = placeOf[i];
        if (b.place.empty()) {
            b.kind = CliBroken_Unreachable;
            b.why = TEXT_T("the target names no drive or share");
        } else if (const CliPlace_Answer& st = states[index[b.place]]; st.state != CliPlace_Answers) {
            b.kind = CliBroken_Unreachable;
            std::string spelled; // the place as this target spells it, for the message
            CliPath_split(entries[i].target, &spelled, false);
            b.why = whyNot(st, spelled.empty() ? b.place : spelled, args.timeoutMs);
        } else {
            FileSys_Stat fst;
            if (FileSys_get()->stat(entries[i].target.c_str(), &fst) == 0)
                continue;
            b.why = TEXT_T("the target is not there");
        }
        out->broken.push_back(b);
    }
    return true;
}

std::vector<CliBrokenGroup> CliBroken_groups(const CliBrokenScan& scan)
{
    struct Acc {
        CliBrokenGroup group;
        std::string root;
        std::vector<std::string> shared; // folder names all members share, outermost first
    };
    std::map<std::string, Acc> groups;
    for (const CliBroken& b : scan.broken) {
        std::string root;
        std::vector<std::string> names = CliPath_split(scan.listing.entries[b.entry].target, &root, false);
        // An unreachable target's trouble is its server or drive: one group for it, whatever
        // share, folder or letter case each shortcut spells. A missing one's is its folder.
        std::string key = std::string(1, char('0' + b.kind));
        if (b.kind == CliBroken_Unreachable)
            key += CliPath_folded(serverOrDrive(root));
        else
            key += CliPath_folded(root) + "\\" + (names.empty() ? "" : CliPath_folded(names[0]));
        auto [it, fresh] = groups.try_emplace(key);
        Acc& a = it->second;
        if (fresh) {
            a.group.kind = b.kind;
            a.root = root;
            a.shared = names;
        }
        size_t n = 0;
        while (n < a.shared.size() && n < names.size() && CliPath_folded(a.shared[n]) == CliPath_folded(names[n]))
            ++n;
        if (CliPath_folded(a.root) != CliPath_folded(root)) { // another share of the same server
            a.root = serverOrDrive(a.root);
            n = 0;
        }
        a.shared.resize(n);
        ++a.group.count;
    }
    std::vector<CliBrokenGroup> out;
    for (auto& [key, a] : groups) {
        a.group.prefix = joined(a.root, a.shared, a.shared.size());
        out.push_back(a.group);
    }
    std::stable_sort(out.begin(), out.end(), [](const CliBrokenGroup& x, const CliBrokenGroup& y) { return x.count > y.count; });
    return out;
}
