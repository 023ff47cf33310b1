// Reasons of file refusals and failures: the texts scripts see, and the mapping of system errors.
#include "platform/posix/PosixFileStatus.h"

#include <cerrno>
#include <cstring>

const char* PosixFile_reasonText(PosixFile_Reason reason)
{
    switch (reason) {
    case PosixFile_NoReason: return "";
    case PosixFile_ReadOnly: return "read-only";
    case PosixFile_Permission: return "permission denied";
    case PosixFile_DiskFull: return "disk full";
    case PosixFile_Locked: return "locked by another process";
    case PosixFile_Immutable: return "immutable";
    case PosixFile_Changed: return "changed by another program";
    case PosixFile_NameTooLong: return "name too long";
    case PosixFile_NotRegular: return "not a regular file";
    case PosixFile_HardLinked: return "has other hard links";
    case PosixFile_OwnerNotKept: return "owner cannot be kept";
    case PosixFile_AttrNotKept: return "attributes cannot be kept";
    case PosixFile_NotFound: return "not found";
    case PosixFile_TooLarge: return "too large for a shortcut";
    case PosixFile_NotShortcut: return "not a shortcut";
    case PosixFile_NotWritable: return "new target cannot be written";
    case PosixFile_IoError: return "I/O error";
    case PosixFile_NotJournaled: return "journal not written";
    case PosixFile_NotEncoded: return "name not valid in the locale's encoding";
    case PosixFile_LinkToFolder:
        return "link to another owner's folder, not followed";
    case PosixFile_LinkToFile:
        return "link to another owner's file, not followed";
    case PosixFile_LinkRefused:
        return "link, not followed";
    case PosixFile_BadName:
        return "name Windows forbids";
    case PosixFile_NameNotSpelt:
        return "name not in the code page";
    case PosixFile_OpenByClient: return "open by a network client";
    case PosixFile_ClientsUnknown: return "network clients unknown";
    }
    return "I/O error";
}

PosixFile_Reason PosixFile_reasonOf(int err)
{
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

PosixFile_Status PosixFile_failure(int err, const std::string& what)
{
    PosixFile_Status st;
    st.result = PosixFile_Failed;
    st.reason = PosixFile_reasonOf(err);
    st.err = err;
    st.message = err ? what + ": " + std::strerror(err) : what;
    return st;
}

PosixFile_Status PosixFile_refusal(PosixFile_Reason reason, const std::string& what)
{
    PosixFile_Status st;
    st.result = PosixFile_Refused;
    st.reason = reason;
    st.message = what;
    return st;
}
