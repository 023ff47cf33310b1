// Network shares the host has mounted by itself, found as a desktop finds them, so that
// \\SERVER\SHARE paths resolve without an entry under the drive table's unc/: the SMB/CIFS and NFS
// mounts of the mount table, FUSE SMB clients (smbnetfs's whole network under one mount, and any
// FUSE client whose mount table entry names //server/share), and the SMB shares GVfs mounts for
// the desktop, every user's. Also the other way: which share a host folder lies in, and the
// network connection behind a drive letter. All names are UTF-8, as on the host.
#pragma once
#include "platform/posix/PosixMountTable.h"

#include <string>
#include <vector>

struct PosixShares_Mount {
    std::string server, share;
    std::vector<std::string> below; // the share's folders shown at the mount point, outermost first
    std::string folder;             // the host folder where the share (or its `below`) appears
    bool nfs = false;
    // smbnetfs: folder holds SERVER/SHARE folders for any server and share, not one share.
    bool serverLayout = false;
    // GVfs lower-cases the share in its folder's name: the name is no spelling to show.
    bool caseKnown = true;
    std::string kind; // the mount's type as shown to the user: "cifs", "nfs4", "gvfs", "fuse.smbnetfs", ...
    long owner = -1;  // GVfs: the user whose session mounted it, else -1
};

// The network mounts of a mount table in /proc/self/mountinfo's form; other mounts are left out.
std::vector<PosixShares_Mount> PosixShares_parseMountInfo(const std::string& text);
// The same from parsed entries (PosixMountTable.h).
std::vector<PosixShares_Mount> PosixShares_fromMountTable(const std::vector<PosixMount_Entry>& mounts);
// A GVfs mount's folder name ("smb-share:server=S,share=SH,user=U"); folder is not set.
bool PosixShares_parseGvfsName(const std::string& name, PosixShares_Mount* out);

// The folders where GVfs shows its mounts, the calling user's first: each gvfsd-fuse mount of the
// mount table (its owner from user_id=), then $XDG_RUNTIME_DIR/gvfs, or ~/.cache/gvfs where
// XDG_RUNTIME_DIR is unset (as under su and sudo, where GVfs falls back to it), for the caller.
struct PosixShares_GvfsFolder {
    std::string folder;
    long owner = -1;
};
std::vector<PosixShares_GvfsFolder> PosixShares_gvfsFolders(const std::vector<PosixMount_Entry>& mounts,
                                                            const char* runtimeDir, const char* home, long caller);
// The user the program works for: SUDO_UID when root runs it through sudo, else the real user.
long PosixShares_caller();

// Where the host's mounts are read: the mount table (also PosixMountTable's) and one GVfs folder
// unless set here (an empty name reads nothing from that source; the table's own gvfsd-fuse
// mounts are still GVfs folders).
void PosixShares_setSources(const std::string& mountInfo, const std::string& gvfsFolder);
void PosixShares_resetSources();
// The host's network mounts now: the mount table's, then GVfs's, the caller's first.
std::vector<PosixShares_Mount> PosixShares_mounts();

// The share's name as the user typed it (FOLDER, --after): where a mount knows the share only in
// lower case (GVfs), this spelling is shown and recorded instead. The first spelling of a share wins.
void PosixShares_noteSpelling(const std::string& server, const std::string& share);
// What share lookups chose among several mounts of one share since the last call (for the user:
// "\\srv\pub: the GVfs mount of user 1000 at ... is used; also mounted at ..."), each once a run.
std::vector<std::string> PosixShares_takeChoices();

// The host folder for \\server\share\names...: the mount of that share whose `below` matches
// the most leading names (ASCII case folded); *used is the count of names it stands for.
bool PosixShares_find(const std::string& server, const std::string& share,
                      const std::vector<std::string>& names, std::string* folder, size_t* used);
// The network mount holding the host path (resolved as far as local file systems go), and the
// share's names down to it.
bool PosixShares_locate(const std::string& hostPath, PosixShares_Mount* mount, std::vector<std::string>* rest);

// The connection behind a mapped drive: \\SERVER\SHARE[\folder] (UTF-8) when the drive table's
// entry for the letter is a symlink into its own unc/ folder, or its folder lies in a mounted
// network share. False for a local drive.
bool PosixShares_driveConnection(char letter, std::string* unc, bool* nfs);
// Whether \\server\share is reached through an NFS mount (else it is taken for an SMB share).
bool PosixShares_isNfs(const std::string& server, const std::string& share);
