// Builders of the structures that describe a target, each consistent with one canonical path.
// Internal to the codec; the retarget decides which of them a shortcut gets and with which
// volume or network facts.
#pragma once
#include "shell/lnk/LnkFacts.h"
#include "shell/lnk/LnkLayout.h"
#include "shell/lnk/LnkPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lnk {

// What LinkInfo records about where the target lives.
struct LinkInfoPlace {
    bool network = false;          // a mapped drive or a UNC path: the network part
    std::u16string netName;        // \\server\share (mapped drive)
    uint32_t provider = 0;         // network provider type (WNNC_NET_*)
    uint32_t driveType = Lnk_DriveFixed;
    uint32_t serial = 0;
    std::u16string label;
    std::vector<uint8_t> volumeId; // a VolumeID kept byte for byte; empty: built from the above
    // A local target inside a folder this machine shares: the share's local root as the old
    // link spelled it (ending in '\\'), with netName and provider of the share. Both parts are
    // written, as Windows writes them for such a target.
    std::u16string sharedBase;
};

// My Computer, the volume, one file entry per component.
bool buildDriveIdList(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out);
// The items of a UNC path's IDList (Network, the share, file entries) and the terminal, as the
// VistaAndAbove block holds them (no size field in front).
bool buildNetworkItems(const WinPath& path, const Lnk_TargetFacts& facts, std::vector<uint8_t>* out);
// The VistaAndAbove IDList block around items.
std::vector<uint8_t> vistaBlock(const std::vector<uint8_t>& items);
bool buildLinkInfo(const WinPath& path, const LinkInfoPlace& place, std::vector<uint8_t>* out);
// An environment-variable block holding text in both forms; the icon-environment block has the
// same layout under its own signature.
bool buildEnvBlock(const std::u16string& text, std::vector<uint8_t>* out, uint32_t signature = kSigEnvironment);
// A string-data field (count and characters): UTF-16, or the writer's ANSI code page, which
// must hold the text exactly.
bool buildString(const std::u16string& text, bool unicode, std::vector<uint8_t>* out);
// A FILETIME as the FAT date (high half) and time (low half); 0 when before 1980 or unknown.
uint32_t fatDateTime(uint64_t filetime);

// WNNC_NET_LANMAN: the Windows (SMB) network, the provider of every share Windows names by UNC.
inline constexpr uint32_t kProviderLanman = 0x00020000;

} // namespace lnk
