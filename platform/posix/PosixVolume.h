// The volume behind a drive letter of the drive table, as a shortcut's LinkInfo records it: its
// type, serial and label, or the network connection of a mapped drive.
#pragma once
#include "shell/lnk/LnkFacts.h"

#include <cstdint>
#include <string>

// Fills the volume part of facts (volumeKnown, driveType, serial, label, netName,
// networkProviderType) for drive letter A-Z; leaves it unknown for a drive that is not mapped.
void PosixVolume_driveFacts(char letter, Lnk_TargetFacts* facts);
// The network part for \\server\share (UTF-8): a remote target with its provider.
void PosixVolume_shareFacts(const std::string& server, const std::string& share, Lnk_TargetFacts* facts);

// The serial Windows shows for a file system known by the UUID text Linux gives it: FAT's
// XXXX-XXXX and NTFS's 16 hex digits are the volume's own serial (NTFS: its low 32 bits), a
// 128-bit UUID is folded by XOR of its four little-endian 32-bit words. False for other text.
bool PosixVolume_serialFromUuid(const std::string& uuid, uint32_t* serial);

// Where the file systems' UUIDs are found, as names of entries that lead to their block devices:
// /dev/disk/by-uuid unless set here (an empty name: nowhere, so statfs's f_fsid serves).
void PosixVolume_setUuidFolder(const std::string& folder);
void PosixVolume_resetUuidFolder();

enum : uint32_t { PosixVolume_ProviderLanMan = 0x00020000, PosixVolume_ProviderNfs = 0x00420000 };
