// The unbounded nested walk. One level per entered folder holds that folder's entries and the
// position of the walk among them; a level is read in full and its search closed before any of
// its entries is handed out, so a callback that raises leaves no handle open. Each file keeps
// whether its search knew it regular and hands that to the host with it (FileSys::handOut), so
// that its read, which follows, need not look at it again: the only look at each entry is the
// walk's, as in a flat search.
#include "pathfs/TreeWalk.h"

#include "text/TextCatalogue.h"

#include "pathfs/FileSys.h"
#include "pathfs/StrX.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
struct Entry {
    std::string name;
    bool folder, regular;
};

struct Level {
    std::string path; // the folder, ending in `\`
    std::vector<Entry> entries;
    size_t next = 0;
    FileSys_Id id{};
    bool idKnown = false;
};

// "*.*" after the folder's `\`, and the terminator, must fit a Windows path.
bool searchable(const std::string& folderWithSep) { return folderWithSep.size() + 3 < StrX_PathMax; }

void passOverTooLong(const std::string& folder)
{
    const std::string detail = "the folder's path is " + std::to_string(folder.size()) +
                               " bytes; Windows paths end at 259, so nothing in it can be named";
    FileSys_passOver({folder.c_str(), true, TEXT_N("name too long"), detail.c_str()});
}

bool isDots(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

void readLevel(FileSys* fs, Level& level)
{
    FileSys_FindData data;
    const std::string pattern = level.path + "*.*";
    int32_t handle = fs->findFirstKinds(pattern.c_str(), &data); // names and folder bits are all it keeps
    if (handle == -1)
        return;
    do {
        if (!isDots(data.name))
            level.entries.push_back({data.name, (data.attrib & FileSys_AttrSubdir) != 0, fs->foundRegular()});
    } while (fs->findNext(handle, &data) == 0);
    fs->findClose(handle);
}

// The folder's id, and whether a level around it has the same one.
bool reachedAgain(FileSys* fs, const std::vector<Level>& branch, const std::string& folder, Level& level)
{
    level.idKnown = fs->identify(folder.c_str(), &level.id);
    if (!level.idKnown)
        return false;
    for (const Level& l : branch)
        if (l.idKnown && l.id.volume == level.id.volume && l.id.file == level.id.file)
            return true;
    return false;
}
} // namespace

void TreeWalk_files(const char* folder, const std::function<void(const char* path)>& onFile,
                    const std::function<void(const char* folder)>& onLoop)
{
    FileSys* fs = FileSys_get();
    if (!fs || !*folder)
        return;
    std::vector<char> base(std::strlen(folder) + 2);
    StrX_addLastChar(std::strcpy(base.data(), folder), '\\');
    fs->enterTree(folder);
    if (!searchable(base.data())) {
        passOverTooLong(folder);
        return;
    }
    std::vector<Level> branch(1);
    branch[0].path = base.data();
    branch[0].idKnown = fs->identify(folder, &branch[0].id);
    readLevel(fs, branch[0]);
    while (!branch.empty()) {
        Level& level = branch.back();
        if (level.next == level.entries.size()) {
            branch.pop_back();
            continue;
        }
        const Entry& e = level.entries[level.next++];
        const std::string path = level.path + e.name;
        if (!e.folder) {
            fs->handOut(path.c_str(), e.regular);
            onFile(path.c_str());
            continue;
        }
        Level inner;
        if (reachedAgain(fs, branch, path, inner)) {
            onLoop(path.c_str());
            continue;
        }
        inner.path = path + '\\';
        if (!searchable(inner.path)) {
            passOverTooLong(path);
            continue;
        }
        readLevel(fs, inner);
        branch.push_back(std::move(inner));
    }
}
