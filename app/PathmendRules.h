// Many before → after pairs applied in one walk: a server migration is a table of old and new
// prefixes, and each shortcut takes the pair whose before is the longest that begins its target
// (as the retarget rule matches: ASCII letters in any case, double-byte characters exactly, and
// with the pair's whole-names option only where a name ends there). Longest first, so that
// \\OLD\Public\Tools → \\NEW\Tools and \\OLD\Public → \\NEW\Public hold together in one table.
//
// Two befores of one length that both begin a target are the same text but for ASCII case, and
// the set refuses the second of those when it is added ("given twice"), so there are no ties and
// the order of the table never matters. The pair that won is the one applied: where its new
// target does not exist the shortcut is missing, even when a shorter pair would have led to a
// file, since the longer pair is the one that says where that part of the tree went.
//
// Every pair passes the checks a single --before/--after passes (Pathmend_pairProblem), so a
// table is never a way round them. The lookup folds each candidate length of the target once
// and finds its pair in a hash table, so a shortcut costs one probe per distinct before length,
// not one compare per pair.
#pragma once
#include "app/PathmendRule.h"

#include <string>
#include <unordered_map>
#include <vector>

struct Pathmend_Pair {
    std::string before, after; // active code page
    bool wholeNames = false;
    int line = 0; // where the pair was written (a rules file's line), 0 when typed
};

// What refuses a pair, the checks --before and --after get as well.
enum Pathmend_PairProblem {
    Pathmend_PairOk,
    Pathmend_PairEmpty,      // before or after empty
    Pathmend_PairSame,       // identical texts
    Pathmend_PairTooLong,    // before or after as long as a path or longer: it could begin no target
    Pathmend_PairSeparators, // one ends with a separator and the other does not
};
Pathmend_PairProblem Pathmend_pairProblem(const std::string& before, const std::string& after);
// Whether the text ends with a single-byte \ or / (a CP932 trail byte 0x5C is none).
bool Pathmend_endsWithSeparator(const std::string& text);

class CPathmendRules {
public:
    // Adds a pair that passed Pathmend_pairProblem; false when its before is one already held (in
    // any ASCII case), whose index is then in *twin.
    bool add(const Pathmend_Pair& pair, size_t* twin = nullptr);
    // The pair whose before is the longest to begin target (with its own whole-names option
    // where it has it), -1 when none does.
    int match(const char* target) const;
    const std::vector<Pathmend_Pair>& pairs() const { return m_pairs; }
    size_t size() const { return m_pairs.size(); }

private:
    std::vector<Pathmend_Pair> m_pairs;
    std::unordered_map<std::string, size_t> m_byKey; // folded before → its pair
    std::vector<int> m_lengths;                      // the befores' lengths, longest first, once each
};

// One shortcut through the open link by the pair that matches its target (Pathmend_retargetRead
// with that pair; options' wholeNames is taken from the pair, the working folder and the icon
// file move by the same pair). *pair receives its index, -1 with Pathmend_NoMatch. newTarget and
// oldTarget are 260 bytes each.
Pathmend_Outcome Pathmend_retargetByRules(WinX_ShortcutLink* link, const char* shortcutPath,
                                          const CPathmendRules& rules, char* newTarget, char* oldTarget, bool write,
                                          Pathmend_RuleOptions options, Pathmend_Moved* moved, int* pair);
