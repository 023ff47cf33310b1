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
//
// Each folder also knows its device, its inode and whether it lies on a network or FUSE file system
// (fstatfs, once per open): there a file still open when it is removed is renamed aside by the
// client instead (NFS's .nfsXXXX, FUSE's .fuse_hidden), which some servers fail, so our temporary
// files are closed before their removal (PosixFileTemp.h).
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <string>

struct PosixFile_Folder {
    std::string path; // resolved host path
    int fd = -1;
    bool readable = false; // fd can be flushed (else it is a path handle)
    dev_t dev = 0;         // the file system's device
    ino_t ino = 0;         // the folder's own inode, which a keyed temporary name is bound to
    bool distant = false;  // on a network or FUSE file system (PosixFile_onDistantFs)
    // Whether the running user may create files in it (access W_OK|X_OK): asked once per folder
    // held, not per rewrite (-1 until asked). A right taken away later makes the creation itself
    // fail, with its reason.
    mutable std::atomic<int> creatable{-1};
    // Whether its file system refused a rename that must not replace (RENAME_NOREPLACE), so
    // that our temporary files take their keyed names by a plain rename at once (PosixFileTemp.h).
    mutable std::atomic<bool> noReplaceRefused{false};

    PosixFile_Folder() = default;
    PosixFile_Folder(const PosixFile_Folder&) = delete;
    PosixFile_Folder& operator=(const PosixFile_Folder&) = delete;
    ~PosixFile_Folder();
};

// Whether fd lies on a network file system or a FUSE server's, by the type the kernel reports for
// the mount (not anything the server itself could claim).
bool PosixFile_onDistantFs(int fd);

// named: a folder's host path as written. Its resolution and handle, or null with errno set and,
// where the link rule did not follow a link on the way, *refused (when given) its refusal.
std::shared_ptr<const PosixFile_Folder> PosixFile_holdFolder(const std::string& named, bool keep,
                                                             PosixFile_Status* refused = nullptr);
