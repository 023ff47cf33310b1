// pathmend-cli's host on Windows: the same file steps as pathmend.exe (Win32FileIo's whole read
// and durable replace, Win32FileTemp's temporary files), its journal in %LOCALAPPDATA%\Pathmender
// with its trust checks (Win32Journal), our codec as the shortcut service on every Windows (so
// that a listing and a rewrite are the ones the Linux program gives for the same files), drives
// and shares probed with the time-out, the list box's collation, and the console in UTF-16.
#pragma once
#include "cli/CliPlatform.h"

CCliPlatform* CliWin32_platform();
