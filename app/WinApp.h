// The dialog framework's application object: one per process, reachable through AfxGetApp. It
// knows the application's title, the caption of every message box shown without one of its own,
// and the dialog platform the host runs it on.
//
// Constructed without a name, the title is the executable's file name without folder and
// extension, as the framework takes it when the string table names no title. The host tells the
// object its executable's path (SetModulePath) and its platform before InitInstance.
#pragma once
#include "app/DialogPlatform.h"

#include <string>

class CDialog;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance();

    // Path in the active code page, with '\' or '/' separators.
    void SetModulePath(const char* path);
    void SetPlatform(CDialogPlatform* platform) { m_platform = platform; }
    CDialogPlatform* Platform() const { return m_platform; }
    const char* AppTitle() const { return m_appTitle.c_str(); }

    CIconHandle LoadIcon(int resourceId) { return m_platform->loadIcon(resourceId); }
    void Enable3dControls() {} // every host draws its controls in three dimensions already

    CDialog* m_pMainWnd = nullptr;

private:
    std::string m_appTitle;
    bool m_named;
    CWinApp* m_previous;
    CDialogPlatform* m_platform = nullptr;
};

CWinApp* AfxGetApp();

// The file name of path without folder and extension; multi-byte aware, so a trail byte 0x5C of
// a double-byte character is never taken for a separator.
std::string App_titleFromPath(const char* path);
