// The file system of the path modules on Windows: the C run-time's own calls, unchanged. The
// records of FileSys.h have the 32-bit run-time's shapes, so nothing is translated but the
// handle type.
#pragma once

struct FileSys;

FileSys* Win32FileSys_get();
// Installs it as the program's file system (FileSys_set).
void Win32FileSys_install();
