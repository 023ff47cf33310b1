// What the file system says about a new shortcut target on Windows, for the retarget done by
// our codec: the find data of the target and of each folder above it, and its volume.
#pragma once
#include "shell/lnk/LnkFacts.h"

#include <string>

// target: a Windows path in the active code page.
Lnk_TargetFacts Win32TargetFacts_gather(const std::string& target);
