// The lines pathmend-cli fix prints, one per shortcut that matched (changed, missing) or could
// not be opened, in the order of the shortcuts. A real fix's saves are grouped (CliPlatform.h),
// so a shortcut whose save was queued is known to be changed only once its group is committed:
// its line waits for that, and every later line waits for it, so that the output is the one a
// run of saves made one by one prints. A queued save whose commit failed is told as unopenable,
// with the reason the commit gave, never as changed. One changed whose commit failed after its
// rename (its folder's flush, its file's close) is told as changed with a warning that says what
// failed, and counted apart as well. The counts are counted as the lines are printed.
#pragma once
#include "cli/CliArgs.h"
#include "cli/CliListing.h"
#include "cli/CliPlatform.h"
#include "cli/CliRules.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct CliFixCounts {
    int changed = 0, missing = 0, unopenable = 0;
    int warned = 0; // changed, with a warning (the change may not be durable)
    std::vector<CliRules_Count> perPair; // by the pair each line's shortcut took (CliFixLine::pair)
};

struct CliFixLine {
    enum Kind { Changed, Missing, Unopenable } kind;
    CliEntry entry;
    std::string newTarget, workingDir, iconFile; // working folder and icon file: empty where unmoved
    CliUnopenable unopenable;
    uint64_t ticket = 0; // the queued save a "changed" waits for; 0 when it was made or is a dry run's
    std::string warning = {}; // a changed shortcut's: what failed after its rename
    int pair = -1;            // the pair it took, -1 for one that matched none (unopenable)
};

class CliFixLines {
public:
    CliFixLines(const CliArgs& args, const CPathmendRules& rules, CliFixCounts* n)
        : m_args(args), m_rules(rules), m_n(n)
    {
        m_n->perPair.resize(rules.size());
    }
    void add(CliFixLine line);
    // Prints every line whose outcome is known and that no earlier line still holds back.
    void print();

private:
    bool settle(CliFixLine* l);
    void printLine(const CliFixLine& l);

    const CliArgs& m_args;
    const CPathmendRules& m_rules;
    CliFixCounts* m_n;
    std::deque<CliFixLine> m_lines;
    std::map<uint64_t, CliSettled> m_settled;
};
