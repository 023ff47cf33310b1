// Reasons of file refusals and failures: the texts scripts see (in English, and marked for the
// catalogues: pathmend-cli prints each in the user's language, its JSON as written), and the
// mapping of system errors.
#include "platform/posix/PosixFileStatus.h"

#include "platform/posix/PosixErrnoText.h"
#include "text/TextCatalogue.h"

#include <cerrno>
#include <cstring>

// Turns reasons into fixed phrases and builds the status values with which a file step reports
// that it did not go through. A system error enters through PosixFile_failure, which has
// PosixFile_reasonOf sort it; a check made by the program itself names its reason directly to
// PosixFile_refusal. The functions keep no state between calls, and the phrase is not put into the
// message, so a caller that wants both asks for it separately.
const char* PosixFile_reasonText(PosixFile_Reason reason)
{
    // There is no default case, so a compiler that checks enum switches can point out a reason
    // added without a phrase. A value outside the enum falls through to the last return.
    switch (reason) {
    case PosixFile_NoReason: return "";
    case PosixFile_ReadOnly: return TEXT_N("read-only");
    case PosixFile_Permission: return TEXT_N("permission denied");
    case PosixFile_DiskFull: return TEXT_N("disk full");
    case PosixFile_Locked: return TEXT_N("locked by another process");
    case PosixFile_Immutable: return TEXT_N("immutable");
    case PosixFile_Changed: return TEXT_N("changed by another program");
    case PosixFile_NameTooLong: return TEXT_N("name too long");
    case PosixFile_NotRegular: return TEXT_N("not a regular file");
    case PosixFile_HardLinked: return TEXT_N("has other hard links");
    case PosixFile_OwnerNotKept: return TEXT_N("owner cannot be kept");
    case PosixFile_AttrNotKept: return TEXT_N("attributes cannot be kept");
    case PosixFile_NotFound: return TEXT_N("not found");
    case PosixFile_TooLarge: return TEXT_N("too large for a shortcut");
    case PosixFile_NotShortcut: return TEXT_N("not a shortcut");
    case PosixFile_NotWritable: return TEXT_N("new target cannot be written");
    case PosixFile_IoError: return TEXT_N("I/O error");
    case PosixFile_NotJournaled: return TEXT_N("journal not written");
    case PosixFile_NotEncoded: return TEXT_N("name not valid in the locale's encoding");
    case PosixFile_LinkToFolder:
        return TEXT_N("link to another owner's folder, not followed");
    case PosixFile_LinkToFile:
        return TEXT_N("link to another owner's file, not followed");
    case PosixFile_LinkRefused:
        return TEXT_N("link, not followed");
    case PosixFile_BadName:
        return TEXT_N("name Windows forbids");
    case PosixFile_NameNotSpelt:
        return TEXT_N("name not in the code page");
    case PosixFile_OpenByClient: return TEXT_N("open by a network client");
    case PosixFile_ClientsUnknown: return TEXT_N("network clients unknown");
    case PosixFile_NotInPlace:
        return TEXT_N("cannot be rewritten in place");
    }
    return TEXT_N("I/O error");
}

// Many errors share one reason, so the number cannot be recovered from it; PosixFile_failure
// therefore stores err as well.
PosixFile_Reason PosixFile_reasonOf(int err)
{
    // On Linux EWOULDBLOCK and EAGAIN are the same number, so a separate EAGAIN case would not
    // compile.
    switch (err) {
    case EROFS: return PosixFile_ReadOnly;
    case EACCES:
    case EPERM: return PosixFile_Permission;
    case ENOSPC:
    case EDQUOT: return PosixFile_DiskFull;
    case EWOULDBLOCK: return PosixFile_Locked;
    case ENAMETOOLONG: return PosixFile_NameTooLong;
    case ENOENT:
    case ENOTDIR: return PosixFile_NotFound;
    case ENXIO:
    case ENODEV:
    case EISDIR: return PosixFile_NotRegular;
    case EMLINK: return PosixFile_HardLinked;
    default: return PosixFile_IoError;
    }
}

// The function called, not the reason, decides the result: EROFS passed here gives Failed with
// PosixFile_ReadOnly. With err 0 the reason is PosixFile_IoError and the message is what alone.
PosixFile_Status PosixFile_failure(int err, const std::string& what)
{
    PosixFile_Status st;
    st.result = PosixFile_Failed;
    st.reason = PosixFile_reasonOf(err);
    st.err = err;
    st.message = err ? what + ": " + PosixErrno_text(err) : what;
    return st;
}

PosixFile_Status PosixFile_refusal(PosixFile_Reason reason, const std::string& what)
{
    // err keeps its initial 0, as no system call failed.
    PosixFile_Status st;
    st.result = PosixFile_Refused;
    st.reason = reason;
    st.message = what;
    return st;
}
