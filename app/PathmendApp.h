// The application object: runs the main dialog modally and lets the process end when it closes.
#pragma once
#include "app/WinApp.h"

class CPathmendApp : public CWinApp {
public:
    CPathmendApp();
    bool InitInstance() override;
};

extern CPathmendApp theApp;
