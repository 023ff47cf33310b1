// The batch retarget behind the fix button (IDOK). It never calls the framework's OnOK: the fix
// button must not close the dialog.
//
// NOT YET CONNECTED: the retarget waits for the file queries (pathfs/) it tests new targets
// with; until then the fix button does nothing.
#define ERRORS_UNIT "pathmendDlg"
#include "app/pathmendDlg.h"

// NOT YET CONNECTED (see above).
void CPathmendDlg::OnOK() {}
