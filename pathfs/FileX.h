// File and folder queries: is a path an existing folder, does a file or folder exist, and the
// flat search of one folder. They sit on the installed FileSys and answer false, or an empty
// listing, for anything that does not exist or cannot be examined; they raise nothing.
//
// The flat search hands out every entry the platform reports, in its order, "." and ".."
// included where it reports them; the caller's record carries the platform handle, so searches
// are independent, but the pattern is built in one module buffer (one thread only).
#pragma once
#include "pathfs/FileSys.h"

#include <cstdint>

struct FileX_Find {
    int32_t handle;        // -1 when the search did not start
    FileSys_FindData data; // the current entry
    unsigned char first;   // the entry found by the start is not handed out yet
    unsigned char skipDots;
};

// MAX_PATH, as the system's search takes a pattern: a folder of up to 255 bytes is searched, and
// so every folder that can hold a shortcut whose path Windows opens (254 bytes, "\", ".lnk").
enum { FileX_PatternMax = 260 };

// Starts a search of folder\*.* ; a folder whose pattern does not fit FileX_PatternMax bytes is
// searched as empty rather than cut to another folder's name.
FileX_Find* FileX_findFirst(FileX_Find* find, const char* folder);
// The same search for a caller that reads only each entry's name and folder bit: the host may
// leave the rest of the find data empty (FileSys::findFirstKinds) and save a status per entry.
FileX_Find* FileX_findFirstKinds(FileX_Find* find, const char* folder);
// 0 when find->data now describes an entry, 1 when there is none (left).
int FileX_findNext(FileX_Find* find);
void FileX_findClose(FileX_Find* find);

// True for an existing folder, and for a bare drive root (Q: or Q:\) whether or not it exists.
bool FileX_isFolder(const char* path);
// True for an existing file or folder. A path with ".." counts only when it is relative and all
// its parent steps resolve against the current folder.
bool FileX_exists(const char* path);
