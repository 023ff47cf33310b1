// Why a path does not map between Windows and the host, in words for the user: which drive table
// is in use, and what it (or the host's mounts) lacks. Texts are UTF-8.
#pragma once
#include <string>

// The drive table in use and where shares come from, in one line.
std::string PosixFs_tableDescription();
// Empty when the Windows path (active code page) maps onto the host and every folder above its
// last name exists; else what is missing: the drive, the share, or the first missing folder.
std::string PosixFs_unmappedReason(const char* winPath);
// Why a host path (UTF-8) has no Windows path: no drive and no network share holds it.
std::string PosixFs_unmappedHostReason(const char* hostPath);
