// The queue of a group of journaled rewrites (a fix of many shortcuts), worked ahead on other
// threads. A rewrite added is checked, its old image read from the locked file and its new image
// written beside it on a worker (PosixWorkPool.h), while the caller reads and matches the next
// shortcuts: on a share each of those steps is a round trip, and a group's are made together.
//
// What must keep one order stays on the caller's thread, at the commit: each member's journal
// note, in the order the rewrites were added (the journal is the caller's), then the group's
// commit (PosixFileRewriteGroup.h: images flushed, the notes appended once and flushed, every last look
// and rename, each folder flushed). A member refused by a check is told at the commit, with the
// reason the check gave, in its place among the outcomes; no outcome is told before the commit,
// so nothing can be reported changed before its new image and its rename are durable.
#pragma once
#include "platform/posix/PosixFileIdentity.h"
#include "platform/posix/PosixFileStatus.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PosixJournal_Queue {
public:
    // unmapped: the refusal of a shortcut whose path maps onto no file.
    explicit PosixJournal_Queue(std::function<PosixFile_Status(const std::string& winPath)> unmapped);
    ~PosixJournal_Queue();
    PosixJournal_Queue(const PosixJournal_Queue&) = delete;
    PosixJournal_Queue& operator=(const PosixJournal_Queue&) = delete;

    // hostPath is winPath mapped, by PosixFs_toHostPath or, with asWritten, as written: where
    // nothing is there as written, the commit maps it name by name (on the caller's thread, as
    // the mapping must be) and checks it again. With expected (the identity the bytes were read
    // with) the rewrite is left to a worker; without it, the caller waits for its checks, so
    // that the queue always knows which file each member holds.
    void add(const std::string& winPath, const std::string& hostPath, const PosixFile_Identity* expected,
             std::vector<uint8_t> image, bool asWritten);
    // Whether a member holds (or, being checked, will hold only) the file with this identity.
    bool holds(dev_t dev, ino_t ino) const;
    size_t size() const { return m_staged.size(); }
    // Waits until every member's checks are done, so that a refused one holds no lock: true when
    // there were members, whose checks may have held a file a read just found locked.
    bool settleChecks();
    // Each member's outcome in the order added; the queue is empty afterwards, every lock dropped.
    std::vector<PosixFile_Status> commit();

private:
    struct Staged;
    void remap(Staged* s);

    std::function<PosixFile_Status(const std::string&)> m_unmapped;
    std::vector<std::unique_ptr<Staged>> m_staged;
};
