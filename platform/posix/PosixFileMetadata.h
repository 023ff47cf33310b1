// Carrying a file's metadata over to the new file that will replace it: owner and group, every
// extended attribute (POSIX ACLs are system.posix_acl_access, Samba keeps the DOS attributes in
// user.DOSATTRIB and the Windows ACL in security.NTACL), and the mode with all its bits. Owner
// first, because a chown clears setuid and setgid and file capabilities; the mode last, because
// it must end exactly as it was, setuid included. Attributes the new file got by itself (an ACL
// inherited from the folder's default ACL) and the old one lacks are removed, but for our mark
// (PosixFileTemp.h), which the new file keeps until it is renamed (where a killed run left it on
// an old file, it is copied over ours, and goes with it after the rename).
//
// The running user can keep an owner only if it is that owner (or root) and is in the group, and
// only root may set security.* and trusted.* attributes. A file whose metadata cannot be kept
// is not rewritten: keepable() tells beforehand, so that a dry run predicts it; copy() fails
// if any step fails.
#pragma once
#include "platform/posix/PosixFileStatus.h"

#include <sys/stat.h>

#include <string>
#include <vector>

// oldNames: the old file's attribute names where the caller listed them already
// (PosixFile_attributeNames), else null and they are listed here.
PosixFile_Status PosixFile_metadataKeepable(int oldFd, const struct stat& old,
                                            const std::vector<std::string>* oldNames = nullptr);
// made: the new file's stat as it was created (its owner and group, which writing leaves).
PosixFile_Status PosixFile_copyMetadata(int oldFd, const struct stat& old, int newFd, const struct stat& made,
                                        const std::vector<std::string>* oldNames = nullptr);
// The extended attribute names of fd, as the file system lists them; false where it cannot list
// them (*err set) or refuses to list any. A rewrite lists its old file's once, for every check
// and the copy; where this is false, each asks for itself as before.
bool PosixFile_attributeNames(int fd, std::vector<std::string>* out, int* err);
