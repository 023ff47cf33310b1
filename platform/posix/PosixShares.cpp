// Share discovery from the host's own mounts.
//
// In /proc/self/mountinfo the fourth field is the folder of the mounted file system that shows
// at the mount point (not / for a bind mount of a subfolder), the fifth the mount point, and
// after the lone "-" come the file-system type and the source; the kernel writes space, tab,
// newline and backslash in them as \040, \011, \012, \134. A CIFS source is
// //server/share[/folder], an NFS source server:/export[/folder]: the export's first name stands
// for the share, as Windows' NFS client names it (\\server\export\folder). GVfs mounts SMB
// shares as folders named smb-share:server=S,share=SH[,domain=D][,user=U], the values
// percent-escaped. A server named by its DNS name (filesrv.example.org) also answers to its
// first label, the name Windows users write (\\FILESRV). The table is read again when the last
// reading is two seconds old: a fix asks for every folder of every target, and a share mounted
// while the program runs is still found.
#include "platform/posix/PosixShares.h"

#include "platform/posix/PosixDrives.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
// The flag custom tells an empty name set by a caller, which switches that source off, from names
// nobody set, which mean the host's usual places.
struct Sources {
    bool custom = false;
    std::string mountInfo, gvfs;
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

bool octalAt(const std::string& s, size_t i)
{
    // The size check comes first because find_first_not_of gives npos, larger than any index, when
    // only digits follow, even if there are fewer than three.
    return i + 3 <= s.size() && s.find_first_not_of("01234567", i) >= i + 3;
}

std::string unescapeOctal(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && octalAt(s, i + 1)) {
            out += char(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            // Skips the three digits, and what was written is not looked at again: \134040 becomes
            // a backslash followed by the plain text 040, not a space.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Fills server, share and the folders the source names below the share. On false, m may be partly
// filled, so callers must drop it.
bool parseSource(const std::string& type, std::string source, PosixShares_Mount* m)
{
    std::vector<std::string> names;
    if (type == "cifs" || type == "smb3" || type == "smbfs") {
        // A source may be written with backslashes; turning them first lets one check and one
        // split serve both spellings.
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
        // An IPv6 address stands in brackets in an NFS source; they are taken off so that server
        // holds the bare address.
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

// Example: in "36 35 0:50 /Sub /mnt/pub rw - cifs //filesrv/Public rw" the dash is field 6,
// counted from 0, so 7 is the type, 8 the source, 3 the root and 4 the mount point. The result is
// server filesrv, share Public, below [Sub], folder /mnt/pub.
bool parseLine(const std::string& line, PosixShares_Mount* m)
{
    std::vector<std::string> f = splitNames(line, ' ');
    // The number of optional fields before the dash varies, so the dash is searched for from the
    // first place it can stand.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-")
        ++dash;
    if (f.size() < 5 || dash + 2 >= f.size())
        return false;
    if (!parseSource(f[dash + 1], unescapeOctal(f[dash + 2]), m))
        return false;
    // Appended after the folders from the source, since the root field lies below them. Unescaping
    // waits until the line is split, or a \040 in a name would cut the field in two.
    for (const std::string& n : splitNames(unescapeOctal(f[3]), '/'))
        m->below.push_back(n);
    m->folder = unescapeOctal(f[4]);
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

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Read to the end of the stream because files under /proc report a size of zero. A file that
    // cannot be opened gives an empty string, and so no mounts.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string gvfsFolder()
{
    if (g_sources.custom)
        return g_sources.gvfs;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    return run && *run ? std::string(run) + "/gvfs" : std::string();
}

void addGvfs(const std::string& dir, std::vector<PosixShares_Mount>* out)
{
    DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        PosixShares_Mount m;
        if (PosixShares_parseGvfsName(e->d_name, &m)) {
            m.folder = posixfs::joinHost(dir, e->d_name);
            out->push_back(std::move(m));
        }
    }
    closedir(d);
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

std::string resolved(const std::string& path)
{
    char real[PATH_MAX];
    // When realpath fails, as for a path that does not exist, the path is used as given.
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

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
    // The lower-case entry is tried first; the upper-case one counts only when the first cannot be
    // read as a symlink.
    for (char c : {TextAscii_toLower(letter), TextAscii_toUpper(letter)}) {
        std::string link = dosdevices + "/" + c + ":";
        char text[PATH_MAX];
        ssize_t n = readlink(link.c_str(), text, sizeof text - 1);
        if (n <= 0)
            continue;
        std::string target(text, size_t(n));
        // A relative link starts from the folder that holds it. The text is resolved by name only,
        // because following links on disk would lose the server and share names wherever an unc/
        // entry is itself a link.
        target = lexical(target[0] == '/' ? target : dosdevices + "/" + target);
        // The link's text may spell the drive table's folder as configured or with its symlinks
        // resolved, so both are compared.
        for (const std::string& base : {lexical(dosdevices), resolved(dosdevices)}) {
            std::vector<std::string> rest;
            // Two names are the least that make a share; a link to unc/ itself or to a server
            // folder is no connection. PosixShares_driveConnection indexes the first two names on
            // the strength of this.
            if (namesBelow(target, base + "/unc", &rest) && rest.size() >= 2) {
                *unc = uncText(rest[0], rest[1], {rest.begin() + 2, rest.end()});
                return true;
            }
        }
        return false;
    }
    return false;
}
bool findMount(const std::string& server, const std::string& share, const std::vector<std::string>& names,
               PosixShares_Mount* best)
{
    bool found = false;
    for (const PosixShares_Mount& m : PosixShares_mounts()) {
        if (!sameServer(m.server, server) || !TextAscii_equalFolded(m.share, share) || !hasPrefixNames(names, m.below))
            continue;
        // With mounts showing [] and [Sub], the names Sub, Docs pick the second. On a tie the
        // earlier mount stays, so the mount table goes before GVfs.
        if (!found || m.below.size() > best->below.size())
            *best = m;
        found = true;
    }
    return found;
}
} // namespace

std::vector<PosixShares_Mount> PosixShares_parseMountInfo(const std::string& text)
{
    std::vector<PosixShares_Mount> mounts;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        PosixShares_Mount m;
        if (parseLine(line, &m))
            mounts.push_back(std::move(m));
    }
    return mounts;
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
        // Decoding follows the split at "," and "=", so an escaped comma or equals sign stays part
        // of the value. A pair without "=" gets an empty value.
        std::string key = pair.substr(0, eq), value = eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1));
        if (key == "server")
            m.server = value;
        else if (key == "share")
            m.share = value;
    }
    // A share is one name; a decoded slash would make it several. *out is untouched on failure.
    if (m.server.empty() || m.share.empty() || m.share.find('/') != std::string::npos)
        return false;
    *out = std::move(m);
    return true;
}

void PosixShares_setSources(const std::string& mountInfo, const std::string& gvfsFolder)
{
    g_sources = {true, mountInfo, gvfsFolder};
    g_cache.valid = false;
}

void PosixShares_resetSources()
{
    g_sources = {};
    g_cache.valid = false;
}

std::vector<PosixShares_Mount> PosixShares_mounts()
{
    // Taken before the sources are read, so the two seconds count from the start of the reading;
    // the steady clock keeps changes of the system time out of it.
    auto now = std::chrono::steady_clock::now();
    if (g_cache.valid && now - g_cache.readAt < std::chrono::seconds(2))
        return g_cache.mounts;
    std::string table = g_sources.custom ? g_sources.mountInfo : "/proc/self/mountinfo";
    g_cache.mounts = table.empty() ? std::vector<PosixShares_Mount>() : PosixShares_parseMountInfo(readAll(table));
    addGvfs(gvfsFolder(), &g_cache.mounts);
    g_cache.valid = true;
    g_cache.readAt = now;
    return g_cache.mounts;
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
    // Mount points are listed with symlinks resolved, so a path through a link must be resolved
    // before its prefix can match.
    std::string path = resolved(hostPath);
    bool found = false;
    for (const PosixShares_Mount& m : PosixShares_mounts()) {
        std::vector<std::string> names;
        // The longest mount folder wins, so a path in a share mounted inside another belongs to
        // the inner one.
        if (namesBelow(path, m.folder, &names) && (!found || m.folder.size() > mount->folder.size())) {
            *mount = m;
            *rest = std::move(names);
            found = true;
        }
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
