// The rewrite in place: where replacing a shortcut (a new file beside it, renamed over it) would
// lose what the file carries, its new image is written into the file itself, as Windows' own
// shell saves a shortcut, so that the file keeps its identity and everything kept with it.
//
// Which way a file system takes is decided from its mount type (PosixMountTable.h):
//   - cifs, smb3, smbfs: the server's NT ACL, DOS attributes, alternate streams and creation
//     time are no ordinary attributes a new file can be given (the kernel shows some of them as
//     system.cifs_acl, user.cifs.dosattrib, user.cifs.creationtime), and a file renamed over gets
//     the folder's inherited ACL;
//   - nfs, nfs4: the ACL and attributes are the server's;
//   - GVfs's FUSE mount (fuse.gvfsd-fuse) refuses fchmod, fchown and attributes on a new file;
//   - FUSE SMB clients (fuse.smbnetfs, any fuse.* of an smb:// source): the server's attributes;
//   - any other network place whose new file could not get the old one's owner or privileged
//     attributes, or that refuses to set a mode (a no-op fchmod of the old file, its mode
//     unchanged, tells; only its change time moves, on a network place), where the replace's
//     metadata copy would fail: so that a dry run, which stops after the checks, meets what the
//     real run would meet.
// Local disks (and the Samba server's own folder, an ordinary disk whose attributes root
// carries over) keep the replace, which reaches the disk whole or not at all.
//
// The checks open the file again for writing, by name in its held folder, without truncation,
// and check it to be the file that was locked and read; a file system that cannot write into a
// file (GVfs's FUSE mount: EOPNOTSUPP, its writes replace the file whole on the server, as was
// measured against Samba) is refused there, "cannot be rewritten in place", in the dry run too.
// The write itself, once the journal holds the old and the new image (JournalWrite.h): the new
// image written from offset 0, flushed, the file cut to its length
// (ftruncate), flushed, then read back through the locked descriptor and compared. Where a step
// fails, the old image is written back the same way; where that fails too, the file is left
// torn, which the next fix of its folder or an undo recognises from the journal and restores
// (journal/JournalTorn.h), and the outcome says so.
#pragma once
#include "platform/posix/PosixFileRewrite.h"
#include "platform/posix/PosixMountTable.h"

#include <string>

// Why a mount of this kind takes the rewrite in place by its type alone; empty when it does not.
std::string PosixFile_inPlaceReason(const PosixMount_Entry& mount);
// Decides rw's way (rw->inPlace, rw->inPlaceWhy) once the old file is open, locked and found
// writable, where rw->inPlaceAllowed (else it is replaced, as before); in place, the file is
// opened for writing (rw->writeFd), or refused where the file system cannot write into it.
PosixFile_Status PosixFile_chooseWay(PosixFile_Rewrite* rw);
// The write in place of rw->image (see above).
PosixFile_Status PosixFile_writeInPlace(PosixFile_Rewrite* rw);
// Whether a rewrite in place can have happened in the host folder (or, with below, in a folder
// under it): a network mount holds it or is mounted under it. Elsewhere a shortcut is always
// replaced, so no rewrite in place can have left one half-written, and a fix need not read the
// journal to look for such shortcuts.
bool PosixFile_mayHoldInPlaceRewrites(const std::string& hostFolder, bool below);
// "replace", or "in place (why)": how rw, prepared, would be rewritten. The words are show --json's
// machine value, English in every language; why is in the user's (PosixFile_inPlaceReason).
std::string PosixFile_wayText(const PosixFile_Rewrite& rw);
