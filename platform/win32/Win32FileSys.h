// The file system of the path modules on Windows: the system's own searches and queries, given
// in the shapes of the 32-bit run-time's records that FileSys.h mirrors, names crossing as
// UTF-16.
#pragma once

struct FileSys;

FileSys* Win32FileSys_get();
// Installs it as the program's file system (FileSys_set).
void Win32FileSys_install();
