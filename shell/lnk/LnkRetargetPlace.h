// Where LinkInfo says the new target lives: the decision between the host's facts and what the
// old shortcut recorded. Internal to the codec.
#pragma once
#include "shell/lnk/LnkBuild.h"
#include "shell/lnk/LnkModel.h"

namespace lnk {

LinkInfoPlace linkInfoPlace(const Lnk_Shortcut& old, const WinPath& path, const Lnk_TargetFacts& facts);

} // namespace lnk
