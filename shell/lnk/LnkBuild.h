// Builders of the structures that describe a target, each consistent with one canonical path.
// Internal to the codec; the retarget decides which of them a shortcut gets.
#pragma once
#include "shell/lnk/LnkFacts.h"
#include "shell/lnk/LnkPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lnk {

// My Computer, the volume, one file entry per component (with the XP-form 0xBEEF0004 long name).
bool buildDriveIdList(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out);
// Local volume form, or the network form for a mapped drive or a UNC path. False when the facts
// do not allow an honest LinkInfo (unknown volume, a network drive without its share).
bool buildLinkInfo(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out);
// An environment-variable block holding text in both forms.
bool buildEnvBlock(const std::u16string& text, std::vector<uint8_t>* out);
// A string-data field (count and characters), UTF-16 or code page.
bool buildString(const std::u16string& text, bool unicode, std::vector<uint8_t>* out);
// A FILETIME as the FAT date (high half) and time (low half); 0 when before 1980 or unknown.
uint32_t fatDateTime(uint64_t filetime);

} // namespace lnk
