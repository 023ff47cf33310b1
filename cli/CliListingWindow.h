// The candidates a walk has found and the listing has not yet read, in the walk's order. Each
// shortcut's read starts on the host's threads as it enters (PosixShellLink_readAhead) and the
// listing loads it as it leaves, some entries later, taking those bytes: the round trips of a
// file server overlap while every shortcut is still loaded, reported and counted in the order the
// walk found it, exactly as without the window. A path too long to open waits its turn too, so
// that its report keeps its place among the others. Where nothing reads ahead (a local disk) the
// window stays empty and each candidate is loaded as soon as it is found. An error the walk
// raises ends the listing, and what it left in the window is not loaded.
#pragma once
#include "platform/posix/PosixShellLink.h"

#include <deque>
#include <string>

template <class Read, class TooLong>
class CliListingWindow {
public:
    CliListingWindow(Read& read, TooLong& tooLong) : m_read(read), m_tooLong(tooLong) {}

    void found(const char* path)
    {
        if (PosixShellLink_readAhead(path) || !m_pending.empty())
            push(path, false);
        else
            m_read(path);
    }
    void foundTooLong(const char* whole)
    {
        if (m_pending.empty())
            m_tooLong(whole);
        else
            push(whole, true);
    }
    // Reads what is left, once the walk has ended.
    void drain()
    {
        while (!m_pending.empty())
            next();
    }

private:
    // Two reads in flight per thread, so that a thread that finishes finds the next one waiting.
    enum { Depth = 2 * PosixShellLink_ReadAheadThreads };
    struct Pending {
        std::string path;
        bool tooLong;
    };
    void push(const char* path, bool tooLong)
    {
        m_pending.push_back({path, tooLong});
        if (m_pending.size() > Depth)
            next();
    }
    void next()
    {
        const Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        if (p.tooLong)
            m_tooLong(p.path.c_str());
        else
            m_read(p.path.c_str());
    }

    Read& m_read;
    TooLong& m_tooLong;
    std::deque<Pending> m_pending;
};
