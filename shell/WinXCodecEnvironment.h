// The one environment every codec host expands shortcut targets with, so that a folder lists the
// same on Linux (Qt dialog, pathmend-cli) and under Wine. The shortcuts we list were made on
// other machines, by other users: the running process's variables (none on Linux, Wine's
// C:\users\<user> under Wine) say nothing about what a %VAR% meant where the link was made, and
// expanding them made each host list another target for the same file.
//
// So the table holds only the variables whose value Windows (Vista and later, system on C:, as
// a 64-bit Explorer sees them) gives every user alike: %windir%, %SystemRoot%, %ProgramFiles%,
// ... A per-user variable (%USERPROFILE%, %APPDATA%, %USERNAME%, ...) is not in it and stays as
// written, as ExpandEnvironmentStrings leaves a variable it does not know; an IDList that is
// relative to the user's profile or Desktop then gives way to the path the shortcut itself
// records (its LinkInfo). A rewrite takes the same table, so a new target below C:\Windows is
// written back as %windir%\... when the old one was.
#pragma once
#include "shell/lnk/LnkTarget.h"

const Lnk_Environment* WinX_codecEnvironment();
