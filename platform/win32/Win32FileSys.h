// The file system of the path modules on Windows: the system's own file queries in UTF-16, each
// path converted from the active code page and each found name back to it.
#pragma once

struct FileSys;

FileSys* Win32FileSys_get();
// Installs it as the program's file system (FileSys_set).
void Win32FileSys_install();
