// The drive table behind PosixFs: which host folder each drive letter and each UNC share stands
// for, and the case-insensitive match of one name inside a host folder. Internal to PosixFs.
#pragma once
#include <string>

namespace posixfs {

// The host folder (resolved, no trailing `/` except for /) of drive letter A-Z; empty when the
// drive is not mapped.
const std::string& driveFolder(char letter);
// The host folder of \\server\share, matched like any component; false when it is not mapped.
bool shareFolder(const std::string& server, const std::string& share, std::string& folder);
// Reads the table again from the environment.
void reloadDrives();

// The entry of host folder dir named name: itself when it exists, else the one entry equal to it
// with ASCII letters folded. False when there is none, or more than one.
bool matchEntry(const std::string& dir, const std::string& name, std::string& found);

std::string joinHost(const std::string& dir, const std::string& name);

} // namespace posixfs
