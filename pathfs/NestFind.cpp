// The nested walk over the module-wide entry pool. Paths are built into the walker's 256-byte
// buffers with their lengths checked: a folder's search pattern (its path, "\*.*") is built
// apart, in a buffer of MAX_PATH's 260 bytes, as the system takes it, so that a folder of up to
// 255 bytes is read (its shortcuts can have paths Windows opens: 254 bytes, "\" and ".lnk" make
// 259); a folder whose pattern would not fit there is walked as empty, a name of 256 bytes or more is not stored, and a file whose full path would not fit is
// handed out with an empty path (its whole path is built on request into a larger buffer).
// Cutting any of them would name a different file.
//
// A search is always closed before an error is raised, so a raise leaves no handle behind. A
// loop is told by the host's id of each folder on the branch (FileSys::identify), one query per
// folder entered; a host that cannot tell ids leaves loops to the depth limit.
#include "pathfs/NestFind.h"

#include "errors/Errors.h"
#include "pathfs/FileSys.h"
#include "pathfs/StrX.h"

#include <cstring>

#define ERRORS_UNIT "NESTFIND"

namespace {
char g_nameSlots[NestFind_PoolSize][NestFind_NameMax];
char* g_slotTable[NestFind_PoolSize];
unsigned char g_folderFlags[NestFind_PoolSize];
uint32_t g_sizes[NestFind_PoolSize];
char g_stoppedAt[NestFind_PathMax];

// Keeps the folder a raise names, without the `\` a folder being read ends in.
void noteStop(const char* folder)
{
    std::strcpy(g_stoppedAt, folder);
    size_t n = std::strlen(g_stoppedAt);
    if (n > 3)
        StrX_cutLastChar(g_stoppedAt, '\\');
}

// Notes the id of the folder of level d (its path in folder); false when one of the folders
// around it already has that id.
bool noteLevelId(NestFind_Walker* w, int d, const char* folder)
{
    FileSys* fs = FileSys_get();
    w->idKnown[d] = fs && fs->identify(folder, &w->ids[d]);
    if (!w->idKnown[d])
        return true;
    for (int k = 0; k < d; ++k)
        if (w->idKnown[k] && w->ids[k].volume == w->ids[d].volume && w->ids[k].file == w->ids[d].file)
            return false;
    return true;
}

bool isDots(const char* name)
{
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

bool append(char* out, size_t& len, size_t cap, const char* text)
{
    size_t n = std::strlen(text);
    if (len + n >= cap)
        return false;
    std::memcpy(out + len, text, n + 1);
    len += n;
    return true;
}

// prefix, then the current entry of each level joined with `\`; false when it does not fit cap.
bool joinInto(const NestFind_Walker* w, const char* prefix, char* joined, size_t cap)
{
    size_t len = 0;
    joined[0] = 0;
    if (!append(joined, len, cap, prefix))
        return false;
    for (int d = 0; d <= w->depth; ++d) {
        if ((d > 0 && !append(joined, len, cap, "\\")) || !append(joined, len, cap, w->names[w->cur[d]]))
            return false;
    }
    return true;
}

bool joinCurrent(NestFind_Walker* w, const char* prefix, char* out)
{
    char joined[NestFind_PathMax];
    if (!joinInto(w, prefix, joined, sizeof joined))
        return false;
    std::strcpy(out, joined);
    return true;
}

// Stores the entries of the folder in w->path (ending in `\`) after w->last[w->depth].
// False when the pool overflowed and the raise came back.
bool readFolder(NestFind_Walker* w)
{
    FileSys* fs = FileSys_get();
    const size_t n = std::strlen(w->path);
    char pattern[NestFind_PatternMax];
    if (!fs || n + 4 > sizeof pattern)
        return true;
    std::memcpy(pattern, w->path, n);
    std::strcpy(pattern + n, "*.*");
    FileSys_FindData data;
    int32_t handle = fs->findFirst(pattern, &data);
    if (handle == -1)
        return true;
    int32_t& last = w->last[w->depth];
    do {
        if (isDots(data.name) || std::strlen(data.name) >= NestFind_NameMax)
            continue;
        if (last + 1 >= NestFind_PoolSize) {
            fs->findClose(handle);
            noteStop(w->path);
            ERRORS_RAISE_AT(Errors_AtOverBuf.unit, Errors_AtOverBuf.line, NestFind_Err_OverBuf, NestFind_Err_OverBuf,
                            "NestFind: over Buf (%s)\n", w->path);
            return false;
        }
        ++last;
        std::strcpy(w->names[last], data.name);
        w->isFolder[last] = (data.attrib & FileSys_AttrSubdir) ? 1 : 0;
        w->sizes[last] = data.size;
    } while (fs->findNext(handle, &data) == 0);
    fs->findClose(handle);
    return true;
}

enum class Enter { Entered, Skipped, Failed };

// Enters the folder that is the current entry: its entries become the next level.
Enter enterFolder(NestFind_Walker* w)
{
    if (!joinCurrent(w, w->base, w->path) || std::strlen(w->path) + 2 > sizeof w->path)
        return Enter::Skipped;
    if (w->depth + 1 >= NestFind_MaxDepth) {
        noteStop(w->path);
        ERRORS_RAISE_AT(Errors_AtOverNest.unit, Errors_AtOverNest.line, NestFind_Err_OverNest, NestFind_Err_OverNest,
                        "NestFind: over Nest (%s)\n", w->path);
        return Enter::Failed;
    }
    if (!noteLevelId(w, w->depth + 1, w->path)) {
        noteStop(w->path);
        ERRORS_RAISE(NestFind_Err_Loop, NestFind_Err_Loop, "NestFind: loop (%s)\n", w->path);
        return Enter::Failed;
    }
    std::strcat(w->path, "\\");
    ++w->depth;
    w->last[w->depth] = w->last[w->depth - 1];
    w->cur[w->depth] = w->last[w->depth - 1] + 1;
    return readFolder(w) ? Enter::Entered : Enter::Failed;
}

bool handOut(NestFind_Walker* w) { return joinCurrent(w, w->base, w->path); }
} // namespace

void NestFind_open(NestFind_Walker* w, const char* folder, unsigned char mode)
{
    for (int i = 0; i < NestFind_PoolSize; ++i)
        g_slotTable[i] = g_nameSlots[i];
    w->names = g_slotTable;
    w->isFolder = g_folderFlags;
    w->sizes = g_sizes;
    w->mode = mode;
    w->cur[0] = w->last[0] = -1;
    w->depth = 0;
    w->base[0] = w->path[0] = 0;
    // Room for the folder and a `\`; a longer folder is walked as empty.
    if (std::strlen(folder) + 2 > sizeof w->base)
        return;
    StrX_addLastChar(std::strcpy(w->base, folder), '\\');
    std::strcpy(w->path, w->base);
    noteLevelId(w, 0, folder);
    if (!readFolder(w))
        w->depth = -1;
}

bool NestFind_next(NestFind_Walker* w)
{
    if (w->depth < 0)
        return false;
    ++w->cur[w->depth];
    for (;;) {
        const int d = w->depth;
        if (w->cur[d] > w->last[d]) {
            if (--w->depth < 0)
                return false;
            // The folder whose contents were just finished is current again.
            if (w->mode != 0 && handOut(w))
                return true;
            ++w->cur[w->depth];
            continue;
        }
        if (w->isFolder[w->cur[d]]) {
            Enter e = enterFolder(w);
            if (e == Enter::Failed) {
                w->depth = -1;
                return false;
            }
            if (e == Enter::Skipped)
                ++w->cur[d];
            continue;
        }
        // A file whose full path does not fit is handed out all the same, with an empty path:
        // the caller names it through NestFind_getWholePath rather than never hearing of it.
        if (!handOut(w))
            w->path[0] = 0;
        return true;
    }
}

const char* NestFind_getRelPath(NestFind_Walker* w)
{
    if (!joinCurrent(w, "", w->path))
        w->path[0] = 0;
    return w->path;
}

const char* NestFind_getPath(NestFind_Walker* w)
{
    if (!joinCurrent(w, w->base, w->path))
        w->path[0] = 0;
    return w->path;
}

bool NestFind_getWholePath(const NestFind_Walker* w, char* out, size_t cap)
{
    return cap > 0 && joinInto(w, w->base, out, cap);
}

void NestFind_close(NestFind_Walker* w) { w->depth = -1; }

const char* NestFind_stoppedAt() { return g_stoppedAt; }
