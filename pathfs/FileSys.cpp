// The installed file system. A single pointer: the program has one user-interface thread and
// installs its host once before any path code runs.
#include "pathfs/FileSys.h"

namespace {
FileSys* g_fileSys;
}

void FileSys_set(FileSys* fs) { g_fileSys = fs; }
FileSys* FileSys_get() { return g_fileSys; }
