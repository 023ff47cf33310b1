// The files a Samba server's clients hold open, which the kernel does not see: smbd keeps its
// clients' share modes, oplocks and leases in its own locking database, and a file replaced under
// such an open is lost to the client (its later writes go to the old file, which no name leads
// to). smbstatus reads that database as the server does: `smbstatus -L --json` (as Debian 12's
// Samba 4.17 has it; only root may run it) lists each open file with its device and inode (fileid), its
// share's folder and its name there, and each open with its access, sharing and caching.
//
// Measured on Debian 12 (Samba 4.17) with a few open files: smbstatus answers in 20-30 ms; a
// read of locking.tdb through python3-samba's tdb bindings costs 30-40 ms for Python's start with
// the tdb and NDR modules alone, before a record is decoded, and would decode the server's
// internal records itself, outside its locks. smbstatus is the server's own reading, kept in step
// with its format, so it is the one asked: with a deadline (PosixProgram.h), once per two seconds
// for the checks before a rewrite and afresh right before a group's renames
// (PosixFileSambaChecks.h). Where smbstatus fails (not root) but no smbd runs,
// there are no clients and no opens; where one runs, its opens are unknown.
//
// An open is matched by device and inode: the fileid is the file's stat where Samba's default
// file ids are in use (the fileid's device is that of the share's folder); elsewhere (vfs_fileid,
// cluster file systems) the name in the share is looked at instead.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One client's open of a file, as smbstatus gives it.
struct PosixSamba_Open {
    uint64_t devid = 0, inode = 0;    // the fileid
    std::string sharePath, name;      // the share's folder and the file's name in it
    uint32_t access = 0, sharing = 0; // NT access mask and share access (1 read, 2 write, 4 delete)
    std::string caching;              // the oplock or lease held ("BATCH", "RWH"), empty for none
};

// The opens of smbstatus's JSON, in order; false when it is no such listing. A listing without
// open files (the server never had a client) has none.
bool PosixSamba_parseOpens(const std::string& json, std::vector<PosixSamba_Open>* out);
// Whether a replace of the file under this open would be refused by Windows or would lose the
// client's work: the open may change the file (write, append, attributes, extended attributes,
// security, delete), does not share delete, or caches the file (an oplock or a lease). A reader
// that shares delete and caches nothing sees the old file to its end, as on Windows.
bool PosixSamba_blocksReplace(const PosixSamba_Open& open);
// "open by a network client" in words for one open: its access, sharing and caching.
std::string PosixSamba_describe(const PosixSamba_Open& open);

// The server's opens, keyed by device and inode, as far as they block a replace.
struct PosixSamba_Opens {
    bool known = true; // false: smbstatus did not answer (error says why)
    std::string error;
    std::map<std::pair<uint64_t, uint64_t>, PosixSamba_Open> blocking;
};

// The opens now: asked of smbstatus, or, unless fresh, kept from an answer of the last two seconds.
std::shared_ptr<const PosixSamba_Opens> PosixSamba_opens(bool fresh);
// Whether a Samba server (a live process named smbd) runs on this host: looked at in /proc, or,
// unless fresh, kept from a look of the last two seconds. Where none runs there are no clients,
// so the shares need not be asked (testparm costs a process and some 25 ms).
bool PosixSamba_serverRunning(bool fresh);
