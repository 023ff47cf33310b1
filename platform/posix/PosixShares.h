// Network shares the host has mounted by itself, so that \\SERVER\SHARE paths resolve without an
// entry under the drive table's unc/: the SMB/CIFS and NFS mounts of the mount table and the SMB
// shares GVfs mounts for the desktop. Also the other way: which share a host folder lies in, and
// the network connection behind a drive letter. All names are UTF-8, as on the host.
#pragma once
#include <string>
#include <vector>

struct PosixShares_Mount {
    std::string server, share;
    std::vector<std::string> below; // the share's folders shown at the mount point, outermost first
    std::string folder;             // the host folder where the share (or its `below`) appears
    bool nfs = false;
};

// The network mounts of a mount table in /proc/self/mountinfo's form; other mounts are left out.
std::vector<PosixShares_Mount> PosixShares_parseMountInfo(const std::string& text);
// A GVfs mount's folder name ("smb-share:server=S,share=SH,user=U"); folder is not set.
bool PosixShares_parseGvfsName(const std::string& name, PosixShares_Mount* out);

// Where the host's mounts are read: /proc/self/mountinfo and $XDG_RUNTIME_DIR/gvfs unless set
// here (an empty name reads nothing from that source).
void PosixShares_setSources(const std::string& mountInfo, const std::string& gvfsFolder);
void PosixShares_resetSources();
// The host's network mounts now: the mount table's, then GVfs's.
std::vector<PosixShares_Mount> PosixShares_mounts();

// The host folder for \\server\share\names...: the mount of that share whose `below` matches
// the most leading names (ASCII case folded); *used is the count of names it stands for.
bool PosixShares_find(const std::string& server, const std::string& share,
                      const std::vector<std::string>& names, std::string* folder, size_t* used);
// The network mount holding the resolved host path, and the share's names down to it.
bool PosixShares_locate(const std::string& hostPath, PosixShares_Mount* mount, std::vector<std::string>* rest);

// The connection behind a mapped drive: \\SERVER\SHARE[\folder] (UTF-8) when the drive table's
// entry for the letter is a symlink into its own unc/ folder, or its folder lies in a mounted
// network share. False for a local drive.
bool PosixShares_driveConnection(char letter, std::string* unc, bool* nfs);
// Whether \\server\share is reached through an NFS mount (else it is taken for an SMB share).
bool PosixShares_isNfs(const std::string& server, const std::string& share);
