// The folders this host exports through a Samba server, so that a rewrite asks the server for
// its clients' opens (PosixSambaOpens.h) only where a client could have the file open. They are
// what `testparm -s` prints (Samba's own reading of smb.conf, its includes and defaults): the
// path of each share. A path with substitutions ("/srv/home/%U") stands for the folder above its
// first substitution ("/srv/home"); the [homes] share without a path, or with one that begins
// with one, stands for every home folder of the user database (getpwent), as Samba serves any
// user's. A printable share is a spool that clients print into and is left out.
// PATHMEND_SMB_CONF names another smb.conf (testparm and smbstatus get it with -s).
//
// testparm not installed means no Samba here: no shares. testparm that exits with an error and
// prints no share because the configuration is missing found none that smbd could serve from:
// no shares either. testparm that cannot load a configuration that is there (one we may not
// read), or that is killed at its deadline or by a signal, leaves the shares unknown, and the
// caller refuses rather than guesses. The answer is kept for two seconds, as the mount table
// is (PosixShares.h): a fix asks for every shortcut's folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct PosixSamba_Shares {
    bool known = true; // false: testparm did not answer (error says why)
    std::string error;
    std::vector<std::string> roots; // resolved host paths, each share's folder
};

// The shares of testparm's output; homes: the home folders that stand for [homes] there.
PosixSamba_Shares PosixSamba_parseShares(const std::string& testparmOut, const std::vector<std::string>& homes);
// Whether a resolved host folder lies at or below one of the shares' roots.
bool PosixSamba_inShare(const PosixSamba_Shares& shares, const std::string& folder);
// The shares now: asked of testparm, or kept from an answer of the last two seconds.
std::shared_ptr<const PosixSamba_Shares> PosixSamba_shares();
// The smb.conf to hand the Samba tools: PATHMEND_SMB_CONF, or empty for their default.
std::string PosixSamba_config();
