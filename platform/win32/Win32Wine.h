// Whether the program runs under Wine rather than on Windows. Wine's ntdll exports
// wine_get_version, which no Windows ntdll has; that export is the one test Wine's own
// documentation offers for it. The shell-link service is chosen by it: Wine's ShellLink object
// reads only LinkInfo's local path and drops blocks on save, so under Wine our codec serves.
#pragma once

bool Win32_runningUnderWine();
