// A CPowerCutDisk mounted through FUSE, served on a thread of the suite's own process, so that
// the programs it starts see a real file system (folder descriptors, renames, flushes, locks,
// attributes) and the suite sees the disk's two sides. Each mount is a boot of the machine: the
// kernel's caches start empty, and nothing the last boot left in them survives.
//
// The cut is armed by a count of flushes (fsync, fdatasync of a file, fsync of a folder, in the
// order the requests arrive): the flush with that number is not made, the process that asked
// for it is killed at once with SIGKILL, and every request after it fails (EIO), so that nothing
// more reaches the disk. The disk's durable side is then what a power failure at that moment
// leaves; unmount() puts the disk there. Between two flushes the durable side never changes,
// so cutting before each flush in turn reaches every state a power failure can leave.
//
// Locks (flock, fcntl) stay with the kernel, which keeps them locally for a file system that
// does not take them itself; a syncfs of the mount never reaches a FUSE server (the kernel sends
// it to virtiofs alone), so it makes nothing durable here, as on any FUSE file system.
#pragma once
#include "tests/powercut/PowerCutDisk.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct fuse_session;
struct fuse_lowlevel_ops;

// The requests the mount answers (PowerCutMountOps.cpp), each on the disk of the mount it serves.
const fuse_lowlevel_ops& PowerCut_ops();

class CPowerCutMount {
public:
    CPowerCutMount(CPowerCutDisk* disk, const std::string& mountpoint);
    ~CPowerCutMount();
    CPowerCutMount(const CPowerCutMount&) = delete;
    CPowerCutMount& operator=(const CPowerCutMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& why() const { return m_why; }
    // Cuts at the flush numbered n (from 1) of this mount; 0 never cuts.
    void cutAtFlush(int n);
    bool cutMade();
    // What each flush of this mount was, in order ("fsync /links/a.lnk", "fsync folder /links").
    std::vector<std::string> flushes();
    // Unmounts and leaves the disk as the power failure (at the cut, or now) leaves it.
    void unmount(PowerCut_CutKind kind);

    // The requests' side (PowerCutMountOps.cpp), under the lock.
    CPowerCutDisk* disk() { return m_disk; }
    std::mutex& lock() { return m_lock; }
    bool refused() const { return m_cut; }
    // Counts a flush of ino by the thread pid; false when it is the one to cut at.
    bool passFlush(PowerCut_Ino ino, bool folder, bool dataOnly, int pid);

private:
    CPowerCutDisk* m_disk;
    std::string m_mountpoint, m_why;
    fuse_session* m_session = nullptr;
    std::thread m_loop;
    bool m_mounted = false;
    std::mutex m_lock;
    int m_cutAt = 0;
    bool m_cut = false;
    std::vector<std::string> m_flushes;
};
