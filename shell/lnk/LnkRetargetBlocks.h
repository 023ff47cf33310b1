// The extra-block half of the retarget: which blocks go, which are rewritten, which stay.
// Internal to the codec.
#pragma once
#include "shell/lnk/LnkModel.h"

#include <cstdint>
#include <vector>

namespace lnk {

// Blocks whose content describes or leads to the old target.
bool droppedOnRetarget(uint32_t signature);
bool isTargetStorage(const Lnk_Storage& s);
// The blocks of sc for the new image: dropped ones left out, the environment block replaced by
// env (appended when there was none; left out when env is empty), the property store filtered;
// a new VistaAndAbove block (when not empty) goes right before the environment block, as in
// Windows' UNC links.
std::vector<std::vector<uint8_t>> retargetBlocks(const Lnk_Shortcut& sc, const std::vector<uint8_t>& env,
                                                 const std::vector<uint8_t>& vista);

} // namespace lnk
