// The system's own write steps.
#include "platform/posix/PosixFileWriteSteps.h"

#include <cstdio>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
const PosixFile_WriteSteps g_system = {
    ::write,
    ::fsync,
    ::fchown,
    ::fsetxattr,
    [](const char* path, struct stat* st) { return ::stat(path, st); },
    ::rename,
    ::syncfs,
};
const PosixFile_WriteSteps* g_steps = &g_system;
} // namespace

const PosixFile_WriteSteps& PosixFile_writeSteps() { return *g_steps; }
void PosixFile_setWriteSteps(const PosixFile_WriteSteps* steps) { g_steps = steps ? steps : &g_system; }
