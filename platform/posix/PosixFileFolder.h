// The folder a rewrite writes into, resolved and held open, so that every look, the image
// beside's creation and the rename name their file inside it instead of walking the whole path
// again. On a share each name of a path costs a round trip per look, and a rewrite looks at its
// file and its image beside seven or eight times; made relative to the folder, each costs one.
//
// A rewrite that knows which file it read keeps the folder's resolution and handle for the rest
// of the run, shared by the rewrites of all threads: a fix writes many shortcuts per folder. A
// folder renamed or remade meanwhile can only lead to a file other than the one read, which the
// identity checks refuse, or to the same file under its new name. A rewrite without an identity
// (the journal's own files) resolves and opens its folder afresh, and writes where the path names
// now. The handle is opened for reading where the folder allows it, since the folder's flush
// needs that; where only search is allowed, it is a path handle, and the flush is skipped as an
// open of the folder for it would fail too.
//
// A folder in the tree a walk was given is opened from the tree's folder with every link on the
// way judged (PosixLinkTree.h), so that a rewrite never reaches a place the walk would not; its
// resolved path is the one the handle has (as the kernel names it), not a second resolution of
// the name that a swap could lead elsewhere.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <memory>
#include <string>

struct PosixFile_Folder {
    std::string path; // resolved host path
    int fd = -1;
    bool readable = false; // fd can be flushed (else it is a path handle)

    PosixFile_Folder() = default;
    PosixFile_Folder(const PosixFile_Folder&) = delete;
    PosixFile_Folder& operator=(const PosixFile_Folder&) = delete;
    ~PosixFile_Folder();
};

// named: a folder's host path as written. Its resolution and handle, or null with errno set and,
// where the link rule did not follow a link on the way, *refused (when given) its refusal.
std::shared_ptr<const PosixFile_Folder> PosixFile_holdFolder(const std::string& named, bool keep,
                                                             PosixFile_Status* refused = nullptr);
