// Whole-file reads started ahead of their use, on a few threads of their own: on a file server
// each open, stat and read waits a round trip, and a listing that waits for every shortcut in
// turn spends nearly all its time waiting. A read queued here is exactly PosixFile_readWholeAt
// (every check, every refusal and its reason), relative to a folder handle the caller opened;
// its caller takes the bytes, the status and the identity of the file read, in the order it
// queued them, in place of a read of its own.
//
// The threads touch nothing but the system calls of the read and their own job: the caller maps
// its paths and opens its folders itself. They start with the first read queued and end when
// the caller stops the reading ahead (stop, or the destructor).
#pragma once
#include "platform/posix/PosixFileRead.h"
#include "platform/posix/PosixHeldFolder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PosixFile_ReadResult {
    PosixFile_Status status;
    std::vector<uint8_t> bytes;
    PosixFile_Identity identity;
};

class PosixFile_ReadAhead {
public:
    explicit PosixFile_ReadAhead(int threads) : m_threads(threads) {}
    ~PosixFile_ReadAhead() { stop(); }
    PosixFile_ReadAhead(const PosixFile_ReadAhead&) = delete;
    PosixFile_ReadAhead& operator=(const PosixFile_ReadAhead&) = delete;

    // Queues the read of name in folder (shared, so it stays open until the read ends) under
    // key. A folder that could not be opened fails the read at once, as readWholeAt's look
    // would have ("stat" and the open's errno).
    void queue(const std::string& key, std::shared_ptr<const PosixHeldFolder_Handle> folder, const std::string& name,
               PosixFile_ReadLook look);
    // The result of the read queued under key, waited for, and false when none is queued. Reads
    // queued before it were not wanted and are dropped.
    bool take(const std::string& key, PosixFile_ReadResult* out);
    // Drops every read not taken and ends the threads.
    void stop();

private:
    struct Job {
        std::string key, name;
        std::shared_ptr<const PosixHeldFolder_Handle> folder;
        PosixFile_ReadLook look;
        bool done = false;
        PosixFile_ReadResult result;
    };
    void runWorker();

    const int m_threads;
    std::vector<std::thread> m_workers;
    std::deque<std::shared_ptr<Job>> m_order; // the caller's own, in the order queued
    std::mutex m_lock;                        // guards m_todo, m_stopping and every Job's done and result
    std::condition_variable m_work, m_finished;
    std::deque<std::shared_ptr<Job>> m_todo;
    size_t m_sleeping = 0; // workers waiting for a wake
    size_t m_wakes = 0;    // wakes sent that no worker has taken yet
    bool m_stopping = false;
};
