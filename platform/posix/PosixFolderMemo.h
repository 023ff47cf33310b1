// What the path mapping found of the disk, remembered for one command that only reads: check and
// suggest map thousands of targets that share a few folders, most of them gone, and without a
// memo each target's mapping stats its missing folder again and reads the drive root again to
// match the names without regard to case. While a PosixFolderMemo_Scope lives, each host folder
// a mapping reaches is resolved once (found as spelt, found in another case, or missing), each
// folder whose names had to be matched is read once, and the stat that found a target is kept
// for the caller's own stat of the same path. The memo is a snapshot: a command that changes
// the disk (a fix, an undo) never holds one, and nothing outlives the scope.
#pragma once
#include <string>

struct stat;

class PosixFolderMemo_Scope {
public:
    PosixFolderMemo_Scope();
    ~PosixFolderMemo_Scope();
    PosixFolderMemo_Scope(const PosixFolderMemo_Scope&) = delete;
    PosixFolderMemo_Scope& operator=(const PosixFolderMemo_Scope&) = delete;
};

namespace posixfs {

// Whether a scope holds the memo now.
bool folderMemoOn();
// The host folder that joining root and the first count names stands for, each name matched as
// matchEntry matches it; false when one of them is not there. Only while the memo is on.
bool memoFolder(const std::string& root, const std::string* names, size_t count, std::string& folder);
// matchEntry through the memo: the folder's names read once for every name asked in it.
bool memoMatchEntry(const std::string& dir, const std::string& name, std::string& found);
// stat of host, kept so that memoLastStat answers the same path without asking again.
bool memoStat(const std::string& host);
// The stat memoStat made of host last, when it found host; null otherwise.
const struct stat* memoLastStat(const std::string& host);

} // namespace posixfs
