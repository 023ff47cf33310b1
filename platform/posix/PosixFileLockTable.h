// The record locks the kernel holds, read from /proc/locks once for a batch of reads, so that a
// batch asks the lock probe (PosixFileLockCheck.h) only of the files some process holds a record
// lock on, instead of every file. A read is refused under another process's write record lock;
// a file no process holds a record lock on cannot be refused so, and its probe, a system call
// per shortcut, can only answer "unlocked".
//
// The table stands for the probes only where it sees every lock they would see:
// - on a file system whose locks are the kernel's own table and nothing else (ext2/3/4, XFS,
//   Btrfs, tmpfs, F2FS): a network or cluster file system also asks its server or its peers,
//   whose locks /proc/locks never lists, and an overlay keeps its own;
// - in the first PID namespace: /proc/locks leaves out the locks of processes another namespace
//   cannot see, and F_GETLK does not;
// - while the table is small enough to come in one read (about 60 locks): the kernel makes the
//   text afresh on each read, at a cost that grows with every lock of the machine, and past that
//   a batch's probes cost less, so the table is not read again for the reader's life.
// The table is read after a batch's opens and before its reads, the moment each file's probe
// was made. It is matched by inode number alone (a Btrfs subvolume's stat gives a device the
// table does not): two files of one number only cost a probe more. Blocked requests ("->") and
// read locks are kept too, for the same reason.
#pragma once
#include <sys/types.h>

#include <string_view>
#include <vector>

// The record-locked inodes named by text, one read of /proc/locks of the room given: false where
// the text may not be whole (a line that might not have fitted) or a line is not understood.
bool PosixFile_parseLockTable(std::string_view text, size_t room, std::vector<ino_t>* inodes);
// Whether the folder or file fd lies on a file system whose locks /proc/locks lists whole.
bool PosixFile_locksAllListed(int fd);

class PosixFile_LockTable {
public:
    PosixFile_LockTable() = default;
    ~PosixFile_LockTable();
    PosixFile_LockTable(const PosixFile_LockTable&) = delete;
    PosixFile_LockTable& operator=(const PosixFile_LockTable&) = delete;

    // Reads the table afresh; false where it cannot stand for the probes (read before, too
    // large, unreadable, another PID namespace), and then probed() is true of every inode.
    bool read();
    // Whether a file of this inode number needs its probe, as of the last read.
    bool probed(ino_t ino) const;

private:
    int m_fd = -1;
    int m_state = 0; // 0 not tried, 1 usable, -1 given up
    bool m_whole = false;
    std::vector<ino_t> m_inodes; // sorted
};
