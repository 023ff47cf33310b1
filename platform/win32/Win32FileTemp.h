// The temporary file a rewrite writes beside the shortcut it replaces. Its name is short and our
// own, "~pm" with the writer's process ID and a counter in hexadecimal ("~pm1a4-3.tmp"), so that
// a shortcut name of any length leaves room for it and a later run can tell our files from
// everyone else's. It is created with CREATE_NEW (an existing file is never overwritten) and
// held with share mode 0 while it is written.
//
// A run killed in the middle leaves its temporary file behind. A later rewrite in that folder
// removes a file of our name form when no process holds it open (it opens with share mode 0 and
// FILE_FLAG_DELETE_ON_CLOSE, which fails while anyone else has it open) and the process its name
// gives is no longer running. The second test covers the moment a live writer has closed its
// file and not yet replaced the shortcut with it (ReplaceFile opens the replacement with share
// mode 0, so it cannot stay open). A name with this process's own ID is stale too: a rewrite
// happens one at a time per process, and sweeps only before it creates its own file. Nothing
// that is not a plain file of our name form is ever opened.
#pragma once
#include <windows.h>

#include <string>

// folder: with its trailing backslash, or empty for the current folder. On success *file is
// open for writing (share mode 0) and *path names it (in the \\?\ form where the folder and
// our name would reach MAX_PATH, so that a shortcut a plain path names can always be rewritten);
// else a Win32 error code.
unsigned long Win32File_createTemp(const std::wstring& folder, HANDLE* file, std::wstring* path);
// A full path in the \\?\ form (\\?\UNC\ for a share), past MAX_PATH's reach; as given where
// the system cannot make it whole.
std::wstring Win32File_longForm(const std::wstring& path);
// Whether name (no folder) has our form; *pid receives the writer's process ID.
bool Win32File_isTempName(const wchar_t* name, DWORD* pid);
// Removes the stale temporary files in folder (as for Win32File_createTemp).
void Win32File_removeStaleTemps(const std::wstring& folder);
// The same, the first time this process names the folder only: a batch sweeps each folder it
// writes into once, not once per shortcut.
void Win32File_removeStaleTempsOnce(const std::wstring& folder);
