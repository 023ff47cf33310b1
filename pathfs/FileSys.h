// The file system as the path modules see it: the handful of C run-time calls they are written
// against (_findfirst, _findnext, _findclose, _stat, _access with mode 0, _getcwd), as one table
// of virtual functions that each host provides. Windows passes them straight to its run-time;
// the POSIX host (platform/posix/PosixFs.h) maps Windows paths onto a Wine-style drive table.
//
// Paths and names are byte strings in the active code page, and a path is always a Windows
// path: drive or UNC root, `\` or `/` separators. The record shapes follow the 32-bit run-time
// (_finddata32_t, 32-bit handles and times) so that the Windows host needs no translation.
#pragma once
#include <cstdint>
#include <functional>

enum {
    FileSys_AttrReadOnly = 0x01,
    FileSys_AttrHidden = 0x02,
    FileSys_AttrSubdir = 0x10,
    FileSys_ModeDir = 0x4000,
    FileSys_ModeFile = 0x8000,
    FileSys_NameMax = 260,
};

struct FileSys_FindData {
    uint32_t attrib;
    int32_t timeCreate;
    int32_t timeAccess;
    int32_t timeWrite;
    uint32_t size;
    char name[FileSys_NameMax];
};

struct FileSys_Stat {
    uint32_t mode; // FileSys_ModeDir for a folder
    uint32_t size;
    int32_t timeWrite;
};

// Which file or folder a path names, whatever the path: two paths name the same one exactly when
// their ids are equal (a folder reached again through a link, a junction or a bind mount).
struct FileSys_Id {
    uint64_t volume;
    uint64_t file;
};

struct FileSys {
    // Starts a search for pattern (a folder, `\` and a name pattern such as "*.*"): the search
    // handle and the first entry, or -1 when nothing matches or the folder cannot be searched.
    virtual int32_t findFirst(const char* pattern, FileSys_FindData* data) = 0;
    // The same search for a caller that reads only the names and the folder bit: a host that can
    // tell a folder from a file without asking for each entry's status may leave the rest of the
    // find data empty for the whole search.
    virtual int32_t findFirstKinds(const char* pattern, FileSys_FindData* data) { return findFirst(pattern, data); }
    // 0 and the next entry, or -1 at the end.
    virtual int findNext(int32_t handle, FileSys_FindData* data) = 0;
    // Whether the entry the last findFirst or findNext gave is known to be a plain file (no
    // folder, FIFO, device or socket), by its status or the type its folder records for it.
    virtual bool foundRegular() { return false; }
    // A walk that reads a folder whole before it hands out the entries hands out path now,
    // with foundRegular as its search gave it: a host that keeps the entry found last for the
    // read that follows it (PosixFs.h) keeps this one in its place.
    virtual void handOut(const char* path, bool regular) { (void)path, (void)regular; }
    virtual int findClose(int32_t handle) = 0;
    // 0 and the status of the path, or -1.
    virtual int stat(const char* path, FileSys_Stat* st) = 0;
    // 0 when the path names an existing file or folder, else -1.
    virtual int access(const char* path) = 0;
    // The current folder into buf (cap bytes, terminated) and buf, or null when it does not fit.
    virtual char* getcwd(char* buf, int cap) = 0;
    // The id of what path names; false when the host cannot tell (then nothing is compared).
    virtual bool identify(const char* path, FileSys_Id* id)
    {
        (void)path, (void)id;
        return false;
    }
    // The folder a listing or a walk was given, before it starts: a host that judges the links
    // below it (the POSIX host's link rule) takes the folder itself, and what leads to it, as
    // the user's choice, and judges each link below it in its searches, reads and rewrites.
    virtual void enterTree(const char* folder) { (void)folder; }

protected:
    ~FileSys() = default;
};

// An entry a search or a walk passes over instead of handing it out, and why, so that nothing is
// passed over in silence: a link the host does not follow, a name no Windows path can hold, a
// folder whose path is too long to be searched. path is the entry's Windows path (a character
// the code page cannot spell is '?'), reason a short phrase as scripts match it, detail a
// sentence for the reader.
struct FileSys_PassedOver {
    const char* path;
    bool folder;
    const char* reason;
    const char* detail;
};
// While a scope lives, what the searches pass over goes to its sink (an inner scope's, while it
// lives); without one it goes nowhere. Searches run on the user-interface thread alone.
class FileSys_PassOverScope {
public:
    explicit FileSys_PassOverScope(std::function<void(const FileSys_PassedOver&)> sink);
    ~FileSys_PassOverScope();
    FileSys_PassOverScope(const FileSys_PassOverScope&) = delete;
    FileSys_PassOverScope& operator=(const FileSys_PassOverScope&) = delete;

private:
    std::function<void(const FileSys_PassedOver&)> m_sink;
    FileSys_PassOverScope* m_outer;
    friend void FileSys_passOver(const FileSys_PassedOver& entry);
};
// Tells the innermost scope's sink, if any.
void FileSys_passOver(const FileSys_PassedOver& entry);

// The host installs its file system once at start-up; tests may install another.
void FileSys_set(FileSys* fs);
// The installed file system, or null before a host installed one.
FileSys* FileSys_get();
