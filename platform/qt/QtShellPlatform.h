// The shell helpers' platform on Linux: a Qt folder chooser, the XDG documents folder, the
// desktop's opener for the file manager (a message box when there is none) and the message texts
// of platform/posix. Paths cross in Windows form (active code page) and are mapped through the
// drive table here.
//
// Tests replace the two interactive parts through the hooks: the chooser's answer and the
// folder handed to the opener are then recorded, and nothing is shown or started.
#pragma once
#include "shell/WinXShellPlatform.h"

#include <functional>
#include <string>

class QWidget;

class CQtShellPlatform final : public WinX_ShellPlatform {
public:
    // Answers a browse in place of the chooser: the host folder it opened on, returns the chosen
    // host folder, or an empty string for a cancel.
    static std::function<std::string(const std::string& title, const std::string& startHost)> browseHook;
    // Receives the host folder the opener would be given, in place of opening it.
    static std::function<void(const std::string& hostFolder)> openHook;

    bool browseFolder(void* owner, const char* title, char* folder) override;
    long personalFolder(char* buf, int cap) override;
    const char* getEnv(const char* name) override;
    int startExplorer(const char* commandLine, const char* folder) override;
    void formatMessage(long status, char* buf, int cap) override;
};
