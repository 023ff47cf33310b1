// The shell-link service on our own codec, for Windows hosts whose ShellLink object cannot be
// trusted with a rewrite (Wine: its GetPath reads LinkInfo's local path only and its Save drops
// every extra block). The object holds the bytes of the shortcut loaded last and a pending new
// target; Save builds the retargeted image from those bytes (Lnk_retarget reads it back and
// checks it) and writes it durably where it was loaded from.
#pragma once
#include <string>

struct WinX_ShellLinkService;
struct Lnk_Environment;

WinX_ShellLinkService* CodecShellLink_service();
// The codec hosts' shared environment (shell/WinXCodecEnvironment.h).
const Lnk_Environment* CodecShellLink_environment();

// A dry run's saves: the rewrite's checks on the old file (Win32File_checkRewrite), nothing written.
void CodecShellLink_setCheckOnly(bool checkOnly);
// The Win32 error of the last read or write refused since the last call (0: none), taken, and
// the file it was for.
unsigned long CodecShellLink_takeLastError(std::string* path = nullptr);
