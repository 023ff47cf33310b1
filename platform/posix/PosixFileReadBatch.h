// Whole-file reads of a local folder's shortcuts, made a batch at a time through one io_uring:
// the opens of a batch go to the kernel in one request, then its reads, then its closes. On a
// local disk whose files are cached a read of a shortcut is five system calls and little else,
// and entering the kernel is a good part of their cost; a batch enters it three times for all
// its files, and once more for each file's stat and lock probe, which io_uring has no request
// for. Both stay: the stat is the check that what was opened is a regular file within the cap
// (a name can change between the walk's look and the open) and gives the size and identity, and
// io_uring's statx runs on a worker thread, slower than the call; the probe of a file nobody
// locks takes no lock of the kernel's, while reading the kernel's lock table (/proc/locks) once
// a batch instead takes the locks every lock operation of the machine takes, and cost more than
// the batch's probes (19 us a read inside a listing, against some 17 us for 64 probes). A read made here is exactly PosixFile_readWholeAt (every check in its order, every
// refusal with its reason and the failing step's errno) relative to a folder handle the caller
// opened; its caller takes the bytes, the status and the identity in place of a read of its own.
//
// A batch runs when the first of its reads is taken, on the caller's thread: no thread of its
// own, and no file of it is open once the batch has run. Where the system refuses io_uring (an
// old kernel, a container's seccomp filter, io_uring_disabled) available() says so once, and the
// caller reads each file itself.
#pragma once
#include "platform/posix/PosixFileReadAhead.h"

#include <deque>
#include <memory>
#include <string>

class PosixFile_ReadBatch {
public:
    // ring false: never set one up, as where the system refuses it (for the tests).
    explicit PosixFile_ReadBatch(bool ring = true);
    ~PosixFile_ReadBatch();
    PosixFile_ReadBatch(const PosixFile_ReadBatch&) = delete;
    PosixFile_ReadBatch& operator=(const PosixFile_ReadBatch&) = delete;

    // Whether reads can be batched here: io_uring set up, on the first call.
    bool available();
    // Queues the read of name in folder under key; as PosixFile_ReadAhead::queue.
    void queue(const std::string& key, std::shared_ptr<const PosixHeldFolder_Handle> folder, const std::string& name,
               PosixFile_ReadLook look);
    // The result of the read queued under key, running its batch if it has not run, and false
    // when none is queued. Reads queued before it were not wanted and are dropped.
    bool take(const std::string& key, PosixFile_ReadResult* out);
    // Drops every read not taken.
    void stop() { m_jobs.clear(), m_ran = 0; }

private:
    struct Job {
        std::string key, name;
        std::shared_ptr<const PosixHeldFolder_Handle> folder;
        PosixFile_ReadLook look = PosixFile_LookFirst;
        PosixFile_ReadResult result;
        bool done = false; // result is final (the file may still be open until its close)
        int fd = -1;
    };
    struct Ring;
    void run();
    void openAll(size_t from, size_t to);
    void readAll(size_t from, size_t to);
    void closeAll(size_t from, size_t to);

    std::deque<Job> m_jobs; // in the order queued; the first m_ran of them have run
    size_t m_ran = 0;
    std::unique_ptr<Ring> m_ring;
    int m_state = 0; // 0 not yet tried, 1 set up, -1 refused
};
