// The broken shortcuts of a listing, as check reports them and suggest repairs them: each whose
// target is not there, told apart as missing (its drive or share answers, the file is gone) or
// unreachable (the drive or share is not mapped here, or did not answer in time). Each drive and
// share is asked once, all of them at once (the host's probe, CliPlatform.h); a target is looked at only when
// its place answered, so that no call can hang on a share that does not.
#pragma once
#include "cli/CliArgs.h"
#include "cli/CliListing.h"

#include <string>
#include <vector>

enum CliBroken_Kind { CliBroken_Missing, CliBroken_Unreachable };

struct CliBroken {
    size_t entry = 0; // index into the listing's entries
    CliBroken_Kind kind = CliBroken_Missing;
    std::string place; // "C:" or "\\SERVER\SHARE", active code page; empty when the target has none
    std::string why;   // UTF-8, for the user in the language chosen
};

struct CliBrokenScan {
    CliListing listing;
    std::vector<CliBroken> broken; // in the listing's order
};

// A summary line: count shortcuts of one kind whose targets share the folder prefix.
struct CliBrokenGroup {
    CliBroken_Kind kind = CliBroken_Missing;
    std::string prefix; // "D:\Apps\" (active code page), the longest folder the group's targets share
    size_t count = 0;
};

const char* CliBroken_kindName(CliBroken_Kind kind);
// Lists the folder operand and classifies its shortcuts' targets; false (after telling why) when
// the operand is no folder.
bool CliBroken_scan(const CliArgs& args, CliBrokenScan* out, const CliListing_Listed& listed = {});
// The groups of broken shortcuts, largest first: missing ones by drive or share and first folder,
// unreachable ones by server or drive (a dead server is one group), each case-blind.
std::vector<CliBrokenGroup> CliBroken_groups(const CliBrokenScan& scan);
