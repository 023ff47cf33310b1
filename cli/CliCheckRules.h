// check --rules: what a rules file would do to the broken shortcuts, without writing anything.
// Each broken shortcut takes the pair fix would give it (the longest before, CPathmendRules),
// and its new target is looked for by the retarget rule's own existence test, so that "would
// fix" here is what fix changes there. The places of the new targets are asked first, all at
// once, as check asks the old ones (PosixPlaceProbe.h): a new target on a share that does not
// answer stays broken with that reason instead of hanging the run.
#pragma once
#include "app/PathmendRules.h"
#include "cli/CliBroken.h"

#include <string>
#include <vector>

struct CliCheck_Fix {
    int pair = -1;         // the pair the shortcut takes, -1 for none
    std::string newTarget; // where that pair leads it, active code page
    bool fixes = false;    // the new target is there
    std::string why;       // UTF-8: why it does not fix, where a pair matched
};

// For each of scan.broken, in its order.
std::vector<CliCheck_Fix> CliCheck_applyRules(const CliArgs& args, const CPathmendRules& rules,
                                              const CliBrokenScan& scan);
