// Windows paths taken apart by name, as check groups targets and suggest compares them: the
// root (drive or share) and the names below it, separators `\` and `/`, a CP932 trail byte 0x5C
// never taken for one; and the ASCII-only case folding Windows file systems compare names with.
#pragma once
#include <string>
#include <vector>

// The names of a Windows path after its root (the last name, the file's, left out when withLast
// is false); root receives "C:" or "\\server\share". Empty, and root empty, without a root.
std::vector<std::string> CliPath_split(const std::string& path, std::string* root, bool withLast);
// ASCII upper case, other bytes as they are (double-byte characters' trail bytes included).
std::string CliPath_folded(const std::string& s);
