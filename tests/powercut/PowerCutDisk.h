// The disk a power cut is played on: a tree of folders and files in memory, each held twice, as
// the running system sees it and as it would come back after the power failed. A file's bytes
// (and, by fsync, its mode, owner and attributes) reach the durable side at its fsync or
// fdatasync; a folder's names (create, mkdir, rename, unlink, all name operations within it) at
// the folder's own fsync. That is what a program may count on from any POSIX file system, and
// no more: ext4 and XFS often keep more, but a program that is safe here is safe there.
//
// cut() is the power failure: everything goes back to its durable side, and what no durable
// name leads to any more is gone. A second kind of cut keeps every name and attribute made
// before it and only the bytes as flushed, as a file system that committed its metadata journal
// just before the failure leaves it (the files created and never flushed come back empty).
// The disk knows nothing of FUSE: PowerCutMount.h serves it to the kernel. Node 1 is the root.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using PowerCut_Ino = uint64_t;

struct PowerCut_Meta {
    mode_t mode = 0; // with the type bits
    uid_t uid = 0;
    gid_t gid = 0;
    struct timespec mtime = {}, ctime = {};
    std::map<std::string, std::string> xattrs;
    bool operator==(const PowerCut_Meta& o) const;
};

struct PowerCut_Node {
    PowerCut_Meta meta, durableMeta;
    std::string data, durableData;                               // a file's bytes
    std::map<std::string, PowerCut_Ino> entries, durableEntries; // a folder's names
    uint32_t links = 0;                                          // current names of a file
};

enum PowerCut_CutKind { PowerCut_FlushedOnly, PowerCut_NamesKept };

class CPowerCutDisk {
public:
    CPowerCutDisk();

    // What the running system sees. Each returns 0 or an errno value.
    int lookup(PowerCut_Ino folder, const std::string& name, PowerCut_Ino* ino) const;
    int stat(PowerCut_Ino ino, struct stat* st) const;
    int make(PowerCut_Ino folder, const std::string& name, mode_t mode, uid_t uid, gid_t gid, PowerCut_Ino* ino);
    int unlink(PowerCut_Ino folder, const std::string& name, bool isFolder);
    int rename(PowerCut_Ino from, const std::string& name, PowerCut_Ino to, const std::string& toName, bool noReplace);
    int read(PowerCut_Ino ino, off_t at, size_t size, std::string* out) const;
    int write(PowerCut_Ino ino, off_t at, const char* bytes, size_t size);
    int truncate(PowerCut_Ino ino, off_t size);
    int setMeta(PowerCut_Ino ino, const mode_t* mode, const uid_t* uid, const gid_t* gid, const struct timespec* mtime);
    int getXattr(PowerCut_Ino ino, const std::string& name, std::string* value) const;
    int setXattr(PowerCut_Ino ino, const std::string& name, const std::string& value, int flags);
    int removeXattr(PowerCut_Ino ino, const std::string& name);
    int listXattrs(PowerCut_Ino ino, std::string* names) const; // each name and its NUL
    int entries(PowerCut_Ino folder, std::vector<std::pair<std::string, PowerCut_Ino>>* out) const;
    // fsync (dataOnly: fdatasync) of a file or a folder.
    int flush(PowerCut_Ino ino, bool dataOnly);

    void cut(PowerCut_CutKind kind);
    // Everything current made durable, as a clean shutdown leaves it: for the scenes' set-up.
    void settle();
    // A path from the root that leads to ino ("/a/b"), or "?" when none does.
    std::string pathOf(PowerCut_Ino ino) const;

    // The scenes' set-up and checks, by path from the root ("links/a.lnk").
    PowerCut_Ino at(const std::string& path) const; // 0 when nothing is there
    PowerCut_Ino makePath(const std::string& path, mode_t mode, const std::string& data = "");
    const PowerCut_Node* node(PowerCut_Ino ino) const;

private:
    PowerCut_Node* find(PowerCut_Ino ino);
    const PowerCut_Node* find(PowerCut_Ino ino) const;
    void touch(PowerCut_Node* n, bool data);
    void recount();

    std::map<PowerCut_Ino, PowerCut_Node> m_nodes;
    PowerCut_Ino m_next = 2;
};
