// The shell-link service on the POSIX host: our own .lnk codec over the drive table, so that a
// shortcut is read the way the Windows shell reads it and rewritten with only its target
// changed, durably.
#pragma once

struct WinX_ShellLinkService;
struct Lnk_Environment;

WinX_ShellLinkService* PosixShellLink_service();
// The user's environment as Windows variables would give it: the process environment.
const Lnk_Environment* PosixShellLink_environment();
