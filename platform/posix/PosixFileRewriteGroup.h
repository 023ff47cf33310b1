// Durable rewrites made as a group, so that their flushes are shared: every new image is written
// beside its old file first (PosixFileRewrite.h's steps, each rewrite's own checks and locks), then
// all of them are flushed in one pass (writeback started for all, then each fsync'd, so that the
// device sees one stretch of writes and the file system one commit rather than one per file),
// then the caller's step before any rename (the journal's notes, flushed once), then for each
// member the last look that its old file is still the one that was read and the rename, and at
// the end each folder that got a rename is flushed once. Only then is any member's outcome told:
// a member renamed into a folder whose flush (or its own close) failed is changed, with the
// warning that the change may not be durable; a refused member's image beside is removed and
// the outcome names a removal that failed.
//
// A step that fails for one member refuses that member alone, with its reason; the caller's step
// failing refuses them all. Whatever the moment a power cut or a kill comes, each old file is its
// old image or its new one: nothing is renamed before every image and the caller's notes are on
// the disk, and a rename is atomic. Temporary files a dead group leaves are removed by a later
// run (PosixFileTemp.h).
#pragma once
#include "platform/posix/PosixFileRewrite.h"

#include <functional>
#include <memory>
#include <vector>

struct PosixFile_RewriteGroup {
    std::vector<std::unique_ptr<PosixFile_Rewrite>> members; // prepared, the new image beside
};

// Whether the group holds a rewrite of the file with this device and inode.
bool PosixFile_groupHolds(const PosixFile_RewriteGroup& group, dev_t dev, ino_t ino);
// Flushes, calls beforeRenames, renames and flushes the folders as said above; the members'
// outcomes in the order they were added. The group is empty afterwards. A refused member's lock
// is dropped at once; the old files renamed over, which no name leads to any more, are closed
// on a worker (PosixFile_settleCloses waits for that).
std::vector<PosixFile_Status> PosixFile_commitGroup(PosixFile_RewriteGroup* group,
                                                    const std::function<PosixFile_Status()>& beforeRenames);
// Waits until the old files of the last group committed are closed.
void PosixFile_settleCloses();
