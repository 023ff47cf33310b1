// New targets stat'ed ahead: a fix knows from its listing where each shortcut will lead, so the
// stats its retarget makes of each new target (whether it is there, PosixFs's access, and its
// facts and its folders', PosixTargetFacts.h) are asked a few shortcuts early, on the workers
// (PosixWorkPool.h), many at once, while the shortcuts before it are read and rewritten. On a share
// each stat is a round trip; asked one shortcut after another they cost the fix their sum.
//
// The path is mapped as written on the caller's thread (no look at the disk); an answer is used
// only when every name was found as written, exactly what the mapping would have chosen, else
// the caller stats as before. An answer is asked once however many shortcuts ahead lead to that
// target (asked again it would wait behind the whole queue), taken by the facts that follow each
// one's existence check, and forgotten once the last of them has taken it; a window of the last
// few hundred asked is kept: an answer is never older than the work of those few shortcuts. The
// folders above the targets are asked once for all the targets of that window that lie in them.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

struct PosixTargetAhead_Stats {
    struct statx target = {};
    std::vector<struct statx> folders; // the target's folders, as PosixTargetFacts_folders names them
};

// Asks for target's stats (a Windows path in the active code page), unless already asked; each
// call is one shortcut that will take the answer.
void PosixTargetAhead_want(const std::string& target);
// Whether target was asked for and found, every name as written (waits for the answer).
bool PosixTargetAhead_found(const std::string& target);
// The stats of a target found, taken by one of the shortcuts that asked for it: once all have,
// a further take asks the disk again.
bool PosixTargetAhead_take(const std::string& target, PosixTargetAhead_Stats* out);
// Forgets every answer (waiting for those still being asked).
void PosixTargetAhead_clear();
