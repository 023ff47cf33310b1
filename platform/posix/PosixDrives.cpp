// The drive table in Wine's convention. Drive symlinks are resolved once when the table is read,
// so that host paths can be mapped back by plain prefix comparison; a drive whose symlink leads
// nowhere is not mapped. Shares are looked up in dosdevices/unc on each use: there are few, and
// a share added while the program runs is found. A share without an entry there is looked for
// among the network shares the host has mounted (PosixShares.h).
#include "platform/posix/PosixDrives.h"

#include "platform/posix/PosixShares.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace posixfs {
namespace {
struct Table {
    bool loaded = false;
    std::string dosdevices; // empty when there is none
    std::string drives[26];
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
        char real[PATH_MAX];
        std::string link = t.dosdevices + "/" + n;
        if (realpath(link.c_str(), real) && isFolder(real))
            t.drives[letter - 'A'] = real;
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
        g_table.drives['Z' - 'A'] .assign(1, '/');
    else
        readDrives(g_table);
}

const std::string& driveFolder(char letter)
{
    static const std::string none;
    letter = TextAscii_toUpper(letter);
    return TextAscii_isLetter(letter) ? table().drives[letter - 'A'] : none;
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

bool uncEntryFolder(const std::string& server, const std::string& share, std::string& folder)
{
    Table& t = table();
    if (t.dosdevices.empty() || server.empty() || share.empty())
        return false;
    std::string unc = t.dosdevices + "/unc", s, sh;
    if (!matchEntry(unc, server, s) || !matchEntry(joinHost(unc, s), share, sh))
        return false;
    folder = joinHost(joinHost(unc, s), sh);
    return isFolder(folder);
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
           isFolder(folder);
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

bool isWinePrefix()
{
    const std::string& d = table().dosdevices;
    struct stat st;
    return !d.empty() && ::stat((d + "/../system.reg").c_str(), &st) == 0;
}

} // namespace posixfs
