// The shell-link service as shortcut access uses it: the few calls of COM's ShellLink object
// (IShellLinkW with its IPersistFile), reduced to what passes through them, texts in the active
// code page. On Windows the host hands these to the platform's own object; elsewhere, and under
// Wine, to our own codec.
//
// Statuses are HRESULT-like: 0 is success, anything else (also a positive success code) is not.
// Interfaces are opaque handles, each released once.
#pragma once

typedef long WinX_Status;
constexpr WinX_Status WinX_E_NOTIMPL = long(0x80004001ul);
// A save refused because the journal did not take the rewrite's note: the Win32 error
// ERROR_CANNOT_MAKE as an HRESULT, which the Windows host's rewrites give for it, and which the
// POSIX host gives too, so that shortcut access can tell it from a shortcut it cannot open.
constexpr WinX_Status WinX_NotJournaled = long(0x80070052ul);

struct WinX_ShellLinkService {
    virtual void coInitialize() = 0; // its result is not used
    virtual void coUninitialize() = 0;
    virtual WinX_Status createShellLink(void** shellLink) = 0;
    virtual WinX_Status queryPersistFile(void* shellLink, void** persistFile) = 0;
    // path: UTF-16 with terminator; mode is STGM_READ (0).
    virtual WinX_Status load(void* persistFile, const char16_t* path, int mode) = 0;
    // Target in the active code page into buf (cap bytes); flags as IShellLinkA::GetPath.
    virtual WinX_Status getPath(void* shellLink, char* buf, int cap, int flags) = 0;
    virtual WinX_Status setPath(void* shellLink, const char* path) = 0;
    virtual WinX_Status save(void* persistFile, const char16_t* path, bool remember) = 0;
    virtual void release(void* iface) = 0;
    // The working folder and the icon file, as IShellLinkA's Get/SetWorkingDirectory and
    // Get/SetIconLocation (the icon index stays). A service that does not offer them answers
    // E_NOTIMPL, and its callers leave both fields as they are.
    virtual WinX_Status getWorkingDirectory(void* /*shellLink*/, char* buf, int /*cap*/)
    {
        buf[0] = 0;
        return WinX_E_NOTIMPL;
    }
    virtual WinX_Status setWorkingDirectory(void* /*shellLink*/, const char* /*dir*/) { return WinX_E_NOTIMPL; }
    virtual WinX_Status getIconFile(void* /*shellLink*/, char* buf, int /*cap*/)
    {
        buf[0] = 0;
        return WinX_E_NOTIMPL;
    }
    virtual WinX_Status setIconFile(void* /*shellLink*/, const char* /*file*/) { return WinX_E_NOTIMPL; }
    // Load and Save with the path as the program holds it (active code page), for a service that
    // is no COM object and would only turn the UTF-16 path back into those bytes: its callers
    // then skip that trip. A service that offers them says so in takesBytePaths; a path the
    // UTF-16 entries could not take (one that does not convert, or does not fit 260 units) fails
    // here as it fails there.
    virtual bool takesBytePaths() const { return false; }
    virtual WinX_Status loadBytePath(void* /*persistFile*/, const char* /*path*/, int /*mode*/) { return WinX_E_NOTIMPL; }
    virtual WinX_Status saveBytePath(void* /*persistFile*/, const char* /*path*/, bool /*remember*/)
    {
        return WinX_E_NOTIMPL;
    }

    // A listing's hints, for a service whose reads of many shortcuts in a row can share their
    // work: from holdForListing(true) to holdForListing(false) it may keep the folders it reads
    // in open, and readAhead names a shortcut the listing will load at most WinX_ReadsAhead
    // loads later, in the order it will load them, so that its read can start now (true when
    // it did). The platform's own object takes neither.
    virtual void holdForListing(bool /*hold*/) {}
    virtual bool readAhead(const char* /*path*/) { return false; }

protected:
    ~WinX_ShellLinkService() = default;
};

// How many shortcuts a listing names ahead of the one it loads.
enum { WinX_ReadsAhead = 48 };

enum { WinX_STGM_READ = 0, WinX_SLGP_UNCPRIORITY = 2 };

void WinX_setShellLinkService(WinX_ShellLinkService* service);
WinX_ShellLinkService* WinX_shellLinkService();
