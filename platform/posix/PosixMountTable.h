// Every mount of the host's mount table, and which of them are network places: file systems whose
// answers come from another machine or a user-space server, so that a call on them may wait for
// as long as that server is silent. Reading the table costs one read of /proc/self/mountinfo and
// asks no mounted file system anything, so it is how the program learns where a path would lead
// before it touches it.
//
// A network place is a mount whose type is a network file system (cifs, smb3, smbfs, nfs, nfs4,
// ceph, 9p, afs, glusterfs, ...), a FUSE mount without a block device (fuse, fuse.* such as
// fuse.smbnetfs, fuse.sshfs, fuse.gvfsd-fuse: its server is a process that can stop answering),
// an automount point (autofs: the first touch mounts whatever it stands for), or any other mount
// without a block device of its own (major 0) whose type is not one of the kernel's own in-memory
// or disk file systems (tmpfs, overlay, proc, btrfs, ...), which answer from this machine. fuseblk
// (ntfs-3g and the like) sits on a disk of this machine and is local like ext4.
#pragma once
#include <string>
#include <vector>

struct PosixMount_Entry {
    std::string point;   // the mount point, unescaped
    std::string root;    // the mounted file system's folder shown there ("/" unless a bind mount)
    std::string type;    // "cifs", "fuse.smbnetfs", ...
    std::string source;  // "//server/share", "smbnetfs", ...
    std::string options; // the file system's own options ("rw,user_id=1000,...")
    unsigned major = 0;  // of the device; 0 for a file system without a block device
    bool network = false;
};

// The lines of a table in /proc/self/mountinfo's form, in its order (a later mount on the same
// point hides an earlier one).
std::vector<PosixMount_Entry> PosixMountTable_parse(const std::string& text);
// Whether a mount of that type and device major is a network place (see above).
bool PosixMountTable_isNetwork(const std::string& type, unsigned major);
// The kernel's \040-style escapes of a mountinfo field undone.
std::string PosixMountTable_unescape(const std::string& field);

// Where the table is read: /proc/self/mountinfo unless set here (empty: no mounts at all).
void PosixMountTable_setSource(const std::string& path);
void PosixMountTable_resetSource();
// The host's mounts now, read again when the last reading is two seconds old.
std::vector<PosixMount_Entry> PosixMountTable_current();
// The mount that holds the resolved absolute path: the last mount on the longest mount point that
// is the path or one of its folders. False when the table has none (a made-up table in the tests).
bool PosixMountTable_holding(const std::string& path, PosixMount_Entry* mount);
