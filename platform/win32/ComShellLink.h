// The shell-link service on Windows' own ShellLink object (CLSID_ShellLink, IShellLinkW and its
// IPersistFile), each call passed straight through: on Windows the shell is the authority on
// what a shortcut's target is and how a rewrite must look.
#pragma once

struct WinX_ShellLinkService;

WinX_ShellLinkService* ComShellLink_service();
// The host's choice: our codec under Wine (Win32Wine.h), the shell's object elsewhere.
WinX_ShellLinkService* Win32ShellLink_forHost();
