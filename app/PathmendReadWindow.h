// The candidates a listing's walk has found and it has not yet loaded, in the walk's order,
// shared by the dialog and pathmend-cli. Each shortcut is named to the shell-link service as it
// enters (WinX_readShortcutAhead), and loaded as it leaves, WinX_ReadsAhead entries later, taking
// the bytes read meanwhile: a file server's round trips overlap, and a local disk's reads go to
// the kernel in batches, while every shortcut is still loaded, reported and counted in the order
// the walk found it, exactly as without the window. A path too long to open waits its turn too,
// so that its report keeps its place among the others. Where the service reads nothing ahead
// (the platform's own object) the window stays empty and each candidate is loaded as soon as it
// is found. An error the walk raises ends the listing, and what it left in the window is not
// loaded unless the caller drains it.
#pragma once
#include "shell/WinXShortcut.h"

#include <deque>
#include <string>

template <class Read, class TooLong>
class Pathmend_ReadWindow {
public:
    Pathmend_ReadWindow(Read& read, TooLong& tooLong) : m_read(read), m_tooLong(tooLong) {}

    void found(const char* path)
    {
        if (WinX_readShortcutAhead(path) || !m_pending.empty())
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
    // Loads what is left, once the walk has ended.
    void drain()
    {
        while (!m_pending.empty())
            next();
    }

private:
    struct Pending {
        std::string path;
        bool tooLong;
    };
    void push(const char* path, bool tooLong)
    {
        m_pending.push_back({path, tooLong});
        if (m_pending.size() > WinX_ReadsAhead)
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
