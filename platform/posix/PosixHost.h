// The POSIX host's services composed, as both POSIX programs (the Qt dialog, pathmend-cli) start:
// the active code page from the locale, the drive table read and installed as the file system,
// the shell-link service on our codec, and the journal in the user's state folder. Called once,
// before anything reads a path; the order is that of the dependencies (the drive table's names
// are in the code page, the journal's store lives on the file system).
#pragma once

void PosixHost_compose();
