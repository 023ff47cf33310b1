// Reading the mount table. In /proc/self/mountinfo the third field is the device (major:minor),
// the fourth the folder of the mounted file system shown at the mount point, the fifth the mount
// point; after the lone "-" come the type and the source. The kernel writes space, tab, newline
// and backslash in them as \040, \011, \012, \134. The table is kept for two seconds: a path's
// resolution asks it once per name, and a mount made while the program runs is still seen.
#include "platform/posix/PosixMountTable.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {
const char kProcTable[] = "/proc/self/mountinfo";

struct Table {
    std::string source = kProcTable;
    bool valid = false;
    std::chrono::steady_clock::time_point readAt;
    std::vector<PosixMount_Entry> mounts;
};
Table g_table;

// The kernel's own file systems that answer from memory or from a disk of this machine.
bool isKernelLocal(const std::string& type)
{
    static const char* const local[] = {
        "tmpfs",    "ramfs",  "overlay",     "proc",      "sysfs",   "devtmpfs",   "devpts",   "cgroup",
        "cgroup2",  "mqueue", "hugetlbfs",   "debugfs",   "tracefs", "securityfs", "configfs", "pstore",
        "efivarfs", "bpf",    "binfmt_misc", "fusectl",   "nsfs",    "rpc_pipefs", "btrfs",    "zfs",
        "squashfs", "erofs",  "aufs",        "selinuxfs", "nfsd",
    };
    for (const char* t : local)
        if (type == t)
            return true;
    return false;
}

bool isPrefixFolder(const std::string& point, const std::string& path)
{
    if (path.compare(0, point.size(), point) != 0)
        return false;
    return point == "/" || path.size() == point.size() || path[point.size()] == '/';
}
} // namespace

std::string PosixMountTable_unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        bool octal = s[i] == '\\' && i + 4 <= s.size() && s.find_first_not_of("01234567", i + 1) >= i + 4;
        if (octal) {
            out += char(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool PosixMountTable_isNetwork(const std::string& type, unsigned major)
{
    static const char* const network[] = {"cifs",      "smb3",   "smbfs", "nfs",   "nfs4", "ceph", "9p",    "afs",
                                          "glusterfs", "lustre", "gpfs",  "ncpfs", "coda", "fuse", "autofs"};
    for (const char* t : network)
        if (type == t)
            return true;
    if (type.rfind("fuse.", 0) == 0)
        return true;
    return major == 0 && type != "fuseblk" && !isKernelLocal(type);
}

std::vector<PosixMount_Entry> PosixMountTable_parse(const std::string& text)
{
    std::vector<PosixMount_Entry> mounts;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream words(line);
        for (std::string w; words >> w;)
            f.push_back(w);
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (dash + 2 >= f.size())
            continue;
        PosixMount_Entry m;
        m.major = unsigned(std::strtoul(f[2].c_str(), nullptr, 10));
        m.root = PosixMountTable_unescape(f[3]);
        m.point = PosixMountTable_unescape(f[4]);
        m.type = f[dash + 1];
        m.source = PosixMountTable_unescape(f[dash + 2]);
        if (dash + 3 < f.size())
            m.options = f[dash + 3];
        m.network = PosixMountTable_isNetwork(m.type, m.major);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

void PosixMountTable_setSource(const std::string& path)
{
    g_table.source = path;
    g_table.valid = false;
}

void PosixMountTable_resetSource() { PosixMountTable_setSource(kProcTable); }

namespace {
const std::vector<PosixMount_Entry>& current()
{
    auto now = std::chrono::steady_clock::now();
    if (g_table.valid && now - g_table.readAt < std::chrono::seconds(2))
        return g_table.mounts;
    std::string text;
    if (!g_table.source.empty()) {
        std::ifstream in(g_table.source, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    g_table.mounts = PosixMountTable_parse(text);
    g_table.valid = true;
    g_table.readAt = now;
    return g_table.mounts;
}
} // namespace

std::vector<PosixMount_Entry> PosixMountTable_current() { return current(); }

bool PosixMountTable_holding(const std::string& path, PosixMount_Entry* mount)
{
    const PosixMount_Entry* best = nullptr;
    for (const PosixMount_Entry& m : current())
        if (isPrefixFolder(m.point, path) && (!best || m.point.size() >= best->point.size()))
            best = &m;
    if (best)
        *mount = *best;
    return best != nullptr;
}
