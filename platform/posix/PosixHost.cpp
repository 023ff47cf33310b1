// The POSIX host's one composition.
#include "platform/posix/PosixHost.h"

#include "platform/posix/PosixCodePage.h"
#include "platform/posix/PosixFs.h"
#include "platform/posix/PosixJournalFiles.h"
#include "platform/posix/PosixShellLink.h"
#include "shell/WinXShortcut.h"

// Sets up the process-wide services by plain calls in a fixed order; no result is checked between
// them.
void PosixHost_compose()
{
    PosixHost_selectCodePage();
    PosixFs_reload();
    PosixFs_install();
    WinX_setShellLinkService(PosixShellLink_service());
    PosixJournal_install();
}
