// The system's own write steps.
#include "platform/posix/PosixFileWriteSteps.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// Hands out the write calls through one replaceable pointer, which starts at this table. Entries
// are matched to fields by position, and fsync, syncfs and close share a signature, so swapping
// them would still compile.
const PosixFile_WriteSteps g_system = {
    ::write,
    ::fsync,
    ::fchown,
    ::fsetxattr,
    [](int dir, const char* name, struct stat* st) { return ::fstatat(dir, name, st, 0); },
    [](int dir, const char* from, const char* to) { return ::renameat(dir, from, dir, to); },
    ::syncfs,
    ::fremovexattr,
    ::close,
    [](int dir, const char* name) { return ::unlinkat(dir, name, 0); },
};
const PosixFile_WriteSteps* g_steps = &g_system;
} // namespace

const PosixFile_WriteSteps& PosixFile_writeSteps() { return *g_steps; }
// Keeps the pointer, not a copy, so the table passed in must outlive its use as the current one.
void PosixFile_setWriteSteps(const PosixFile_WriteSteps* steps) { g_steps = steps ? steps : &g_system; }
