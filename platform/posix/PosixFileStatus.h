// The outcome of a whole-file read or a durable write on a host path. Refused means the file
// was left alone on purpose (read-only, locked, changed meanwhile...); Failed is a fault of the
// moment (disk full, I/O error). Shortcut access reports either as error 998 like any other load
// or save failure; the reason and the message (which names the failing step and the system's
// error text) are kept for callers that say why, such as pathmend-cli. A rewrite made whose
// durability is in doubt is Ok with a warning: the new image is in place and cannot be taken back.
#pragma once
#include <string>

enum PosixFile_Result { PosixFile_Ok, PosixFile_Refused, PosixFile_Failed };

enum PosixFile_Reason {
    PosixFile_NoReason,
    PosixFile_ReadOnly,      // no write bit, or a read-only file system
    PosixFile_Permission,    // the running user may not write the file or its folder
    PosixFile_DiskFull,      // ENOSPC or EDQUOT
    PosixFile_Locked,        // another process holds a lock we respect
    PosixFile_Immutable,     // the immutable or append-only flag
    PosixFile_Changed,       // another program changed the file after we read it
    PosixFile_NameTooLong,   // a name or path beyond the system's or Windows' limits
    PosixFile_NotRegular,    // a folder, FIFO, device or socket
    PosixFile_HardLinked,    // other names share the file; a replace would split them
    PosixFile_OwnerNotKept,  // the new file could not get the old one's owner or group
    PosixFile_AttrNotKept,   // an extended attribute, ACL or the mode could not be carried over
    PosixFile_NotFound,
    PosixFile_TooLarge,      // beyond the read cap
    PosixFile_NotShortcut,   // the codec refused the bytes
    PosixFile_NotWritable,   // the codec refused to build the new image
    PosixFile_IoError,       // any other system error
    PosixFile_NotJournaled,  // the journal could not note the rewrite, so it was not made
    PosixFile_NotEncoded,    // a name that is not text in the locale's encoding, which the codec needs
    PosixFile_LinkToFolder,  // a link below the given folder to another owner's folder (PosixLinkRule.h)
    PosixFile_LinkToFile,    // a link below the given folder to another owner's file
    PosixFile_LinkRefused,   // a link --links never refuses, or one changed while it was judged
    PosixFile_BadName,       // a name no Windows path can hold (a character Windows forbids)
    PosixFile_NameNotSpelt,  // a name the active code page cannot spell
    PosixFile_OpenByClient,  // a client of this host's Samba server holds the file open
    PosixFile_ClientsUnknown, // in a Samba share whose server's opens could not be learnt
};

struct PosixFile_Status {
    PosixFile_Result result = PosixFile_Ok;
    PosixFile_Reason reason = PosixFile_NoReason;
    int err = 0; // errno of the failing call, 0 when refused by our own checks
    std::string message;
    // A change that was made (Ok) but that a step after its rename failed: the flush of its folder
    // or the close of its new file (the change may not survive a power cut), or the removal of our
    // mark from it (PosixFileTemp.h). What failed, for the user to see; empty when all went well.
    std::string warning;
};

// A short English phrase for the reason ("read-only", "disk full", ...), as scripts match it.
const char* PosixFile_reasonText(PosixFile_Reason reason);
// The reason a system error stands for (EROFS read-only, EACCES permission, ENOSPC disk full...).
PosixFile_Reason PosixFile_reasonOf(int err);
// A status from a failing call: Failed, its reason from err, message "what: strerror(err)".
PosixFile_Status PosixFile_failure(int err, const std::string& what);
// A refusal by our own checks: Refused with the reason and message "what".
PosixFile_Status PosixFile_refusal(PosixFile_Reason reason, const std::string& what);
