// What the shell helpers need from the platform: the folder browser, the documents folder, the
// environment, starting the file manager and the system's message texts. Windows hands these to
// the shell, the registry, WinExec and FormatMessageA; the Linux host to a Qt folder chooser,
// the XDG user folders, the desktop's opener and its own message table.
#pragma once

struct WinX_ShellPlatform {
    // Modal folder chooser opened on folder (a path buffer of at least 260 bytes), offering only
    // file-system folders; on true, folder holds the chosen folder's path.
    virtual bool browseFolder(void* owner, const char* title, char* folder) = 0;
    // The documents folder into buf (cap bytes, terminated); 0 or the failing call's status.
    virtual long personalFolder(char* buf, int cap) = 0;
    virtual const char* getEnv(const char* name) = 0;
    // Starts the file manager without waiting. commandLine is the Explorer command line, folder
    // the folder it names (possibly empty); a host uses whichever its opener takes.
    virtual int startExplorer(const char* commandLine, const char* folder) = 0;
    // The system's message text for status into buf (cap bytes); buf is left as it is when the
    // system has no text.
    virtual void formatMessage(long status, char* buf, int cap) = 0;

protected:
    ~WinX_ShellPlatform() = default;
};

void WinX_setShellPlatform(WinX_ShellPlatform* platform);
WinX_ShellPlatform* WinX_shellPlatform();
