// /proc/locks is one line a lock: "7: POSIX  ADVISORY  WRITE 1234 08:01:7864448 0 EOF", a blocked
// request with "->" after its number. Only POSIX and OFDLCK lines are record locks; FLOCK, LEASE
// and DELEG lines are not what a read respects. A line of any other kind, or a record lock
// without its device:inode field, makes the table not understood, so that the probes are made.
//
// The kernel fills a read of the file one page at a time and stops before a line that would not
// fit; a read that left more than the longest line's room unfilled has the whole table.
#include "platform/posix/PosixFileLockTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/statfs.h>
#include <unistd.h>

namespace {
constexpr size_t kRoom = 4096;    // one read of the table: one page of the kernel's text
constexpr size_t kLongLine = 256; // above the longest line the kernel writes

std::string_view nextWord(std::string_view& line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    const size_t end = line.find_first_of(" \t", start);
    const std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    return word;
}

// The inode of a "major:minor:inode" word, false where the word is not one.
bool inodeOf(std::string_view word, ino_t* ino)
{
    const size_t first = word.find(':'), last = word.rfind(':');
    if (first == std::string_view::npos || first == last || last + 1 >= word.size())
        return false;
    ino_t value = 0;
    for (char c : word.substr(last + 1)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + ino_t(c - '0');
    }
    *ino = value;
    return true;
}

// One line's record-locked inode, if it names one; false where the line is not understood.
bool parseLine(std::string_view line, std::vector<ino_t>* inodes)
{
    std::string_view word = nextWord(line); // "7:"
    if (word.empty() || word.back() != ':')
        return false;
    while ((word = nextWord(line)) == "->") {
    }
    if (word == "FLOCK" || word == "LEASE" || word == "DELEG")
        return true;
    if (word != "POSIX" && word != "OFDLCK")
        return false;
    while (!(word = nextWord(line)).empty()) {
        ino_t ino = 0;
        if (inodeOf(word, &ino)) {
            inodes->push_back(ino);
            return true;
        }
    }
    return false;
}

// Whether this process sees every PID the kernel's lock table holds: the first PID namespace,
// with /proc mounted for it (else /proc/self would not name this process).
bool inFirstPidNamespace()
{
    char link[64];
    const ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return n > 0 && std::string_view(link, size_t(n)) == "pid:[4026531836]";
}
} // namespace

bool PosixFile_parseLockTable(std::string_view text, size_t room, std::vector<ino_t>* inodes)
{
    inodes->clear();
    if (text.size() + kLongLine > room)
        return false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) // the kernel ends every line
            return false;
        if (!parseLine(text.substr(0, end), inodes))
            return false;
        text.remove_prefix(end + 1);
    }
    std::sort(inodes->begin(), inodes->end());
    return true;
}

bool PosixFile_locksAllListed(int fd)
{
    struct statfs st;
    if (fd < 0 || fstatfs(fd, &st) != 0)
        return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // F2FS
        return true;
    default:
        return false;
    }
}

PosixFile_LockTable::~PosixFile_LockTable()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool PosixFile_LockTable::read()
{
    m_whole = false;
    if (m_state == 0) {
        m_fd = inFirstPidNamespace() ? open("/proc/locks", O_RDONLY | O_CLOEXEC) : -1;
        m_state = m_fd >= 0 ? 1 : -1;
    }
    if (m_state != 1)
        return false;
    char text[kRoom];
    ssize_t n;
    while ((n = pread(m_fd, text, sizeof text, 0)) < 0 && errno == EINTR) {
    }
    m_whole = n >= 0 && PosixFile_parseLockTable(std::string_view(text, size_t(n)), sizeof text, &m_inodes);
    if (!m_whole) { // too many locks to be worth reading again, or a table not understood
        close(m_fd);
        m_fd = -1;
        m_state = -1;
    }
    return m_whole;
}

bool PosixFile_LockTable::probed(ino_t ino) const
{
    return !m_whole || std::binary_search(m_inodes.begin(), m_inodes.end(), ino);
}
