// The one application object. It is built without a name, so its title is the executable's
// name; InitInstance answers false whatever the dialog returns, which tells the framework there
// is no message loop left to run and the process ends.
#include "app/PathmendApp.h"

#include "app/PathmendDlg.h"

CPathmendApp theApp;

CPathmendApp::CPathmendApp() = default;

bool CPathmendApp::InitInstance()
{
    Enable3dControls();
    CPathmendDlg dlg;
    dlg.m_startFolder = m_startFolder;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
