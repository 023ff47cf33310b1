// The rules' new targets for the broken shortcuts: matched, their places probed together, then
// looked for where their place answered.
#include "cli/CliCheckRules.h"

#include "text/TextCatalogue.h"

#include "pathfs/FileX.h"
#include "cli/CliPlatform.h"
#include "text/CodePage.h"

#include <map>

// Works in two passes over scan.broken, with out[i] answering for broken[i] throughout. The first
// builds each new target and gathers the distinct places; a single probe then asks them together,
// and the second looks for a target on disk only where its place answered. An entry that drops out
// in the first pass keeps fixes false, with a reason in why only if a pair matched.
std::vector<CliCheck_Fix> CliCheck_applyRules(const CliArgs& args, const CPathmendRules& rules,
                                              const CliBrokenScan& scan)
{
    std::vector<CliCheck_Fix> out(scan.broken.size());
    std::vector<std::string> places;
    std::map<std::string, size_t> index;
    // SIZE_MAX stays where there is nothing to probe: no pair, too long a target, or no place.
    std::vector<size_t> placeOf(scan.broken.size(), SIZE_MAX);
    for (size_t i = 0; i < scan.broken.size(); ++i) {
        const std::string& target = scan.listing.entries[scan.broken[i].entry].target;
        CliCheck_Fix& f = out[i];
        f.pair = rules.match(target.c_str());
        if (f.pair < 0)
            continue;
        const Pathmend_Pair& p = rules.pairs()[size_t(f.pair)];
        // Only the matched beginning is exchanged: D:\Old to E:\New makes D:\Old\a.txt into
        // E:\New\a.txt.
        f.newTarget = p.after + target.substr(p.before.size());
        if (f.newTarget.size() >= StrX_PathMax) {
            f.why = TEXT_N("the new target would be longer than a path");
            continue;
        }
        const std::string place = CliPlatform_get().placeOf(f.newTarget);
        if (place.empty()) {
            f.why = TEXT_N("the new target names no drive or share");
            continue;
        }
        // A known place keeps its first index, so targets on E:, F:, E: get 0, 1, 0 and two
        // probes.
        auto [it, fresh] = index.emplace(place, places.size());
        if (fresh)
            places.push_back(place);
        placeOf[i] = it->second;
    }
    const std::vector<CliPlace_Answer> states = CliPlatform_get().probe(places, args.timeoutMs);
    for (size_t i = 0; i < out.size(); ++i) {
        if (placeOf[i] == SIZE_MAX)
            continue;
        const CliPlace_Answer& a = states[placeOf[i]];
        char utf8[600];
        const std::string& place = places[placeOf[i]];
        if (a.state != CliPlace_Answers)
            out[i].why = CliPlatform_get().placeWhy(a, CodePage_toUtf8(place.c_str(), utf8, sizeof utf8) ? utf8 : place,
                                                    args.timeoutMs);
        else if (!(out[i].fixes = FileX_exists(out[i].newTarget.c_str())))
            out[i].why = TEXT_N("the new target is not there either");
    }
    return out;
}
