// The POSIX host's file system for the path modules: every path the program holds is a Windows
// path, as on the systems the shortcuts come from, and this layer maps it onto the host.
//
// Drives follow Wine's convention: the folder $WINEPREFIX/dosdevices, else ~/.wine/dosdevices,
// holds an entry "c:" (a symlink to a host folder) per drive and "unc/SERVER/SHARE" per share
// for \\SERVER\SHARE; without either, only Z: is mapped, to /. Both `\` and `/` separate, a
// rootless path (\x) lies on the current folder's drive, "." and ".." are resolved by name as
// Windows does, and each component is matched exactly, else to the one host entry equal to it
// without regard to ASCII case (Windows file systems ignore case, Linux ones do not).
//
// Program paths are in the active code page; host names are UTF-8 (a CP932 name is stored on
// disk as its UTF-8 form). A path that maps nowhere, does not convert or does not fit a buffer
// does not exist: the calls answer false, -1 or an empty listing, never a cut path.
#pragma once
#include <string_view>

struct FileSys;

// Windows path (active code page) to host path (UTF-8, cap bytes). The final component need not
// exist, so a path to be created maps too; every folder above it must.
bool PosixFs_toHostPath(const char* winPath, char* hostPath, int cap);
// The same path with every name spelt as written, without a look at the disk: what a caller
// about to open the file tries first (one system call fewer when, as nearly always, the case
// matches), falling back to PosixFs_toHostPath when the open finds nothing there.
bool PosixFs_toHostPathAsWritten(const char* winPath, char* hostPath, int cap);
// Host path (absolute, or relative to the process's folder) to the Windows path of the drive
// whose folder is its longest prefix, in the active code page.
bool PosixFs_toWindowsPath(const char* hostPath, char* winPath, int cap);

// The program's current folder, a Windows path kept in this layer (the host's own stays put).
// False, and no change, unless winPath names an existing folder.
bool PosixFs_setCurrentFolder(const char* winPath);

// Reads the drive table again (after WINEPREFIX or HOME changed) and forgets the current folder,
// which the first relative path sets from the process's folder mapped back, else the root of the
// first mapped drive.
void PosixFs_reload();

// Whether the entry a search or a walk (FileSys::handOut) handed out last is name in hostFolder
// and was a regular file when the search looked at it (its stat, or the type its folder
// records): a listing that reads that very entry next need not look again.
bool PosixFs_lastFoundRegular(std::string_view hostFolder, std::string_view name);

FileSys* PosixFs_fileSys();
// Installs this file system for the path modules (FileSys_set).
void PosixFs_install();

// Where the last '\\' or '/' of a path is (npos: none), as find_last_of("\\/") says, by one
// step per byte from the end instead of a search of the set for each.
inline size_t PosixFs_lastSeparator(std::string_view path)
{
    for (size_t i = path.size(); i > 0; --i)
        if (path[i - 1] == '\\' || path[i - 1] == '/')
            return i - 1;
    return std::string_view::npos;
}
