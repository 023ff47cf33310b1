// The memo of one read-only command's mappings. Folders are keyed by their host path as the
// Windows names spell it, so that C:\old\g1 and C:\old\g2 both find C:\old missing after the
// first of them looked. A folder's names are kept as read (for a name spelt exactly) and folded
// to ASCII lower case with how many entries fold alike, since a folded match must be the only
// one, as matchEntry requires. A folder that cannot be read (search permission without read)
// is asked by lstat for the exact name, as matchEntry asks it.
#include "platform/posix/PosixFolderMemo.h"

#include "platform/posix/PosixDrives.h"
#include "text/TextAscii.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace posixfs {
namespace {
struct Folded {
    std::string name; // the first entry that folds to the key
    int count = 0;
};

struct Names {
    bool readable = false;
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, Folded> folded;
};

struct Memo {
    std::unordered_map<std::string, std::unique_ptr<std::string>> folders; // null: not there
    std::unordered_map<std::string, Names> names;
    std::string lastHost; // the path memoStat found last
    struct stat lastStat {};
};
Memo* g_memo = nullptr;
int g_scopes = 0; // a scope inside another shares the outer one's memo

std::string foldedKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = TextAscii_toLower(c);
    return key;
}

const Names& namesOf(const std::string& dir)
{
    auto [it, fresh] = g_memo->names.try_emplace(dir);
    Names& n = it->second;
    if (!fresh)
        return n;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return n;
    n.readable = true;
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        n.exact.insert(e->d_name);
        Folded& f = n.folded[foldedKey(e->d_name)];
        if (f.count++ == 0)
            f.name = e->d_name;
    }
    closedir(d);
    return n;
}
} // namespace

bool folderMemoOn() { return g_memo != nullptr; }

bool memoMatchEntry(const std::string& dir, const std::string& name, std::string& found)
{
    const Names& n = namesOf(dir);
    if (!n.readable) {
        struct stat st;
        if (lstat(joinHost(dir, name).c_str(), &st) != 0)
            return false;
        found = name;
        return true;
    }
    if (n.exact.count(name)) {
        found = name;
        return true;
    }
    auto it = n.folded.find(foldedKey(name));
    if (it == n.folded.end() || it->second.count != 1)
        return false;
    found = it->second.name;
    return true;
}

bool memoFolder(const std::string& root, const std::string* names, size_t count, std::string& folder)
{
    if (count == 0) {
        folder = root;
        return true;
    }
    std::string key = root;
    for (size_t i = 0; i < count; ++i)
        key = joinHost(key, names[i]);
    if (auto it = g_memo->folders.find(key); it != g_memo->folders.end()) {
        if (!it->second)
            return false;
        folder = *it->second;
        return true;
    }
    std::string parent, found;
    std::unique_ptr<std::string> result;
    if (memoFolder(root, names, count - 1, parent) && memoMatchEntry(parent, names[count - 1], found))
        result = std::make_unique<std::string>(joinHost(parent, found));
    const bool there = result != nullptr;
    if (there)
        folder = *result;
    g_memo->folders.emplace(std::move(key), std::move(result));
    return there;
}

bool memoStat(const std::string& host)
{
    if (::stat(host.c_str(), &g_memo->lastStat) != 0) {
        g_memo->lastHost.clear();
        return false;
    }
    g_memo->lastHost = host;
    return true;
}

const struct stat* memoLastStat(const std::string& host)
{
    return g_memo && !g_memo->lastHost.empty() && g_memo->lastHost == host ? &g_memo->lastStat : nullptr;
}

} // namespace posixfs

PosixFolderMemo_Scope::PosixFolderMemo_Scope()
{
    if (posixfs::g_scopes++ == 0)
        posixfs::g_memo = new posixfs::Memo;
}

PosixFolderMemo_Scope::~PosixFolderMemo_Scope()
{
    if (--posixfs::g_scopes > 0)
        return;
    delete posixfs::g_memo;
    posixfs::g_memo = nullptr;
}
