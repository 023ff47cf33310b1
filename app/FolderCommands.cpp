// The folder commands: the folder browser (1002), Explorer on the folder (1007) and files
// dropped onto the dialog.
//
// NOT YET CONNECTED: they wait for the file queries and path strings (pathfs/); until then the
// two buttons do nothing and a drop is only released.
#define ERRORS_UNIT "pathmendDlg"
#include "app/pathmendDlg.h"

// NOT YET CONNECTED (see above).
void CPathmendDlg::OnBrowseFolder() {}

// NOT YET CONNECTED (see above).
void CPathmendDlg::OnOpenExplorer() {}

// NOT YET CONNECTED (see above); the drop is released as the framework's handling would.
void CPathmendDlg::OnDropFiles(CDropHandle drop) { m_platform->dragFinish(drop); }
