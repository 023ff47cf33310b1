// The nested folder walk: a folder and all its sub-folders, depth first, one entry per step.
//
// Each folder is read completely when the walk enters it and its platform search is closed at
// once, so no handle stays open between steps. The entries of every folder on the current
// branch live in one module-wide pool of 3000 fixed name slots, the walked folder's at level 0
// and each entered folder's right after its parent's; a level's slots are reused by the next
// folder entered at that depth. Nothing is allocated per walk. More than 3000 entries on one
// branch, or a 50th level, raise NestFind_Err_OverBuf or NestFind_Err_OverNest; a folder that is
// one of the folders it lies in (reached again through a link) raises NestFind_Err_Loop, since
// walking on would only repeat that folder's shortcuts level after level.
//
// Mode 0 hands out files only; any other mode also hands out each folder right after its
// contents. The walked folder itself is never handed out. One walk at a time.
#pragma once
#include "errors/ErrorCodes.h"
#include "pathfs/FileSys.h"

#include <cstddef>
#include <cstdint>

enum {
    NestFind_PoolSize = 3000,
    NestFind_NameMax = 256,
    NestFind_MaxDepth = 50,
    NestFind_PathMax = 256,
    NestFind_PatternMax = 260, // a folder's search pattern: MAX_PATH, as the system takes it
};

struct NestFind_Walker {
    char** names;
    unsigned char* isFolder;
    uint32_t* sizes;
    unsigned char mode;
    int32_t cur[NestFind_MaxDepth + 1];  // per level, the slot of its current entry
    int32_t last[NestFind_MaxDepth + 1]; // per level, its last slot
    int32_t depth;                       // -1 once the walk is over
    char base[NestFind_PathMax];         // the walked folder, ending in `\`
    char path[NestFind_PathMax];         // the folder being read (ending in `\`), the handed-out path after
    FileSys_Id ids[NestFind_MaxDepth + 1];         // per level, the folder it holds
    unsigned char idKnown[NestFind_MaxDepth + 1];  // whether the host could tell that id
};

void NestFind_open(NestFind_Walker* w, const char* folder, unsigned char mode);
// True when a new entry is current, false once the walk is over.
bool NestFind_next(NestFind_Walker* w);
// The current entry's path relative to the walked folder, or its full path. Both live in the
// walker and change with the next call.
const char* NestFind_getRelPath(NestFind_Walker* w);
// Empty for a file whose full path does not fit the walker's buffer (NestFind_PathMax bytes).
const char* NestFind_getPath(NestFind_Walker* w);
// The current entry's full path into out (cap bytes, terminator counted), however long; false,
// and nothing to rely on in out, when it does not fit there either.
bool NestFind_getWholePath(const NestFind_Walker* w, char* out, size_t cap);
void NestFind_close(NestFind_Walker* w);
// The folder at which the last of the three errors above stopped a walk (a module buffer).
const char* NestFind_stoppedAt();
