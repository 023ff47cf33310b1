// What the file system says about a new shortcut target, for the retarget: whether it exists,
// its attributes, times and size, the folders above it, and what is known of its volume.
#pragma once
#include "shell/lnk/LnkFacts.h"

#include <string>

// target: a Windows path in the active code page, as the retarget will write it.
Lnk_TargetFacts PosixTargetFacts_gather(const std::string& target);
