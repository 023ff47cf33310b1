// Why a path does not map between Windows and the host, in words for the user: which drive table
// is in use, and what it (or the host's mounts) lacks. Texts are UTF-8.
#pragma once
#include <string>
#include <vector>

// The drive table in use and where shares come from, in one line.
std::string PosixFs_tableDescription();
// Empty when the Windows path (active code page) maps onto the host and every folder above its
// last name exists; else what is missing: the drive, the share, or the first missing folder.
std::string PosixFs_unmappedReason(const char* winPath);
// Why a host path (UTF-8) has no Windows path: no drive and no network share holds it.
std::string PosixFs_unmappedHostReason(const char* hostPath);
// The drive table and the shares in use, one line each (the first is the description above):
// each drive with its host folder and whether it is local or on a network mount (its type and
// source, and what the run's probes found), the table's unc/ entries, then the host's share
// mounts with their folders and kinds. Touches no network place.
std::vector<std::string> PosixFs_tableLines();
