// The Samba checks of a rewrite (see PosixFileSambaChecks.h). The attribute is read from the
// open old file, so it is the attribute of the file that is checked and then replaced; the
// opens are matched by the old file's device and inode.
#include "platform/posix/PosixFileSambaChecks.h"

#include "platform/posix/PosixDosAttrib.h"
#include "platform/posix/PosixSambaOpens.h"
#include "platform/posix/PosixSambaShares.h"

#include <sys/xattr.h>

#include <cerrno>

namespace {
PosixFile_Status dosAttributes(const PosixFile_Rewrite& rw)
{
    bool listed = false; // a file whose names lack it has none: nothing to ask
    for (const std::string& name : rw.oldAttrs)
        listed = listed || name == PosixDosAttrib_Name;
    if (rw.oldAttrsListed && !listed)
        return {};
    uint8_t blob[256];
    const ssize_t n = fgetxattr(rw.fd, PosixDosAttrib_Name, blob, sizeof blob);
    if (n < 0 && (errno == ENODATA || errno == ENOTSUP))
        return {};
    if (n < 0 && errno != ERANGE)
        return PosixFile_failure(errno, "read the DOS attributes of " + rw.target);
    uint32_t attrib = 0;
    const PosixDosAttrib_Result got = n < 0 ? PosixDosAttrib_Malformed : PosixDosAttrib_parse(blob, size_t(n), &attrib);
    if (got == PosixDosAttrib_Malformed)
        return PosixFile_refusal(PosixFile_ReadOnly, rw.target + " has DOS attributes (" + PosixDosAttrib_Name +
                                                         ") that cannot be read; they may make it read-only");
    if (got == PosixDosAttrib_Found && (attrib & PosixDosAttrib_ReadOnly))
        return PosixFile_refusal(PosixFile_ReadOnly,
                                 rw.target + " is read-only (its DOS attribute, as a share shows it)");
    if (got == PosixDosAttrib_Found && (attrib & PosixDosAttrib_System))
        return PosixFile_refusal(PosixFile_ReadOnly,
                                 rw.target + " is a system file (its DOS attribute, as a share shows it)");
    return {};
}

// The refusal of rw under the opens, or Ok.
PosixFile_Status againstOpens(const PosixFile_Rewrite& rw, const PosixSamba_Opens& opens)
{
    if (!opens.known)
        return PosixFile_refusal(PosixFile_ClientsUnknown, rw.target +
                                                               " lies in a Samba share, and the server's open files "
                                                               "cannot be asked: " +
                                                               opens.error);
    auto it = opens.blocking.find({uint64_t(rw.old.st_dev), uint64_t(rw.old.st_ino)});
    if (it == opens.blocking.end())
        return {};
    return PosixFile_refusal(PosixFile_OpenByClient,
                             rw.target + " is open by a network client (" + PosixSamba_describe(it->second) + ")");
}

// Whether the rewrite's folder lies in a share a running server exports; a refusal where that
// is unknown. Both answers are kept for two seconds, as the shares alone were.
bool shared(const PosixFile_Rewrite& rw, PosixFile_Status* refusal)
{
    if (!PosixSamba_serverRunning(false))
        return false; // no server, no clients: whatever a configuration exports, nobody holds it
    std::shared_ptr<const PosixSamba_Shares> shares = PosixSamba_shares();
    if (!shares->known) {
        *refusal = PosixFile_refusal(PosixFile_ClientsUnknown,
                                     rw.target + ": the Samba shares of this host cannot be read: " + shares->error);
        return false;
    }
    return PosixSamba_inShare(*shares, rw.folder());
}
} // namespace

PosixFile_Status PosixFile_sambaRefusal(const PosixFile_Rewrite& rw)
{
    PosixFile_Status st = dosAttributes(rw);
    if (st.result != PosixFile_Ok || !shared(rw, &st))
        return st;
    return againstOpens(rw, *PosixSamba_opens(false));
}

void PosixFile_sambaRecheck(const PosixFile_RewriteGroup& group, std::vector<PosixFile_Status>* out)
{
    std::shared_ptr<const PosixSamba_Opens> opens;
    for (size_t i = 0; i < out->size(); ++i) {
        PosixFile_Status unknown;
        if ((*out)[i].result != PosixFile_Ok || !shared(*group.members[i], &unknown)) {
            if (unknown.result != PosixFile_Ok && (*out)[i].result == PosixFile_Ok)
                (*out)[i] = unknown;
            continue;
        }
        if (!opens)
            opens = PosixSamba_opens(true);
        (*out)[i] = againstOpens(*group.members[i], *opens);
    }
}
