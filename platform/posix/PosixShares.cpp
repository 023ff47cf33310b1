// Share discovery from the host's own mounts.
//
// A CIFS source is //server/share[/folder], an NFS source server:/export[/folder]: the export's
// first name stands for the share, as Windows' NFS client names it (\\server\export\folder), and
// a bind mount's root adds folders below it. A FUSE SMB client is a share when its source names
// //server/share (or smb://server/share); smbnetfs (fuse.smbnetfs) shows the whole network as
// MOUNT/SERVER/SHARE, so it stands for every share not mounted otherwise. GVfs mounts SMB shares
// as folders named smb-share:server=S,share=SH[,domain=D][,user=U], the values percent-escaped
// and the share lower-cased, in a folder of each user's session (its gvfsd-fuse mount, in the
// mount table) or ~/.cache/gvfs without a session folder. Two users' GVfs mounts of one share
// are the same share: the calling user's is used (under sudo, SUDO_UID's), and the choice is
// told. A server named by its DNS name (filesrv.example.org) also answers to its first label,
// the name Windows users write (\\FILESRV). The table is read again when the last reading is two
// seconds old: a fix asks for every folder of every target, and a share mounted while the
// program runs is still found. Nothing here opens a mounted share: the GVfs folders are listed
// through the probe (PosixPlaceProbe.h), and a path is resolved only through local file systems.
#include "platform/posix/PosixShares.h"

#include "platform/posix/PosixDrives.h"
#include "platform/posix/PosixPlaceProbe.h"
#include "text/TextAscii.h"
#include "text/TextCatalogue.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {
struct Sources {
    bool custom = false;
    std::string gvfs;
};
Sources g_sources;

// The last reading of both sources. Setting or resetting the sources clears valid, so a reading of
// the old ones is not handed out for the rest of its two seconds.
struct Cache {
    bool valid = false;
    std::chrono::steady_clock::time_point readAt;
    std::vector<PosixShares_Mount> mounts;
};
Cache g_cache;

std::string firstLabel(const std::string& host)
{
    size_t dot = host.find('.');
    if (dot == std::string::npos || host.find_first_not_of("0123456789.") == std::string::npos)
        return host; // no DNS name, or an IPv4 address, whose first number names nothing
    return host.substr(0, dot);
}

// Both sides are shortened, so either the mount or the path may carry the full DNS name.
bool sameServer(const std::string& mounted, const std::string& asked)
{
    return TextAscii_equalFolded(mounted, asked) || TextAscii_equalFolded(firstLabel(mounted), firstLabel(asked));
}

// Empty pieces and "." are dropped, so "//a/./b/" gives a, b; ".." is kept, and lexical relies on
// that to resolve it.
std::vector<std::string> splitNames(const std::string& path, char sep)
{
    std::vector<std::string> names;
    std::stringstream in(path);
    for (std::string n; std::getline(in, n, sep);)
        if (!n.empty() && n != ".")
            names.push_back(n);
    return names;
}

bool parseSource(const std::string& type, std::string source, PosixShares_Mount* m)
{
    std::vector<std::string> names;
    const bool fuse = type.rfind("fuse.", 0) == 0;
    m->kind = type;
    if (type == "fuse.smbnetfs") {
        m->serverLayout = true;
        return true;
    }
    if (fuse && source.rfind("smb://", 0) == 0)
        source = source.substr(4);
    if (type == "cifs" || type == "smb3" || type == "smbfs" || (fuse && type != "fuse.gvfsd-fuse")) {
        for (char& c : source)
            if (c == '\\')
                c = '/';
        if (source.rfind("//", 0) != 0)
            return false;
        names = splitNames(source.substr(2), '/');
        if (names.size() < 2)
            return false;
        m->server = names[0];
        names.erase(names.begin());
    } else if (type == "nfs" || type == "nfs4") {
        size_t colon = source.find(":/");
        if (colon == std::string::npos || colon == 0)
            return false;
        m->server = source.substr(0, colon);
        if (m->server.front() == '[' && m->server.back() == ']')
            m->server = m->server.substr(1, m->server.size() - 2);
        names = splitNames(source.substr(colon + 1), '/');
        if (names.empty())
            return false; // the server's root export has no share name to stand for
        m->nfs = true;
    } else {
        return false;
    }
    m->share = names[0];
    m->below.assign(names.begin() + 1, names.end());
    return true;
}

bool fromEntry(const PosixMount_Entry& e, PosixShares_Mount* m)
{
    if (!parseSource(e.type, e.source, m))
        return false;
    for (const std::string& n : splitNames(e.root, '/'))
        m->below.push_back(n);
    m->folder = e.point;
    return true;
}

std::string percentDecoded(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An incomplete or non-hex escape is copied as it stands. The casts are needed because
        // isxdigit is undefined for negative char values.
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<PosixShares_GvfsFolder> gvfsFolders(const std::vector<PosixMount_Entry>& table)
{
    if (!g_sources.custom)
        return PosixShares_gvfsFolders(table, std::getenv("XDG_RUNTIME_DIR"), std::getenv("HOME"),
                                       PosixShares_caller());
    std::vector<PosixShares_GvfsFolder> folders =
        PosixShares_gvfsFolders(table, nullptr, nullptr, PosixShares_caller());
    if (!g_sources.gvfs.empty())
        folders.insert(folders.begin(), {g_sources.gvfs, PosixShares_caller()});
    return folders;
}

void addGvfs(const PosixShares_GvfsFolder& dir, std::vector<PosixShares_Mount>* out)
{
    std::vector<std::string> names;
    if (PosixPlace_list(dir.folder, &names) != PosixPlace_Answers)
        return; // a GVfs process that does not answer shows no shares; the reason is the mount's
    for (const std::string& name : names) {
        PosixShares_Mount m;
        if (PosixShares_parseGvfsName(name, &m)) {
            m.folder = posixfs::joinHost(dir.folder, name);
            m.owner = dir.owner;
            out->push_back(std::move(m));
        }
    }
}

// Spellings typed for shares, by server and share folded.
std::map<std::string, std::string> g_spellings;
std::set<std::string> g_choicesTold;
std::vector<std::string> g_choices;

std::string shareKey(const std::string& server, const std::string& share)
{
    return TextAscii_upper(firstLabel(server)) + "\\" + TextAscii_upper(share);
}

void applySpellings(std::vector<PosixShares_Mount>* mounts)
{
    for (PosixShares_Mount& m : *mounts) {
        auto it = m.caseKnown ? g_spellings.end() : g_spellings.find(shareKey(m.server, m.share));
        if (it != g_spellings.end())
            m.share = it->second;
    }
}

// Where else a share is mounted: a mount's folder, with its owner where the mount is one user's.
std::string alsoAt(const PosixShares_Mount& m)
{
    return m.owner >= 0 ? TextCatalogue_fill(TEXT_T("at %s of user %s"), {m.folder, std::to_string(m.owner)})
                        : TextCatalogue_fill(TEXT_T("at %s"), {m.folder});
}

void tellChoice(const std::string& server, const std::string& share, const PosixShares_Mount& used,
                const std::vector<PosixShares_Mount>& others)
{
    std::string also;
    for (const PosixShares_Mount& o : others)
        also += (&o == &others.front() ? "" : ", ") + alsoAt(o);
    const std::string name = "\\\\" + server + "\\" + share;
    const std::string text =
        used.owner >= 0 ? TextCatalogue_fill(TEXT_T("%s: the %s mount of user %s at %s is used; also mounted %s"),
                                             {name, used.kind, std::to_string(used.owner), used.folder, also})
                        : TextCatalogue_fill(TEXT_T("%s: the %s mount at %s is used; also mounted %s"),
                                             {name, used.kind, used.folder, also});
    if (g_choicesTold.insert(text).second)
        g_choices.push_back(text);
}

// An empty prefix matches any names: that is a mount showing the share's own root.
bool hasPrefixNames(const std::vector<std::string>& names, const std::vector<std::string>& prefix)
{
    if (prefix.size() > names.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!TextAscii_equalFolded(prefix[i], names[i]))
            return false;
    return true;
}

// As far as local file systems resolve it: a share's own folders are not asked.
std::string resolved(const std::string& path) { return PosixPlace_locate(path).path; }

// The names of path below folder, when folder is path or one of its ancestors.
bool namesBelow(const std::string& path, const std::string& folder, std::vector<std::string>* rest)
{
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // Keeps /mnt/pub from claiming /mnt/public, where the character after the prefix is "l". The
    // root is exempt because its own slash is already the separator.
    if (folder != "/" && path.size() > folder.size() && path[folder.size()] != '/')
        return false;
    *rest = splitNames(path.substr(folder.size()), '/');
    return true;
}

// An absolute path with "." and ".." taken away by name, as a symlink's text reads.
std::string lexical(const std::string& path)
{
    // A ".." with nothing left to remove is dropped, as at the root: /a/../../b gives /b.
    std::vector<std::string> kept;
    for (const std::string& n : splitNames(path, '/')) {
        if (n != "..")
            kept.push_back(n);
        else if (!kept.empty())
            kept.pop_back();
    }
    std::string s;
    for (const std::string& n : kept)
        s += "/" + n;
    return s.empty() ? "/" : s;
}

std::string uncText(const std::string& server, const std::string& share, const std::vector<std::string>& rest)
{
    std::string s = "\\\\" + server + "\\" + share;
    for (const std::string& n : rest)
        s += "\\" + n;
    return s;
}

// m: -> unc/FILESRV/Public/Sub in the drive table's own unc/ folder.
bool linkIntoUnc(const std::string& dosdevices, char letter, std::string* unc)
{
    for (char c : {TextAscii_toLower(letter), TextAscii_toUpper(letter)}) {
        std::string link = dosdevices + "/" + c + ":";
        char text[PATH_MAX];
        ssize_t n = readlink(link.c_str(), text, sizeof text - 1);
        if (n <= 0)
            continue;
        std::string target(text, size_t(n));
        target = lexical(target[0] == '/' ? target : dosdevices + "/" + target);
        for (const std::string& base : {lexical(dosdevices), resolved(dosdevices)}) {
            std::vector<std::string> rest;
            if (namesBelow(target, base + "/unc", &rest) && rest.size() >= 2) {
                *unc = uncText(rest[0], rest[1], {rest.begin() + 2, rest.end()});
                return true;
            }
        }
        return false;
    }
    return false;
}
// smbnetfs's MOUNT/SERVER/SHARE for a share no other mount holds.
bool throughServerLayout(const std::vector<PosixShares_Mount>& mounts, const std::string& server,
                         const std::string& share, PosixShares_Mount* out)
{
    for (const PosixShares_Mount& m : mounts)
        if (m.serverLayout) {
            *out = m;
            out->server = server;
            out->share = share;
            out->folder = posixfs::joinHost(posixfs::joinHost(m.folder, server), share);
            return true;
        }
    return false;
}

// The mount of the share standing for the most leading names; among equals the first, which
// the mounts' order makes the calling user's.
bool findMount(const std::string& server, const std::string& share, const std::vector<std::string>& names,
               PosixShares_Mount* best)
{
    bool found = false;
    std::vector<PosixShares_Mount> mounts = PosixShares_mounts(), equals;
    for (const PosixShares_Mount& m : mounts) {
        if (m.serverLayout || !sameServer(m.server, server) || !TextAscii_equalFolded(m.share, share) ||
            !hasPrefixNames(names, m.below))
            continue;
        if (found && m.below.size() == best->below.size() && m.folder != best->folder)
            equals.push_back(m);
        if (!found || m.below.size() > best->below.size()) {
            *best = m;
            equals.clear();
        }
        found = true;
    }
    if (!equals.empty())
        tellChoice(server, share, *best, equals);
    return found || throughServerLayout(mounts, server, share, best);
}
} // namespace

std::vector<PosixShares_Mount> PosixShares_fromMountTable(const std::vector<PosixMount_Entry>& table)
{
    std::vector<PosixShares_Mount> mounts;
    for (const PosixMount_Entry& e : table) {
        PosixShares_Mount m;
        if (fromEntry(e, &m))
            mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<PosixShares_Mount> PosixShares_parseMountInfo(const std::string& text)
{
    return PosixShares_fromMountTable(PosixMountTable_parse(text));
}

long PosixShares_caller()
{
    const char* sudo = std::getenv("SUDO_UID");
    char* end = nullptr;
    long uid = sudo && *sudo && geteuid() == 0 ? std::strtol(sudo, &end, 10) : -1;
    return end && !*end && uid >= 0 ? uid : long(getuid());
}

std::vector<PosixShares_GvfsFolder> PosixShares_gvfsFolders(const std::vector<PosixMount_Entry>& table,
                                                            const char* runtimeDir, const char* home, long caller)
{
    std::vector<PosixShares_GvfsFolder> folders;
    auto add = [&](const std::string& folder, long owner) {
        for (const PosixShares_GvfsFolder& f : folders)
            if (f.folder == folder)
                return;
        folders.push_back({folder, owner});
    };
    if (runtimeDir && *runtimeDir)
        add(std::string(runtimeDir) + "/gvfs", caller);
    else if (home && *home)
        add(posixfs::joinHost(home, ".cache/gvfs"), caller);
    for (const PosixMount_Entry& e : table) {
        if (e.type != "fuse.gvfsd-fuse")
            continue;
        size_t at = ("," + e.options + ",").find(",user_id=");
        add(e.point, at == std::string::npos ? -1 : std::strtol(e.options.c_str() + at + 8, nullptr, 10));
    }
    std::stable_partition(folders.begin(), folders.end(),
                          [&](const PosixShares_GvfsFolder& f) { return f.owner == caller; });
    return folders;
}

bool PosixShares_parseGvfsName(const std::string& name, PosixShares_Mount* out)
{
    const std::string kind = "smb-share:";
    if (name.rfind(kind, 0) != 0)
        return false;
    PosixShares_Mount m;
    std::stringstream in(name.substr(kind.size()));
    for (std::string pair; std::getline(in, pair, ',');) {
        size_t eq = pair.find('=');
        std::string key = pair.substr(0, eq), value = eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1));
        if (key == "server")
            m.server = value;
        else if (key == "share")
            m.share = value;
    }
    if (m.server.empty() || m.share.empty() || m.share.find('/') != std::string::npos)
        return false;
    m.kind = "gvfs";
    m.caseKnown = false;
    *out = std::move(m);
    return true;
}

void PosixShares_setSources(const std::string& mountInfo, const std::string& gvfsFolder)
{
    g_sources = {true, gvfsFolder};
    PosixMountTable_setSource(mountInfo);
    g_cache.valid = false;
}

void PosixShares_resetSources()
{
    g_sources = {};
    PosixMountTable_resetSource();
    g_cache.valid = false;
    g_spellings.clear();
}

std::vector<PosixShares_Mount> PosixShares_mounts()
{
    auto now = std::chrono::steady_clock::now();
    if (g_cache.valid && now - g_cache.readAt < std::chrono::seconds(2))
        return g_cache.mounts;
    std::vector<PosixMount_Entry> table = PosixMountTable_current();
    g_cache.mounts = PosixShares_fromMountTable(table);
    for (const PosixShares_GvfsFolder& f : gvfsFolders(table))
        addGvfs(f, &g_cache.mounts);
    applySpellings(&g_cache.mounts);
    g_cache.valid = true;
    g_cache.readAt = now;
    return g_cache.mounts;
}

void PosixShares_noteSpelling(const std::string& server, const std::string& share)
{
    if (!server.empty() && !share.empty() && g_spellings.emplace(shareKey(server, share), share).second)
        g_cache.valid = false;
}

std::vector<std::string> PosixShares_takeChoices()
{
    std::vector<std::string> out;
    out.swap(g_choices);
    return out;
}

bool PosixShares_find(const std::string& server, const std::string& share,
                      const std::vector<std::string>& names, std::string* folder, size_t* used)
{
    PosixShares_Mount m;
    if (!findMount(server, share, names, &m))
        return false;
    *folder = m.folder;
    *used = m.below.size();
    return true;
}

bool PosixShares_locate(const std::string& hostPath, PosixShares_Mount* mount, std::vector<std::string>* rest)
{
    std::string path = resolved(hostPath);
    bool found = false;
    for (const PosixShares_Mount& m : PosixShares_mounts()) {
        std::vector<std::string> names;
        if (namesBelow(path, m.folder, &names) && (!found || m.folder.size() > mount->folder.size()) &&
            (!m.serverLayout || names.size() >= 2)) {
            *mount = m;
            *rest = std::move(names);
            found = true;
        }
    }
    if (found && mount->serverLayout) { // smbnetfs: the first two names are the server and the share
        mount->server = (*rest)[0];
        mount->share = (*rest)[1];
        mount->folder = posixfs::joinHost(posixfs::joinHost(mount->folder, mount->server), mount->share);
        mount->serverLayout = false;
        rest->erase(rest->begin(), rest->begin() + 2);
    }
    return found;
}

bool PosixShares_driveConnection(char letter, std::string* unc, bool* nfs)
{
    const std::string& dosdevices = posixfs::dosdevicesFolder();
    // The link's text is asked before the mounts because it names server and share as the user's
    // drive table spells them.
    if (!dosdevices.empty() && linkIntoUnc(dosdevices, letter, unc)) {
        std::vector<std::string> names = splitNames(unc->substr(2), '\\');
        *nfs = PosixShares_isNfs(names[0], names[1]);
        return true;
    }
    const std::string& folder = posixfs::driveFolder(letter);
    PosixShares_Mount m;
    std::vector<std::string> rest;
    if (folder.empty() || !PosixShares_locate(folder, &m, &rest))
        return false;
    // The mount's own folders come before those below its mount point: with below [Sub] at
    // /mnt/pub, a drive on /mnt/pub/Docs gives \\filesrv\Public\Sub\Docs.
    std::vector<std::string> below = m.below;
    below.insert(below.end(), rest.begin(), rest.end());
    *unc = uncText(m.server, m.share, below);
    *nfs = m.nfs;
    return true;
}

bool PosixShares_isNfs(const std::string& server, const std::string& share)
{
    std::string folder;
    PosixShares_Mount m;
    std::vector<std::string> rest;
    // When the drive table has an unc/ entry, the file system under that entry decides alone; the
    // search of mounts by name is not tried after it.
    if (posixfs::uncEntryFolder(server, share, folder))
        return PosixShares_locate(folder, &m, &rest) && m.nfs;
    for (const PosixShares_Mount& mounted : PosixShares_mounts())
        if (sameServer(mounted.server, server) && TextAscii_equalFolded(mounted.share, share))
            return mounted.nfs;
    return false;
}
