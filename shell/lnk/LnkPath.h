// Windows paths as the retarget needs them: a drive path (X:\...) or a UNC path
// (\\server\share\...), split into a root and components, and the relative path from a
// shortcut's folder to a target on the same root. Work is done in UTF-16 so that no CP932
// trail byte (0x5C in "ソ" = 0x83 0x5C) is ever mistaken for a separator.
#pragma once
#include <string>
#include <vector>

namespace lnk {

struct WinPath {
    bool unc = false;
    std::u16string root;  // "C:\" or "\\server\share"
    std::u16string server, share;
    std::vector<std::u16string> parts;
};

// False for anything but a canonical absolute path: no "." or "..", no empty components, no
// characters Windows forbids in names. A trailing separator is dropped except on a drive root.
bool parseWinPath(const std::u16string& path, WinPath* out);
std::u16string joinWinPath(const WinPath& p);
// ".\x" or "..\..\x" from the folder of linkPath to target; false when the roots differ.
bool relativePath(const WinPath& link, const WinPath& target, std::u16string* out);

} // namespace lnk
