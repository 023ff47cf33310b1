// _findfirst32 and friends work in the ANSI code page, which is the active code page of the
// program (Win32CodePage.h), so names pass as they are. A search handle of the 32-bit run-time
// is a pointer-sized value that fits FileSys's int32_t on this 32-bit build; the static_assert
// keeps a 64-bit build from silently cutting it.
#include "platform/win32/Win32FileSys.h"

#include "pathfs/FileSys.h"

#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>

static_assert(sizeof(intptr_t) == sizeof(int32_t), "the Windows host is a 32-bit program");
static_assert(sizeof(_finddata32_t) == sizeof(FileSys_FindData), "FileSys_FindData mirrors _finddata32_t");
static_assert(_S_IFDIR == FileSys_ModeDir && _S_IFREG == FileSys_ModeFile, "mode bits as the run-time's");

namespace {
void copyFind(const _finddata32_t& f, FileSys_FindData* out)
{
    out->attrib = f.attrib;
    out->timeCreate = f.time_create;
    out->timeAccess = f.time_access;
    out->timeWrite = f.time_write;
    out->size = f.size;
    std::memcpy(out->name, f.name, sizeof out->name);
}

struct RunTimeFs final : FileSys {
    int32_t findFirst(const char* pattern, FileSys_FindData* data) override
    {
        _finddata32_t f;
        intptr_t h = _findfirst32(pattern, &f);
        if (h == -1)
            return -1;
        copyFind(f, data);
        return int32_t(h);
    }
    int findNext(int32_t handle, FileSys_FindData* data) override
    {
        _finddata32_t f;
        if (_findnext32(intptr_t(handle), &f) != 0)
            return -1;
        copyFind(f, data);
        return 0;
    }
    int findClose(int32_t handle) override { return _findclose(intptr_t(handle)); }
    int stat(const char* path, FileSys_Stat* st) override
    {
        struct _stat32 s;
        if (_stat32(path, &s) != 0)
            return -1;
        st->mode = s.st_mode;
        st->size = uint32_t(s.st_size);
        st->timeWrite = s.st_mtime;
        return 0;
    }
    int access(const char* path) override { return _access(path, 0); }
    char* getcwd(char* buf, int cap) override { return _getcwd(buf, cap); }
};

RunTimeFs g_fs;
} // namespace

FileSys* Win32FileSys_get() { return &g_fs; }
void Win32FileSys_install() { FileSys_set(&g_fs); }
