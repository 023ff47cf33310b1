// The Windows host's side of the codec-backed shell-link service, used where the shell's
// ShellLink object cannot be trusted with a rewrite (Wine: its GetPath reads LinkInfo's local
// path only and its Save drops every extra block): the whole-file read and durable rewrite of
// Win32FileIo with the journal's note made ahead (Win32Journal.h), target facts from the system,
// the environment every codec host shares (WinXCodecEnvironment.h), not Wine's profile. Paths
// reach the file calls in the active code page, which Win32FileIo converts; Win32 errors go back
// as HRESULTs.
//
// A fix reads a shortcut twice through one link object, once to match its target and once to
// rewrite it; the second read keeps the first one's identity, so that the rewrite must still
// find the file the match was made on. Otherwise a second dialog (or any program) that changed
// the shortcut in between would see its edit replaced by an image of the old bytes.
//
// A listing's reads take no identity: nothing is rewritten from them, and under Wine the
// volume serial that GetFileInformationByHandle gives costs a request to the mount manager's
// process for each file, most of what a listing's read costs there. They are started ahead on
// a few threads (Win32ReadAhead.h), since the rest is round trips to the wineserver.
//
// pathmend-cli asks two things more: the Win32 error of the last refused read or write, for its
// reason, and a check-only mode for a dry run, whose saves make the rewrite's checks on the old
// file and write nothing.
#include "platform/win32/CodecShellLink.h"

#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Journal.h"
#include "platform/win32/Win32ReadAhead.h"
#include "platform/win32/Win32TargetFacts.h"
#include "shell/WinXCodecEnvironment.h"
#include "shell/WinXCodecShellLink.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {
WinX_Status fromWin32(unsigned long err) { return err == 0 ? 0 : long(0x80070000ul | (err & 0xFFFF)); }

struct Win32CodecHost final : WinX_CodecHost {
    std::string readPath; // the file read last, and which file it was
    Win32File_Identity readIdentity;
    bool again = false;
    bool listing = false;
    bool checkOnly = false;
    unsigned long lastError = 0;
    std::string lastPath; // the file lastError was for
    CWin32ReadAhead ahead;

    void readingAgain(bool a) override { again = a; }
    void holdForListing(bool hold) override
    {
        listing = hold;
        if (hold)
            ahead.start();
        else
            ahead.stop();
    }
    bool readAhead(const char* path) override { return listing && ahead.name(path); }
    WinX_Status readShortcut(const std::string& path, std::vector<uint8_t>* bytes) override
    {
        Win32File_Identity identity;
        unsigned long err = 0;
        if (!listing || !ahead.take(path, bytes, &err))
            err = Win32File_readWhole(path.c_str(), bytes, Win32File_DefaultReadCap, listing ? nullptr : &identity);
        if (err != 0)
            lastError = err, lastPath = path;
        if (err != 0 || listing)
            readPath.clear();
        else if (!again || path != readPath)
            readPath = path, readIdentity = identity;
        return fromWin32(err);
    }
    WinX_Status writeShortcut(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        const Win32File_Identity* expected = path == readPath ? &readIdentity : nullptr;
        unsigned long err = checkOnly ? Win32File_checkRewrite(path.c_str(), expected)
                                      : Win32Journal_rewrite(path, bytes, nullptr, expected);
        if (err != 0)
            lastError = err, lastPath = path;
        if (checkOnly)
            return fromWin32(err);
        readPath.clear(); // a new file now, or one to be read afresh
        return fromWin32(err);
    }
    Lnk_TargetFacts targetFacts(const std::string& target) override { return Win32TargetFacts_gather(target); }
    const Lnk_Environment* environment() override { return WinX_codecEnvironment(); }
};

Win32CodecHost g_host;
WinX_CodecShellLink g_service(g_host);
} // namespace

WinX_ShellLinkService* CodecShellLink_service() { return &g_service; }
const Lnk_Environment* CodecShellLink_environment() { return WinX_codecEnvironment(); }

void CodecShellLink_setCheckOnly(bool checkOnly) { g_host.checkOnly = checkOnly; }

unsigned long CodecShellLink_takeLastError(std::string* path)
{
    const unsigned long err = g_host.lastError;
    g_host.lastError = 0;
    if (path)
        *path = g_host.lastPath;
    return err;
}
