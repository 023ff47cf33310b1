// The reasons behind an unmapped path. They follow the mapping's own order (drive or share, then
// each folder, matched as PosixPathMap matches it) so that the first thing named is the thing
// that stopped it; a user who sees "10 missing" for \\newserver\share learns that the drive table
// has no unc/newserver/share and no such share is mounted, not merely that files are absent.
#include "platform/posix/PosixFsMapNotes.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixPathMap.h"
#include "platform/posix/PosixShares.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

using namespace posixfs;

namespace {
// Explains a failed mapping by taking the path through the mapping's own helpers again and
// stopping at the first step that fails. PosixFs_unmappedReason parses the path and asks for its
// drive's or share's folder; a missing root goes to rootReason, otherwise each folder above the
// last name is matched on the disk. The answer describes the drive table and disk as they stand at
// the call.
std::string origin(const std::string& dosdevices)
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix && dosdevices == std::string(prefix) + "/dosdevices")
        return "$WINEPREFIX";
    return "~/.wine";
}

std::string danglingEntry(char drive)
{
    const std::string& d = dosdevicesFolder();
    // The lower-case entry is tried first, then the letter as given: for C, "c:" and then "C:".
    for (char c : {TextAscii_toLower(drive), drive}) {
        std::string link = d + "/" + c + ":";
        char text[PATH_MAX];
        // readlink adds no final null, so the text is cut by n. A missing entry or one that is no
        // symlink gives -1, and the caller then reports the drive as absent from the table.
        ssize_t n = readlink(link.c_str(), text, sizeof text - 1);
        if (n > 0)
            return std::string(1, c) + ": -> " + std::string(text, size_t(n));
    }
    return {};
}

std::string rootReason(const WinPath& p)
{
    if (p.drive) {
        if (dosdevicesFolder().empty())
            return std::string("drive ") + p.drive + ": is not mapped: without a drive table only Z: is, to /";
        std::string entry = danglingEntry(p.drive);
        if (!entry.empty())
            return std::string("drive ") + p.drive + ": leads nowhere: its entry " + entry + " is not a folder";
        return std::string("drive ") + p.drive + ": is not in the drive table";
    }
    return "\\\\" + p.server + "\\" + p.share + " is neither an entry unc/" + p.server + "/" + p.share +
           " of the drive table nor a mounted SMB/CIFS, NFS or GVfs share";
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string PosixFs_tableDescription()
{
    const std::string& d = dosdevicesFolder();
    std::string shares = "the host's network mounts (" + std::to_string(PosixShares_mounts().size()) + " now)";
    if (d.empty())
        return "drive table: none ($WINEPREFIX/dosdevices and ~/.wine/dosdevices are missing), so Z: is /; "
               "shares: " + shares;
    return "drive table: " + d + " (" + origin(d) + "); shares: its unc/ entries, then " + shares;
}

std::string PosixFs_unmappedReason(const char* winPath)
{
    char utf8[1024];
    WinPath p;
    if (CodePage_toUtf8(winPath, utf8, sizeof utf8) == 0 || !parseWindows(utf8, p))
        return std::string(winPath) + " is not a whole Windows path";
    std::string host;
    // Counts the leading names the share's folder already covers. With used = 1 and names a, b,
    // x.lnk, the loop skips a, looks for b in host and leaves x.lnk unchecked.
    size_t used = 0;
    if (p.drive ? driveFolder(p.drive).empty() : !shareFolder(p.server, p.share, p.names, host, used))
        return rootReason(p);
    if (p.drive)
        host = driveFolder(p.drive);
    WinPath walked = p;
    walked.names.clear();
    // Written as i + 1 < size because size - 1 would wrap round for a path without names.
    for (size_t i = 0; i + 1 < p.names.size(); ++i) {
        // Skipped names are added too, so that a message shows the whole Windows path down to the
        // failing folder.
        walked.names.push_back(p.names[i]);
        std::string found;
        if (i >= used && !matchEntry(host, p.names[i], found))
            return "the folder " + formatWindows(walked) + " does not exist (the host folder " + host +
                   " has no entry " + p.names[i] + ")";
        if (i >= used)
            host = joinHost(host, found);
        // stat follows links, so a symlink to a folder passes, while a dangling one is reported
        // here although its name matched.
        if (i >= used && !isFolder(host))
            return formatWindows(walked) + " is not a folder (" + host + ")";
    }
    return {};
}

std::string PosixFs_unmappedHostReason(const char* hostPath)
{
    return std::string(hostPath) + " lies on no drive of the drive table and in no mounted network share";
}
