// A new shortcut on the POSIX host: the image of a link at shortcutPath (Windows form) to target,
// with the target's facts taken from the drive table. For the demo, the benchmarks and tests;
// the program itself only rewrites shortcuts.
#pragma once
#include "shell/lnk/LnkCreate.h"

#include <string>
#include <vector>

Lnk_Status PosixNewShortcut_image(const std::string& shortcutPath, const std::string& target,
                                  const Lnk_NewStrings& strings, std::vector<uint8_t>* out);
