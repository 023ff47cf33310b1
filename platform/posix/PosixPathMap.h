// Windows paths in UTF-8 as PosixFs handles them inside: parsed into a root (drive letter or
// \\server\share) and the names below it, made absolute against the current folder, and mapped
// to and from host paths. Internal to PosixFs; the code-page boundary is in PosixFs.cpp.
#pragma once
#include <string>
#include <vector>

namespace posixfs {

struct WinPath {
    char drive = 0; // A-Z, or 0 for a share
    std::string server, share;
    std::vector<std::string> names;
};

// Parses path (UTF-8, `\` or `/`) into an absolute WinPath with "." and ".." resolved by name.
// False for an empty path, a share without both names, or a relative path with no current folder.
bool parseWindows(const std::string& path, WinPath& out);
std::string formatWindows(const WinPath& p);

// The host path of p; the final name need not exist, every folder above it must. A share is
// looked for in the drive table's unc/ folder first, then among the host's network mounts.
// *there (when given) tells whether the path was found as written, so that a caller asking
// only whether it exists need not look again.
bool toHost(const WinPath& p, std::string& host, bool* there = nullptr);
// The host path p names when every name is spelt on disk as written: no look at the disk, so a
// caller that opens the file anyway tries this first and maps with toHost only when that fails.
bool toHostAsWritten(const WinPath& p, std::string& host);
// The WinPath of an absolute or relative host path through the drive with the longest prefix,
// else through the network share the host mounted that holds it.
bool fromHost(const std::string& host, WinPath& out);

// The program's current folder; null before one could be set.
const WinPath* currentFolder();
void setCurrentFolder(const WinPath& p);
// The process's folder mapped back, else the root of the first mapped drive, else none.
void resetCurrentFolder();
// Drops the current folder, to be found again from the process's folder when a relative path
// first needs it (a command given only absolute paths never maps its folder back).
void forgetCurrentFolder();

} // namespace posixfs
