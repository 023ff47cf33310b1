// Rewriting a file on a host path so that it reaches the disk whole or not at all: the new
// bytes go to a temporary file beside the old one (same folder, so the rename cannot cross
// file systems, see PosixFileTemp.h), which gets the old file's owner, group, extended attributes
// and mode (PosixFileMetadata.h) and is flushed; then, if the old file is still the one that was
// read, it is renamed over it and the folder is flushed so that the rename itself is durable.
// Its modification time is the time of the rewrite, as on Windows; nothing else changes.
//
// A rewrite is made in two steps so that a dry run, and anything that must see a rewrite before
// it happens, stands where the real one stands:
//   prepare: every check, in this order: the path resolves (a symlink is resolved and its target
//     rewritten; the link stays a link), names a regular file (FIFOs, devices and sockets are not
//     opened; a rewrite that knows its read opens the file at once, as the read did, without
//     following a symlink or blocking, and refuses what the open finds), which we lock without
//     blocking (flock or fcntl locks of others are respected, see PosixFileLockCheck.h), which is
//     still the file that was read (expected), has no other hard link (a replace would split them:
//     the other names would keep the old bytes), has a write bit (no write bit means read-only,
//     even for root), is neither immutable nor append-only, is writable for the running user as
//     access(W_OK) sees it (ACLs, read-only mounts), in a folder the user may create files in, with
//     an owner, group and attributes the user can carry over;
//   commit: the write itself, and a last look that the file is still the one that was read.
// Where a replace would lose what the file carries (shares, GVfs and other FUSE clients, NFS),
// the checks choose the rewrite in place instead (PosixFileInPlace.h), which needs no folder to
// create files in and no owner or attributes carried over; the commit's steps then write into
// the file itself at the step of the rename, the steps before it doing nothing.
// Refusals and failures leave the old file byte-identical and no temporary file behind (one whose
// removal failed is named in the outcome, and a later run's clean-up removes it). Every
// look, the creation beside and the rename name their file in its folder, held open
// (PosixFileFolder.h), not by its whole path.
//
// In the tree a walk was given the resolution keeps to the link rule (PosixLinkTree.h): every
// folder between the tree's folder and the file is opened with its links judged, and a file that
// is a link is rewritten where it leads only where the rule follows it, and only if the file
// opened there is the one judged; a refusal names the rule's reason.
//
// The commit is itself made of steps (write beside, flush it, last look and rename, flush the
// folder), so that a group of rewrites can share its flushes (PosixFileRewriteGroup.h): each step keeps
// its own checks; only the moments of the flushes move. A step that fails after the rename (the
// folder's flush, the new file's close) cannot undo the change: the outcome is Ok with a warning
// that the change may not be durable.
#pragma once
#include "platform/posix/PosixFileFolder.h"
#include "platform/posix/PosixFileIdentity.h"
#include "platform/posix/PosixFileStatus.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A prepared rewrite: the old file open and locked by us until it ends.
struct PosixFile_Rewrite {
    std::string target;                          // the resolved host path
    std::shared_ptr<const PosixFile_Folder> dir; // its folder, held (PosixFileFolder.h)
    std::string name;                            // target's name in it
    int fd = -1;
    struct stat old = {};
    // From the stat the checks took on opening it: its immutable or append-only flag, where the
    // file system tells it there (else the checks ask FS_IOC_GETFLAGS).
    bool oldFlagsKnown = false, oldImmutable = false;
    // Its attribute names, listed once by the checks for the Samba attribute, the owner rules and
    // the copy (oldAttrsListed false where the listing failed: each asks for itself again).
    bool oldAttrsListed = false;
    std::vector<std::string> oldAttrs;
    // The new image beside the old file, ours (locked) until it is renamed or removed.
    int tempFd = -1;
    std::string tempName;       // its name in dir
    struct stat tempMade = {}; // as created
    bool tempMarked = false;   // it carries our mark (PosixFileTemp.h), to be taken off once renamed
    // Rewritten in place instead (PosixFileInPlace.h), and why: no image beside, the new image
    // kept here until it is written into the file, and the old one to put back where that fails.
    bool inPlaceAllowed = false; // by the journaled road alone (PosixJournalFiles.h), whose note
                                 // can recover it; the journal's own file is always replaced
    bool inPlace = false;
    std::string inPlaceWhy;
    int writeFd = -1; // the file opened for writing by the checks, where it is rewritten in place
    std::vector<uint8_t> image, oldImage;

    // The folder's resolved host path: the key of its naming lane and of its flush. Asked only
    // of a rewrite prepared without failure, whose folder is held.
    const std::string& folder() const { return dir->path; }
    // The image beside's host path, for messages (made when asked: a group holds a thousand).
    std::string tempPath() const { return (dir->path == "/" ? "" : dir->path) + "/" + tempName; }

    PosixFile_Rewrite() = default;
    PosixFile_Rewrite(const PosixFile_Rewrite&) = delete;
    PosixFile_Rewrite& operator=(const PosixFile_Rewrite&) = delete;
    ~PosixFile_Rewrite();
};

// expected: the identity of the file when its bytes were read (PosixFile_readWhole), or null.
PosixFile_Status PosixFile_prepareRewrite(const char* hostPath, const PosixFile_Identity* expected,
                                          PosixFile_Rewrite* rw);
// The same for name in a folder the caller opened and checked itself (the journal's state
// folder): nothing is resolved by path, and a link in name's place is refused, not followed.
PosixFile_Status PosixFile_prepareRewriteAt(std::shared_ptr<const PosixFile_Folder> dir, const std::string& name,
                                            PosixFile_Rewrite* rw);
PosixFile_Status PosixFile_commitRewrite(PosixFile_Rewrite* rw, const uint8_t* data, size_t size);

// The commit step by step. writeBeside: the temporary file, complete, with the old file's
// metadata, not yet flushed; flushBeside: its flush; replaceByBeside: the last look at the old
// file and the rename (the temporary file removed when either fails). A failing step leaves the
// old file as it was and, once the rewrite ends, no temporary file.
PosixFile_Status PosixFile_writeBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size);
// writeBeside in its two parts: the temporary file's creation, the one step that needs the
// folder itself (see PosixWorkPool.h), and its bytes and metadata.
PosixFile_Status PosixFile_createBeside(PosixFile_Rewrite* rw);
PosixFile_Status PosixFile_fillBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size);
// More bytes for the image beside, after its fill: for an image written in pieces.
PosixFile_Status PosixFile_addBeside(PosixFile_Rewrite* rw, const uint8_t* data, size_t size);
PosixFile_Status PosixFile_flushBeside(PosixFile_Rewrite* rw);
PosixFile_Status PosixFile_replaceByBeside(PosixFile_Rewrite* rw);
// Makes the renames into the rewrite's folder durable: its failure, which cannot undo a rename
// made, becomes the warning of each rewrite renamed into that folder (PosixFile_warnNotDurable).
PosixFile_Status PosixFile_flushFolder(const PosixFile_Rewrite& rw);
// outcome with the warning that its rename may not be durable, since the step `failed` failed.
void PosixFile_warnNotDurable(PosixFile_Status* outcome, const PosixFile_Status& failed);
// Removes the image beside, if there is one, while the old file is still locked: outcome (a
// refusal, or Ok for a rewrite given up), with the removal's failure named where it failed. The
// rewrite's end removes it too, but can tell nothing.
PosixFile_Status PosixFile_dropBeside(PosixFile_Rewrite* rw, PosixFile_Status outcome);

// The last look before the rename (or the write in place): Ok while the name still leads to the
// file that was locked and read.
PosixFile_Status PosixFile_stillTheFileRead(const PosixFile_Rewrite& rw);

// Both steps.
PosixFile_Status PosixFile_writeDurably(const char* hostPath, const uint8_t* data, size_t size,
                                        const PosixFile_Identity* expected = nullptr);
