// The in-memory disk of the power-cut suite: the operations on the current side, the flushes
// that carry it over to the durable side, and the cut that throws the rest away.
#include "tests/powercut/PowerCutDisk.h"

#include <sys/xattr.h>

#include <cerrno>
#include <ctime>
#include <set>

namespace {
struct timespec now()
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool isFolder(const PowerCut_Node& n) { return S_ISDIR(n.meta.mode); }
} // namespace

// Modification and change times are left out, so two nodes differing in nothing but mtime or ctime
// compare as equal.
bool PowerCut_Meta::operator==(const PowerCut_Meta& o) const
{
    return mode == o.mode && uid == o.uid && gid == o.gid && xattrs == o.xattrs;
}

// The root is built by hand because make() needs a folder to put a name in. Its durable mode is
// set at once, and cut() starts its walk at node 1, so the root outlives every cut.
CPowerCutDisk::CPowerCutDisk()
{
    PowerCut_Node& root = m_nodes[1];
    root.meta.mode = S_IFDIR | 0755;
    root.meta.mtime = root.meta.ctime = now();
    root.durableMeta = root.meta;
}

// Goes through find() of the map rather than operator[], which would add an empty node for an
// unknown number. The pointer stays good while other nodes are added, since std::map does not move
// its elements; make() relies on this for the folder it holds.
PowerCut_Node* CPowerCutDisk::find(PowerCut_Ino ino)
{
    auto it = m_nodes.find(ino);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const PowerCut_Node* CPowerCutDisk::find(PowerCut_Ino ino) const
{
    auto it = m_nodes.find(ino);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const PowerCut_Node* CPowerCutDisk::node(PowerCut_Ino ino) const { return find(ino); }

// A change of names, bytes or size moves both times; a change of attributes or link count passes
// data as false and moves ctime alone.
void CPowerCutDisk::touch(PowerCut_Node* n, bool data)
{
    n->meta.ctime = now();
    if (data)
        n->meta.mtime = n->meta.ctime;
}

// Reads the current side, so a name is seen before its folder is flushed. On an error *ino is left
// as it was.
int CPowerCutDisk::lookup(PowerCut_Ino folder, const std::string& name, PowerCut_Ino* ino) const
{
    const PowerCut_Node* d = find(folder);
    if (!d || !isFolder(*d))
        return ENOTDIR;
    auto it = d->entries.find(name);
    if (it == d->entries.end())
        return ENOENT;
    *ino = it->second;
    return 0;
}

int CPowerCutDisk::stat(PowerCut_Ino ino, struct stat* st) const
{
    const PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    *st = {};
    st->st_ino = ino;
    st->st_mode = n->meta.mode;
    st->st_nlink = isFolder(*n) ? 2 : n->links;
    st->st_uid = n->meta.uid;
    st->st_gid = n->meta.gid;
    st->st_size = off_t(n->data.size());
    st->st_blksize = 4096;
    // Rounded up to units of 512 bytes: 0 bytes give 0 blocks, 512 give 1 and 513 give 2.
    st->st_blocks = blkcnt_t((n->data.size() + 511) / 512);
    st->st_atim = st->st_mtim = n->meta.mtime;
    st->st_ctim = n->meta.ctime;
    return 0;
}

// The mode must carry its type bits, as they alone decide whether the node is a folder. The new
// name is on the current side only: until the parent is flushed, a PowerCut_FlushedOnly cut loses
// it.
int CPowerCutDisk::make(PowerCut_Ino folder, const std::string& name, mode_t mode, uid_t uid, gid_t gid,
                        PowerCut_Ino* ino)
{
    PowerCut_Node* d = find(folder);
    if (!d || !isFolder(*d))
        return ENOTDIR;
    if (d->entries.count(name))
        return EEXIST;
    *ino = m_next++;
    PowerCut_Node& n = m_nodes[*ino];
    n.meta.mode = mode;
    n.meta.uid = uid;
    n.meta.gid = gid;
    n.meta.mtime = n.meta.ctime = now();
    n.durableMeta = n.meta; // the inode is written with its name; its bytes wait for a flush
    n.links = 1;
    d->entries[name] = *ino;
    touch(d, true);
    return 0;
}

// Takes away the name, not the node, which stays in m_nodes until a cut. So an open file can still
// be read and written, and the name comes back if the power fails before the folder is flushed.
int CPowerCutDisk::unlink(PowerCut_Ino folder, const std::string& name, bool wantFolder)
{
    PowerCut_Ino ino;
    if (int err = lookup(folder, name, &ino))
        return err;
    PowerCut_Node* n = find(ino);
    if (isFolder(*n) != wantFolder)
        return wantFolder ? ENOTDIR : EISDIR;
    if (wantFolder && !n->entries.empty())
        return ENOTEMPTY;
    PowerCut_Node* d = find(folder);
    d->entries.erase(name);
    // The count is unsigned, so it is stepped down only from above zero.
    if (n->links)
        --n->links;
    touch(n, false);
    touch(d, true);
    return 0;
}

int CPowerCutDisk::rename(PowerCut_Ino from, const std::string& name, PowerCut_Ino to, const std::string& toName,
                          bool noReplace)
{
    PowerCut_Ino ino, old = 0;
    if (int err = lookup(from, name, &ino))
        return err;
    PowerCut_Node* target = find(to);
    if (!target || !isFolder(*target))
        return ENOTDIR;
    if (lookup(to, toName, &old) == 0) {
        // Both names already lead to the same node. Going on would lower the link count of the
        // very node being moved, as if it were being replaced.
        if (old == ino)
            return 0;
        if (noReplace)
            return EEXIST;
        PowerCut_Node* o = find(old);
        if (isFolder(*o) != isFolder(*find(ino)))
            return isFolder(*o) ? EISDIR : ENOTDIR;
        if (isFolder(*o) && !o->entries.empty())
            return ENOTEMPTY;
        if (o->links)
            --o->links; // it stays while open, and on the durable side until the folder is flushed
        touch(o, false);
    }
    // Both folders are known to be good here: lookup() checked the first, the test of target the
    // second. The assignment below overwrites a replaced entry. Each folder has its own durable
    // names, so after a move between two folders with only the new one flushed, a
    // PowerCut_FlushedOnly cut brings the file back under both names.
    find(from)->entries.erase(name);
    find(to)->entries[toName] = ino;
    touch(find(ino), false);
    touch(find(from), true);
    touch(find(to), true);
    return 0;
}

int CPowerCutDisk::read(PowerCut_Ino ino, off_t at, size_t size, std::string* out) const
{
    const PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    out->clear();
    // Reading at or past the end succeeds with no bytes, and substr shortens a read that crosses
    // it: of 10 bytes, 4 asked for at 8 give 2.
    if (at >= 0 && size_t(at) < n->data.size())
        *out = n->data.substr(size_t(at), size);
    return 0;
}

int CPowerCutDisk::write(PowerCut_Ino ino, off_t at, const char* bytes, size_t size)
{
    PowerCut_Node* n = find(ino);
    if (!n || at < 0)
        return n ? EINVAL : ENOENT;
    // A write past the end fills the gap with zero bytes: 2 bytes written at 5 into a file of 3
    // make it 7 long, with bytes 3 and 4 zero.
    if (n->data.size() < size_t(at) + size)
        n->data.resize(size_t(at) + size);
    n->data.replace(size_t(at), size, bytes, size);
    touch(n, true);
    return 0;
}

int CPowerCutDisk::truncate(PowerCut_Ino ino, off_t size)
{
    PowerCut_Node* n = find(ino);
    if (!n || size < 0)
        return n ? EINVAL : ENOENT;
    n->data.resize(size_t(size));
    touch(n, true);
    return 0;
}

int CPowerCutDisk::setMeta(PowerCut_Ino ino, const mode_t* mode, const uid_t* uid, const gid_t* gid,
                           const struct timespec* mtime)
{
    PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    // The type bits are kept from the node and only the permission bits taken from the caller, so
    // a chmod cannot turn a file into a folder.
    if (mode)
        n->meta.mode = (n->meta.mode & S_IFMT) | (*mode & 07777);
    if (uid)
        n->meta.uid = *uid;
    if (gid)
        n->meta.gid = *gid;
    touch(n, false);
    if (mtime)
        n->meta.mtime = *mtime;
    return 0;
}

int CPowerCutDisk::getXattr(PowerCut_Ino ino, const std::string& name, std::string* value) const
{
    const PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    auto it = n->meta.xattrs.find(name);
    if (it == n->meta.xattrs.end())
        return ENODATA;
    *value = it->second;
    return 0;
}

int CPowerCutDisk::setXattr(PowerCut_Ino ino, const std::string& name, const std::string& value, int flags)
{
    PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    const bool has = n->meta.xattrs.count(name) != 0;
    // With neither flag the attribute is set whether or not it was there. The change reaches the
    // durable side through flush() without dataOnly, through settle() or through a cut that keeps
    // names.
    if ((flags & XATTR_CREATE) && has)
        return EEXIST;
    if ((flags & XATTR_REPLACE) && !has)
        return ENODATA;
    n->meta.xattrs[name] = value;
    touch(n, false);
    return 0;
}

int CPowerCutDisk::removeXattr(PowerCut_Ino ino, const std::string& name)
{
    PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    if (!n->meta.xattrs.erase(name))
        return ENODATA;
    touch(n, false);
    return 0;
}

int CPowerCutDisk::listXattrs(PowerCut_Ino ino, std::string* names) const
{
    const PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    names->clear();
    for (const auto& x : n->meta.xattrs)
        names->append(x.first).push_back('\0');
    return 0;
}

int CPowerCutDisk::entries(PowerCut_Ino folder, std::vector<std::pair<std::string, PowerCut_Ino>>* out) const
{
    const PowerCut_Node* d = find(folder);
    if (!d || !isFolder(*d))
        return ENOTDIR;
    out->assign(d->entries.begin(), d->entries.end());
    return 0;
}

// Carries over this one node. Flushing a folder saves its names but not the bytes of the files
// they lead to, and flushing a file does not save its name.
int CPowerCutDisk::flush(PowerCut_Ino ino, bool dataOnly)
{
    PowerCut_Node* n = find(ino);
    if (!n)
        return ENOENT;
    if (isFolder(*n))
        n->durableEntries = n->entries;
    n->durableData = n->data;
    // fdatasync leaves mode, owner and attributes behind. The size needs no care here, as it is
    // the length of the data.
    if (!dataOnly)
        n->durableMeta = n->meta;
    return 0;
}

void CPowerCutDisk::recount()
{
    // All counts are cleared before any is raised, since a folder's entries may lead to nodes
    // earlier or later in the map.
    for (auto& [ino, n] : m_nodes)
        n.links = 0;
    for (auto& [ino, n] : m_nodes)
        for (const auto& e : n.entries)
            ++m_nodes[e.second].links;
}

void CPowerCutDisk::cut(PowerCut_CutKind kind)
{
    for (auto& [ino, n] : m_nodes) {
        // Names and attributes are made durable first, so the common steps below bring them back
        // unchanged while the bytes still fall back. A file created, written with "abc" and never
        // flushed returns with its name and no bytes.
        if (kind == PowerCut_NamesKept) {
            n.durableEntries = n.entries;
            n.durableMeta = n.meta;
        }
        n.meta = n.durableMeta;
        n.data = n.durableData;
        n.entries = n.durableEntries;
    }
    // What no name leads to from the root, open or not before the cut, is gone.
    std::set<PowerCut_Ino> reached = {1};
    // Walks the restored names from the root. A node enters the list only when first reached, so
    // one that came back under two names is visited once.
    std::vector<PowerCut_Ino> todo = {1};
    while (!todo.empty()) {
        const PowerCut_Node& n = m_nodes[todo.back()];
        todo.pop_back();
        for (const auto& e : n.entries)
            if (reached.insert(e.second).second)
                todo.push_back(e.second);
    }
    for (auto it = m_nodes.begin(); it != m_nodes.end();)
        it = reached.count(it->first) ? std::next(it) : m_nodes.erase(it);
    // The counts still describe the names before the cut. A file unlinked without a flush of its
    // folder had 0, and needs 1 again now that its name is back.
    recount();
}

void CPowerCutDisk::settle()
{
    for (auto& [ino, n] : m_nodes) {
        n.durableMeta = n.meta;
        n.durableData = n.data;
        n.durableEntries = n.entries;
    }
}

// Searches every folder's current names for the node, then builds the path upwards by recursion.
// For "/a/b" the folder gives "/a" and "/b" is added. A "?" from any level is passed down whole,
// so a node inside an unlinked folder has no path either.
std::string CPowerCutDisk::pathOf(PowerCut_Ino ino) const
{
    if (ino == 1)
        return "/";
    for (const auto& [folder, n] : m_nodes)
        for (const auto& e : n.entries)
            if (e.second == ino) {
                const std::string above = pathOf(folder);
                return above == "?" ? above : (folder == 1 ? "" : above) + "/" + e.first;
            }
    return "?";
}

PowerCut_Ino CPowerCutDisk::at(const std::string& path) const
{
    PowerCut_Ino ino = 1;
    size_t from = 0;
    while (from < path.size()) {
        size_t end = path.find('/', from);
        if (end == std::string::npos)
            end = path.size();
        // Empty pieces are skipped, so "/links//a.lnk" works like "links/a.lnk", and an empty path
        // gives the root.
        if (end > from && lookup(ino, path.substr(from, end - from), &ino) != 0)
            return 0;
        from = end + 1;
    }
    return ino;
}

// Adds missing folders on the way, owned by user 0. Unlike in at(), empty pieces count as names,
// so the path must not start with a slash. If the last name is taken, nothing is written and 0 is
// returned. The result still needs settle() or flushes to be durable.
PowerCut_Ino CPowerCutDisk::makePath(const std::string& path, mode_t mode, const std::string& data)
{
    PowerCut_Ino folder = 1;
    size_t from = 0;
    for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
        PowerCut_Ino next;
        if (lookup(folder, path.substr(from, slash - from), &next) != 0)
            make(folder, path.substr(from, slash - from), S_IFDIR | 0755, 0, 0, &next);
        folder = next;
    }
    PowerCut_Ino ino = 0;
    if (make(folder, path.substr(from), mode, 0, 0, &ino) == 0 && !data.empty())
        write(ino, 0, data.data(), data.size());
    return ino;
}
