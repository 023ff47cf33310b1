// The flat search and the two existence queries over FileSys. Paths longer than the run-time's
// 260-byte buffers (a pattern or a queried path over 259 bytes) are answered as missing:
// cutting them would ask about a different path.
//
// FileX_exists screens paths containing ".." by resolving them against the current folder in a
// guarded block: a climb above the root raises StrX_Err_NoMoreParentDir, which is caught there
// and makes the path missing. Absolute paths are not resolved by that conversion, so any ".."
// left in the text means the path is treated as missing, as the program has always done.
#include "pathfs/FileX.h"

#include "errors/TryStack.h"
#include "pathfs/StrX.h"
#include "text/TextAscii.h"

#include <cstring>

#define ERRORS_UNIT "filex"

namespace {
char g_pattern[FileX_PatternMax];

bool isDots(const char* name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

bool fits(const char* path, size_t cap) { return std::strlen(path) < cap; }

// Whether the ".." in path survive its resolution against the current folder.
bool dotsRemain(const char* path)
{
    char scratch[StrX_PathMax];
    TryStack_guardCatch(
        &Errors_tryStack, Errors_AtExistsDots.unit, Errors_AtExistsDots.line, [&] { StrX_toAbsPathCwd(scratch, path, sizeof scratch); },
        [&](Errors_Msg& msg) {
            if (msg.code != StrX_Err_NoMoreParentDir)
                TryStack_throw(&Errors_tryStack, &msg);
            std::strcpy(scratch, "..");
        });
    return std::strstr(scratch, "..") != nullptr;
}
} // namespace

namespace {
FileX_Find* startSearch(FileX_Find* find, const char* folder, bool kindsOnly)
{
    find->handle = -1;
    find->first = 1;
    find->skipDots = 0;
    FileSys* fs = FileSys_get();
    // Folder, one separator, "*.*" and the terminator must fit the pattern buffer.
    if (!fs || !fits(folder, sizeof g_pattern - 3))
        return find;
    StrX_addLastChar(std::strcpy(g_pattern, folder), '\\');
    if (!fits(g_pattern, sizeof g_pattern - 3))
        return find;
    std::strcat(g_pattern, "*.*");
    find->handle = kindsOnly ? fs->findFirstKinds(g_pattern, &find->data) : fs->findFirst(g_pattern, &find->data);
    return find;
}
} // namespace

FileX_Find* FileX_findFirst(FileX_Find* find, const char* folder) { return startSearch(find, folder, false); }
FileX_Find* FileX_findFirstKinds(FileX_Find* find, const char* folder) { return startSearch(find, folder, true); }

int FileX_findNext(FileX_Find* find)
{
    if (find->first) {
        if (find->handle == -1)
            return 1;
        find->first = 0;
        if (!find->skipDots || !isDots(find->data.name))
            return 0;
    }
    while (FileSys_get()->findNext(find->handle, &find->data) == 0)
        if (!find->skipDots || !isDots(find->data.name))
            return 0;
    return 1;
}

void FileX_findClose(FileX_Find* find)
{
    if (find->handle != -1)
        FileSys_get()->findClose(find->handle);
    find->handle = -1;
}

bool FileX_isFolder(const char* path)
{
    char scratch[StrX_PathMax];
    FileSys* fs = FileSys_get();
    if (!fits(path, sizeof scratch))
        return false;
    std::strcpy(scratch, path);
    StrX_cutLastChar(scratch, '/');
    StrX_cutLastChar(scratch, '\\');
    const char c = scratch[0];
    if (TextAscii_isLetter(c) && scratch[1] == ':' && !scratch[2])
        return true;
    FileSys_Stat st;
    return scratch[0] && fs && fs->stat(scratch, &st) == 0 && (st.mode & FileSys_ModeDir);
}

bool FileX_exists(const char* path)
{
    FileSys* fs = FileSys_get();
    if (!fs)
        return false;
    if (std::strstr(path, "..")) {
        if (!fits(path, StrX_PathMax) || dotsRemain(path))
            return false;
    }
    return fs->access(path) == 0;
}
