// A listing's shortcut reads started ahead of their loads, on a few threads. Under Wine each
// read is three requests to the wineserver (open, the file's descriptor, close), each a round
// trip between two processes that costs more than the read itself, and a listing made them one
// after another. Several threads overlap the opens and the closes. The descriptor's fetch they
// cannot overlap: Wine passes descriptors to a process on one socket and so fetches them one
// at a time, under a lock of the process, so a listing still waits out one round trip per
// shortcut however many threads read (2, 4, 8 and 16 threads list 10,000 in the same time;
// bench/dialog_wine), and the listing's main thread spends most of its time waiting here.
//
// Each read is the listing's own (Win32File_readWholeW without an identity: the same share mode,
// the same refusals, the error kept for the load); a load takes the bytes of its path, waiting
// for them if they are still being read (or reading it itself when no thread has begun it),
// and a path never named ahead is read by its load as before. The listing names each shortcut at most
// WinX_ReadsAhead loads before it loads it, so a read is never far from its load. The threads
// live from the listing's hold to its end, which drops whatever was read and not loaded.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CWin32ReadAhead {
public:
    ~CWin32ReadAhead() { stop(); }
    void start();
    // Drops what was not taken and ends the threads.
    void stop();
    // Queues the read of path (in the active code page); false when no thread runs or it does not
    // convert, and then its load reads it itself.
    bool name(const std::string& path);
    // The result of path's read when it was named: true, with *err the read's Win32 error and
    // *bytes what it read. False when path was never named, or was passed over by a load of a
    // path named after it (the caller reads it itself).
    bool take(const std::string& path, std::vector<uint8_t>* bytes, unsigned long* err);

private:
    struct Read {
        std::string path;
        std::wstring wide;
        bool begun = false, done = false;
        unsigned long err = 0;
        std::vector<uint8_t> bytes;
    };
    void work();

    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::deque<std::shared_ptr<Read>> m_reads; // in the order named
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};
