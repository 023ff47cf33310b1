// The folder of the last shortcut read, kept open while a listing reads its shortcuts one after
// the other, so that each read looks up the shortcut's name in that folder instead of its whole
// path again (a listing reads every shortcut of a folder in a row). Opened as a path handle
// only: it needs no read permission on the folder and reads nothing from it.
//
// A held folder stays the one that was opened even if its path is renamed meanwhile, as the
// walk's own open folder does; it is released when the listing ends, so nothing outlives it.
// Reads running ahead on other threads share the handle (PosixHeldFolder_Handle): it is closed
// when the folder changes or is released and the last of those reads has ended, never under one.
//
// A folder in the tree a walk was given is opened from the tree's folder with its links judged
// (PosixLinkTree.h), and its handle says so (judged), so that the reads in it judge their own
// names' links too; one the rule refuses keeps that refusal for the reads that meet it.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <memory>
#include <string>
#include <string_view>

struct PosixHeldFolder_Handle {
    int fd;
    int err;      // errno of the failed open, where fd is -1
    bool distant; // on a network or FUSE file system, where each request waits a round trip (if asked)
    bool judged = false;      // in the tree a walk was given: its names' links are the rule's
    PosixFile_Status refused; // where fd is -1 because the rule did not follow a link on the way
    PosixHeldFolder_Handle(int f, int e, bool d) : fd(f), err(e), distant(d) {}
    // Why a read in this folder fails when fd is -1: the rule's refusal, or the open's error as
    // the whole path's look would have met it.
    PosixFile_Status failure() const;
    ~PosixHeldFolder_Handle();
    PosixHeldFolder_Handle(const PosixHeldFolder_Handle&) = delete;
    PosixHeldFolder_Handle& operator=(const PosixHeldFolder_Handle&) = delete;
};

class PosixHeldFolder {
public:
    // An open handle of the host folder, or -1 (errno set) when it cannot be opened. The handle
    // tells whether the folder is distant only when asked (askDistant): one more system call.
    int open(std::string_view folder, bool askDistant = false);
    // The handle open() gave last, shared: null before the first open and after release.
    std::shared_ptr<const PosixHeldFolder_Handle> shared() const { return m_handle; }
    void release();

private:
    std::string m_path;
    std::shared_ptr<const PosixHeldFolder_Handle> m_handle;
};
