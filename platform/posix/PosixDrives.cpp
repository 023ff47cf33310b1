// The drive table in Wine's convention. The table is read as names alone (one listing of
// dosdevices); each drive's symlink is resolved on the drive's first use, through the local file
// systems and, where it leads into a network mount, through the probe (PosixPlaceProbe.h), so that
// a command that needs C: never waits on a silent M:. Resolved once, a drive's folder lets host
// paths be mapped back by plain prefix comparison; a drive whose symlink leads nowhere is not
// mapped. Shares are looked up in dosdevices/unc on each use: a share added while the program
// runs is found. The way back from a host path to a share resolves every unc/ entry once and
// keeps their folders while unc/ and its server folders are unchanged. A share without an entry there is looked for among the network
// shares the host has mounted (PosixShares.h).
#include "platform/posix/PosixDrives.h"

#include "platform/posix/PosixPlaceProbe.h"
#include "platform/posix/PosixShares.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <cstring>

namespace posixfs {
namespace {
struct Drive {
    std::string entry; // dosdevices/x: (or / for Z: without a table); empty: no such drive
    bool resolved = false;
    std::string folder; // once resolved; empty when it leads nowhere or did not answer
    PosixPlace_State state = PosixPlace_Answers;
    std::string mount; // the network mount its folder lies in, if any
    int err = 0;
};

struct UncFolder {
    std::string server, share, folder;
};
struct FolderStamp {
    std::string path;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    bool operator==(const FolderStamp& o) const
    {
        return path == o.path && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};
struct UncMap {
    bool settled = false; // read, and no folder of it changed just before
    std::vector<FolderStamp> stamps; // unc/ first, then each server's folder
    std::vector<UncFolder> folders;
};

struct Table {
    bool loaded = false;
    std::string dosdevices; // empty when there is none
    Drive drives[26];
    int winePrefix = -1; // system.reg beside dosdevices, looked at once per reading (-1: not yet)
    UncMap unc;          // the unc/ entries' folders, read when a host path is first mapped back
};
Table g_table;

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findDosdevices()
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix && *prefix && isFolder(std::string(prefix) + "/dosdevices"))
        return std::string(prefix) + "/dosdevices";
    const char* home = std::getenv("HOME");
    if (home && *home && isFolder(std::string(home) + "/.wine/dosdevices"))
        return std::string(home) + "/.wine/dosdevices";
    return {};
}

void readDrives(Table& t)
{
    DIR* dir = opendir(t.dosdevices.c_str());
    if (!dir)
        return;
    while (dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        char letter = TextAscii_toUpper(n[0]);
        if (!TextAscii_isLetter(letter) || n[1] != ':' || n[2])
            continue;
        t.drives[letter - 'A'].entry = t.dosdevices + "/" + n;
    }
    closedir(dir);
}

Table& table()
{
    if (!g_table.loaded)
        reloadDrives();
    return g_table;
}

} // namespace

void reloadDrives()
{
    g_table = Table{};
    g_table.loaded = true;
    g_table.dosdevices = findDosdevices();
    if (g_table.dosdevices.empty())
        g_table.drives['Z' - 'A'].entry.assign(1, '/');
    else
        readDrives(g_table);
}

namespace {
Drive* driveOf(char letter)
{
    letter = TextAscii_toUpper(letter);
    return TextAscii_isLetter(letter) ? &table().drives[letter - 'A'] : nullptr;
}

void resolve(Drive& d)
{
    d.resolved = true;
    if (d.entry.empty())
        return;
    d.mount = PosixPlace_locate(d.entry).mount;
    std::string real;
    d.state = PosixPlace_resolve(d.entry, &real, &d.err);
    if (d.state == PosixPlace_Answers && isFolder(real))
        d.folder = real;
}
} // namespace

const std::string& driveFolder(char letter)
{
    static const std::string none;
    Drive* d = driveOf(letter);
    if (d && !d->resolved)
        resolve(*d);
    return d ? d->folder : none;
}

std::string driveEntry(char letter)
{
    Drive* d = driveOf(letter);
    return d ? d->entry : std::string();
}

std::string driveFolderUntouched(char letter, bool* network)
{
    *network = false;
    Drive* d = driveOf(letter);
    if (!d || d->entry.empty())
        return {};
    if (d->resolved)
        return d->folder;
    PosixPlace_Where w = PosixPlace_locate(d->entry);
    if (w.mount.empty() || PosixPlace_known(w.mount) != PosixPlace_Answers)
        return driveFolder(letter); // local: resolving it touches nothing distant; silent: empty
    *network = true;
    return w.path;
}

bool driveSilence(char letter, int* state, std::string* mount, int* err)
{
    Drive* d = driveOf(letter);
    if (!d || !d->resolved || (d->state != PosixPlace_Silent && d->state != PosixPlace_Gone))
        return false;
    *state = d->state;
    *mount = d->mount;
    *err = d->err;
    return true;
}

bool isAnsweringFolder(const std::string& folder)
{
    std::string real;
    return PosixPlace_resolve(folder, &real) == PosixPlace_Answers && isFolder(real);
}

std::string joinHost(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool matchEntry(const std::string& dir, const std::string& name, std::string& found)
{
    struct stat st;
    if (lstat(joinHost(dir, name).c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    int matches = 0;
    while (dirent* e = readdir(d)) {
        if (TextAscii_equalFolded(e->d_name, name.c_str()) && std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) {
            if (++matches == 1)
                found = e->d_name;
        }
    }
    closedir(d);
    return matches == 1;
}

namespace {
std::vector<std::string> entriesOf(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Each unc/ entry's folder, as the local file systems resolve it, for mapping host paths back:
// one look at each entry for every path, not a resolution of every entry per path. A table of
// many shares costs a stat of unc/ and of each server's folder per use, which tells that an
// entry was added, removed or replaced since (each changes its folder's times), so a share
// added while the program runs is still found. A folder's times move in clock ticks, so a
// change made in the tick the map was read in would leave them as they were: a map read less
// than a second after a change is used once and read again.
constexpr long kSettledSeconds = 1;

FolderStamp stampOf(const std::string& path)
{
    FolderStamp f;
    f.path = path;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        f.ino = st.st_ino;
        f.mtime = st.st_mtim;
        f.ctime = st.st_ctim;
    }
    return f;
}

bool uncMapCurrent(const std::string& unc)
{
    if (!table().unc.settled || table().unc.stamps.empty() || table().unc.stamps[0].path != unc)
        return false;
    for (const FolderStamp& f : table().unc.stamps)
        if (!(stampOf(f.path) == f))
            return false;
    return true;
}

const std::vector<UncFolder>& uncFolders(const std::string& unc)
{
    if (uncMapCurrent(unc))
        return table().unc.folders;
    UncMap& map = table().unc;
    map = UncMap{};
    map.stamps.push_back(stampOf(unc)); // before the reads: a change during them is seen next time
    const std::vector<std::string> servers = entriesOf(unc);
    for (const std::string& s : servers)
        map.stamps.push_back(stampOf(joinHost(unc, s)));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    map.settled = std::all_of(map.stamps.begin(), map.stamps.end(), [&](const FolderStamp& f) {
        return now.tv_sec - f.ctime.tv_sec > kSettledSeconds && now.tv_sec - f.mtime.tv_sec > kSettledSeconds;
    });
    for (const std::string& s : servers)
        for (const std::string& sh : entriesOf(joinHost(unc, s))) {
            std::string folder = PosixPlace_locate(joinHost(joinHost(unc, s), sh)).path;
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            map.folders.push_back({s, sh, folder});
        }
    return map.folders;
}
} // namespace

bool uncEntryHolding(const std::string& abs, std::string& server, std::string& share, std::string& rest)
{
    Table& t = table();
    if (t.dosdevices.empty())
        return false;
    size_t bestLen = 0;
    for (const UncFolder& u : uncFolders(t.dosdevices + "/unc")) {
        const std::string& folder = u.folder;
        const bool holds = abs.compare(0, folder.size(), folder) == 0 &&
                           (abs.size() == folder.size() || abs[folder.size()] == '/' || folder == "/");
        if (holds && folder.size() > bestLen) {
            bestLen = folder.size();
            server = u.server;
            share = u.share;
            rest = abs.substr(folder == "/" ? 1 : folder.size());
        }
    }
    return bestLen > 0;
}

bool uncEntryFolder(const std::string& server, const std::string& share, std::string& folder)
{
    Table& t = table();
    if (t.dosdevices.empty() || server.empty() || share.empty())
        return false;
    std::string unc = t.dosdevices + "/unc", s, sh;
    if (!matchEntry(unc, server, s) || !matchEntry(joinHost(unc, s), share, sh))
        return false;
    folder = joinHost(joinHost(unc, s), sh);
    return isAnsweringFolder(folder);
}

} // namespace posixfs

namespace posixfs {

bool shareFolder(const std::string& server, const std::string& share, const std::vector<std::string>& names,
                 std::string& folder, size_t& used)
{
    used = 0;
    if (uncEntryFolder(server, share, folder))
        return true;
    return !server.empty() && !share.empty() && PosixShares_find(server, share, names, &folder, &used) &&
           isAnsweringFolder(folder);
}

bool shareRoot(const std::string& server, const std::string& share, std::string& root)
{
    Table& t = table();
    std::string unc = t.dosdevices + "/unc", s, sh;
    size_t used = 0;
    if (server.empty() || share.empty())
        return false;
    if (!t.dosdevices.empty() && matchEntry(unc, server, s) && matchEntry(joinHost(unc, s), share, sh)) {
        root = joinHost(joinHost(unc, s), sh);
        return true;
    }
    return PosixShares_find(server, share, {}, &root, &used);
}

const std::string& dosdevicesFolder() { return table().dosdevices; }

// Asked for every target a fix describes (its volume facts and its form): once per reading of
// the table, not a stat each time.
bool isWinePrefix()
{
    Table& t = table();
    if (t.winePrefix < 0) {
        struct stat st;
        t.winePrefix = !t.dosdevices.empty() && ::stat((t.dosdevices + "/../system.reg").c_str(), &st) == 0;
    }
    return t.winePrefix == 1;
}

} // namespace posixfs
