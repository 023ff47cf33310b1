// The protections Windows gives a file on a share, which a Samba server keeps where the kernel
// does not see them, as checks of a rewrite (PosixFileRewrite.h, PosixFileRewriteGroup.h):
// - a DOS read-only or system attribute (user.DOSATTRIB, PosixDosAttrib.h) refuses it as
//   read-only, as Windows refuses to write such a file; a DOSATTRIB we cannot decode refuses it
//   too, since it may say so;
// - a file in a share this host exports (PosixSambaShares.h) that a client holds open in a way a
//   replace would break (PosixSambaOpens.h) is refused, "open by a network client"; where the
//   server's opens cannot be learnt (smbstatus only runs as root, or gave no answer), the
//   rewrite is refused with that reason, since it could lose a client's work unseen.
// What is not seen: opens of a Samba server whose smbstatus and testparm are not on PATH, of a
// server of another host or of another program (an NFS server, ksmbd in the kernel), a share
// reaching the file only through a symlink from outside its folder, and an open made between
// the last look and the rename (the group's recheck narrows that to its renames).
#pragma once
#include "platform/posix/PosixFileRewriteGroup.h"

#include <vector>

// In the prepare, with the old file open (rw.fd) and its folder held: the attribute first, then
// the server's opens as kept for two seconds.
PosixFile_Status PosixFile_sambaRefusal(const PosixFile_Rewrite& rw);
// Right before a group's renames: the opens asked afresh, and each member still to be renamed
// (out[i] Ok) that a client now holds open is refused in out.
void PosixFile_sambaRecheck(const PosixFile_RewriteGroup& group, std::vector<PosixFile_Status>* out);
