// The reasons behind an unmapped path. They follow the mapping's own order (drive or share, then
// each folder, matched as PosixPathMap matches it) so that the first thing named is the thing
// that stopped it; a user who sees "10 missing" for \\newserver\share learns that the drive table
// has no unc/newserver/share and no such share is mounted, not merely that files are absent. A
// drive or share that is there but lies on a network mount that did not answer, or whose server
// is gone, is said to be so: "not mapped" would send the administrator to the drive table. The
// table's description touches no network place: what it shows of one is what the mount table
// and the run's probes know.
#include "platform/posix/PosixFsMapNotes.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixErrnoText.h"
#include "platform/posix/PosixMountTable.h"
#include "platform/posix/PosixPathMap.h"
#include "platform/posix/PosixPlaceProbe.h"
#include "platform/posix/PosixShares.h"
#include "text/CodePage.h"
#include "text/TextAscii.h"
#include "text/TextCatalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <climits>
#include <cstdlib>
#include <cstring>

using namespace posixfs;

namespace {
// Labels the drive table for the user by comparing text: with WINEPREFIX=/srv/w, only
// /srv/w/dosdevices yields "$WINEPREFIX". An unset or empty variable, or another folder, yields
// "~/.wine", so this must be called only when a table exists.
std::string origin(const std::string& dosdevices)
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix && dosdevices == std::string(prefix) + "/dosdevices")
        return "$WINEPREFIX";
    return "~/.wine";
}

// Finds a table entry for a drive that has no usable folder, and returns it as "d: -> target", or
// empty when no such link can be read. For D it tries "d:" first, then "D:".
std::string danglingEntry(char drive)
{
    const std::string& d = dosdevicesFolder();
    for (char c : {TextAscii_toLower(drive), drive}) {
        std::string link = d + "/" + c + ":";
        char text[PATH_MAX];
        // readlink reads the link itself and never visits its target, so a dead target cannot
        // stall it. It adds no terminating null, hence the string is built from n.
        ssize_t n = readlink(link.c_str(), text, sizeof text - 1);
        if (n > 0)
            return std::string(1, c) + ": -> " + std::string(text, size_t(n));
    }
    return {};
}

// A share's root known, on a network mount the run found silent or gone.
bool shareSilence(const WinPath& p, std::string* why)
{
    std::string root;
    if (!shareRoot(p.server, p.share, root))
        return false;
    // An empty mount means the root lies on no network mount, which counts as answering. Otherwise
    // only the state already known is consulted, and no new probe is made.
    PosixPlace_Where w = PosixPlace_locate(root);
    int err = 0;
    PosixPlace_State st = w.mount.empty() ? PosixPlace_Answers : PosixPlace_known(w.mount, &err);
    if (st == PosixPlace_Answers)
        return false;
    *why = PosixPlace_why(st, "\\\\" + p.server + "\\" + p.share, w.mount, err);
    return true;
}

// Explains a drive or share that has no folder. Silence comes first, because a place on a dead
// mount would otherwise be reported as unmapped. A drive of 0 marks a \\server\share path.
std::string rootReason(const WinPath& p)
{
    int state = 0, err = 0;
    std::string mount, why;
    const std::string drive = std::string(1, p.drive) + ":";
    if (p.drive && driveSilence(p.drive, &state, &mount, &err))
        return PosixPlace_why(PosixPlace_State(state), TextCatalogue_fill(TEXT_T("drive %s"), {drive}), mount, err);
    if (!p.drive && shareSilence(p, &why))
        return why;
    if (p.drive) {
        // Three cases, from general to particular: no table at all, an entry that is a link
        // leading to no folder, and no entry. The dangling check has to precede the last message,
        // which would deny an entry the user can see.
        if (dosdevicesFolder().empty())
            return TextCatalogue_fill(TEXT_T("drive %s is not mapped: without a drive table only Z: is, to /"),
                                      {drive});
        std::string entry = danglingEntry(p.drive);
        if (!entry.empty())
            return TextCatalogue_fill(TEXT_T("drive %s leads nowhere: its entry %s is not a folder"), {drive, entry});
        return TextCatalogue_fill(TEXT_T("drive %s is not in the drive table"), {drive});
    }
    return TextCatalogue_fill(
        TEXT_T("%s is neither an entry %s of the drive table nor a mounted SMB/CIFS, NFS or GVfs share"),
        {"\\\\" + p.server + "\\" + p.share, "unc/" + p.server + "/" + p.share});
}

// stat follows links, so a link to a folder counts as one. Any failure, a refused permission
// included, reads as "not a folder".
bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string PosixFs_tableDescription()
{
    const std::string& d = dosdevicesFolder();
    const std::string mounts = std::to_string(PosixShares_mounts().size());
    if (d.empty())
        return TextCatalogue_fill(
            TEXT_T("drive table: none ($WINEPREFIX/dosdevices and ~/.wine/dosdevices are missing), "
                   "so Z: is /; shares: the host's network mounts (%s now)"),
            {mounts});
    return TextCatalogue_fill(TEXT_T("drive table: %s (%s); shares: its unc/ entries, then the host's network mounts "
                                     "(%s now)"),
                              {d, origin(d), mounts});
}

// Retraces the mapping and returns the first obstacle. The last name is never checked, so an empty
// result says only that the folders above it exist.
std::string PosixFs_unmappedReason(const char* winPath)
{
    char utf8[1024];
    WinPath p;
    if (CodePage_toUtf8(winPath, utf8, sizeof utf8) == 0 || !parseWindows(utf8, p))
        return TextCatalogue_fill(TEXT_T("%s is not a whole Windows path"), {winPath});
    std::string host;
    // shareFolder sets this to how many leading names the share's own folder already covers; for a
    // drive it stays 0.
    size_t used = 0;
    if (p.drive ? driveFolder(p.drive).empty() : !shareFolder(p.server, p.share, p.names, host, used))
        return rootReason(p);
    if (p.drive)
        host = driveFolder(p.drive);
    // The Windows path as far as the walk has come, so that a message names the failing folder and
    // not the whole path.
    WinPath walked = p;
    walked.names.clear();
    // Written as i + 1 < size because size() - 1 would wrap around for a path with no names. For
    // \\nas\data\a\b\c.lnk with used = 1, a is only added to walked, b is looked up, and c.lnk is
    // left alone.
    for (size_t i = 0; i + 1 < p.names.size(); ++i) {
        walked.names.push_back(p.names[i]);
        std::string found;
        if (i >= used && !matchEntry(host, p.names[i], found))
            return TextCatalogue_fill(TEXT_T("the folder %s does not exist (the host folder %s has no entry %s)"),
                                      {formatWindows(walked), host, p.names[i]});
        // Descends by the name found on the host, which may be spelled differently from the one in
        // the Windows path.
        if (i >= used)
            host = joinHost(host, found);
        // An entry that exists but is a file or a dangling link stops the walk here, apart from
        // the missing entry above.
        if (i >= used && !isFolder(host))
            return TextCatalogue_fill(TEXT_T("%s is not a folder (%s)"), {formatWindows(walked), host});
    }
    return {};
}

std::string PosixFs_unmappedHostReason(const char* hostPath)
{
    // A relative path is given a leading slash only so that it can be located. The silence test
    // below takes absolute paths alone, so a relative one gets the general answer.
    PosixPlace_Where w = PosixPlace_locate(hostPath[0] == '/' ? hostPath : "/" + std::string(hostPath));
    int err = 0;
    PosixPlace_State st = w.mount.empty() ? PosixPlace_Answers : PosixPlace_known(w.mount, &err);
    if (hostPath[0] == '/' && st != PosixPlace_Answers)
        return PosixPlace_why(st, hostPath, w.mount, err);
    return TextCatalogue_fill(TEXT_T("%s lies on no drive of the drive table and in no mounted network share"),
                              {hostPath});
}

namespace {
// What the run knows of a network mount, for the table: asked or not, and how it answered.
std::string placeText(const PosixPlace_Where& w)
{
    // Without a network mount, an error from locating the place means it is missing, and no error
    // means it is local.
    if (w.mount.empty())
        return w.err ? TextCatalogue_fill(TEXT_T("missing: %s"), {PosixErrno_text(w.err)}) : TEXT_T("local");
    PosixMount_Entry m;
    // The mount table may not list the mount, in which case the texts leave out its type and
    // source.
    const bool held = PosixMountTable_holding(w.mount, &m);
    std::string kind = held ? m.type + " " + m.source : std::string();
    int err = 0;
    switch (PosixPlace_known(w.mount, &err)) {
    case PosixPlace_Silent:
        return held ? TextCatalogue_fill(TEXT_T("network: %s, did not answer"), {kind})
                    : TEXT_T("network, did not answer");
    case PosixPlace_Gone:
        return held ? TextCatalogue_fill(TEXT_T("network: %s, gone (%s)"), {kind, PosixErrno_text(err)})
                    : TextCatalogue_fill(TEXT_T("network, gone (%s)"), {PosixErrno_text(err)});
    // Reached by a mount that answered and by one with nothing known against it, so the text
    // claims no more than "network".
    default:
        return held ? TextCatalogue_fill(TEXT_T("network: %s"), {kind}) : TEXT_T("network");
    }
}

// Lists the two levels below unc/: the entry unc/nas/data becomes \\nas\data. A missing table or
// unc folder, or a server entry that cannot be opened, adds no lines.
void uncEntries(const std::string& dosdevices, std::vector<std::string>* lines)
{
    std::string unc = dosdevices + "/unc";
    DIR* servers = dosdevices.empty() ? nullptr : opendir(unc.c_str());
    while (dirent* s = servers ? readdir(servers) : nullptr) {
        DIR* shares = s->d_name[0] == '.' ? nullptr : opendir((unc + "/" + s->d_name).c_str());
        while (dirent* sh = shares ? readdir(shares) : nullptr) {
            if (sh->d_name[0] == '.')
                continue;
            // The share entry is located but not opened, since it may lead to a network mount that
            // does not answer.
            PosixPlace_Where w = PosixPlace_locate(unc + "/" + s->d_name + "/" + sh->d_name);
            lines->push_back(
                TextCatalogue_fill(TEXT_T("%s  %s  (unc/ entry, %s)"),
                                   {std::string("\\\\") + s->d_name + "\\" + sh->d_name, w.path, placeText(w)}));
        }
        if (shares)
            closedir(shares);
    }
    if (servers)
        closedir(servers);
}
} // namespace

std::vector<std::string> PosixFs_tableLines()
{
    // The description has to stay the first line, as the header promises it there.
    std::vector<std::string> lines{PosixFs_tableDescription()};
    for (char d = 'A'; d <= 'Z'; ++d) {
        std::string entry = driveEntry(d);
        if (entry.empty())
            continue;
        PosixPlace_Where w = PosixPlace_locate(entry);
        std::string unc;
        bool nfs = false;
        std::string place = placeText(w);
        // The connection behind a drive is asked for only when its folder was found and is local;
        // a network mount already shows its source through placeText.
        if (w.mount.empty() && !w.err && PosixShares_driveConnection(d, &unc, &nfs))
            place += ", " + unc;
        lines.push_back(std::string(1, d) + ":  " + w.path + "  (" + place + ")");
    }
    uncEntries(dosdevicesFolder(), &lines);
    for (const PosixShares_Mount& m : PosixShares_mounts()) {
        // A mount with serverLayout holds many shares as folders, so placeholders show the pattern
        // in both the name and the folder. Otherwise server nas, share data and below {a} give
        // \\nas\data\a.
        std::string name = m.serverLayout ? "\\\\SERVER\\SHARE" : "\\\\" + m.server + "\\" + m.share;
        for (const std::string& b : m.below)
            name += "\\" + b;
        std::string folder = m.serverLayout ? m.folder + "/SERVER/SHARE" : m.folder;
        // A negative owner means the mount belongs to no particular user, and the user number is
        // left out.
        lines.push_back(m.owner >= 0 ? TextCatalogue_fill(TEXT_T("%s  %s  (%s, user %s)"),
                                                          {name, folder, m.kind, std::to_string(m.owner)})
                                     : name + "  " + folder + "  (" + m.kind + ")");
    }
    return lines;
}
