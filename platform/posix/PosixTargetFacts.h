// What the file system says about a new shortcut target, for the retarget: whether it exists,
// its attributes, times and size, the folders above it, and what is known of its volume.
#pragma once
#include "shell/lnk/LnkFacts.h"

#include <sys/stat.h>

#include <string>
#include <vector>

// target: a Windows path in the active code page, as the retarget will write it. The stats come
// from PosixTargetAhead.h where they were asked ahead and found, else from the disk now.
Lnk_TargetFacts PosixTargetFacts_gather(const std::string& target);
// The folders above target whose facts go with it (not the root: X:\ or \\server\share\).
std::vector<std::string> PosixTargetFacts_folders(const std::string& target);
// What each stat asks for.
constexpr unsigned PosixTargetFacts_statxMask = STATX_BASIC_STATS | STATX_BTIME;
