// The application object: runs the main dialog modally and lets the process end when it closes.
// A host whose program was given a folder on its command line sets it before InitInstance, and
// the dialog opens with that folder listed.
#pragma once
#include "app/WinApp.h"

#include <string>

class CPathmendApp : public CWinApp {
public:
    CPathmendApp();
    bool InitInstance() override;

    // The folder as the user gave it (active code page), listed as if typed into the field.
    void SetStartFolder(const std::string& folder) { m_startFolder = folder; }

private:
    std::string m_startFolder;
};

extern CPathmendApp theApp;
