// The shell-link service on our own .lnk codec, for every host without a trustworthy one (Linux,
// and Windows under Wine, whose own service drops data when it saves). The object holds the
// bytes of the shortcut loaded last and a pending new target; Save builds the retargeted image
// from those bytes (Lnk_retarget reads it back and checks it before handing it out) and has the
// host write it where it was loaded from. The shell-link and persist-file handles are one
// reference-counted object, as in COM. Paths are taken as the program holds them (the byte-path
// entries): the codec works in the active code page, so a trip through UTF-16 would only be
// undone.
//
// What differs per host is only how a Windows path is read and durably rewritten, what the file
// system says about a new target, and the user's environment: WinX_CodecHost.
#pragma once
#include "shell/WinXShellLinkService.h"
#include "shell/lnk/LnkFacts.h"
#include "shell/lnk/LnkTarget.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WinX_CodecHost {
    // Windows paths in the active code page; statuses HRESULT-like (0 is success).
    virtual WinX_Status readShortcut(const std::string& path, std::vector<uint8_t>* bytes) = 0;
    virtual WinX_Status writeShortcut(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
    virtual Lnk_TargetFacts targetFacts(const std::string& target) = 0;
    virtual const Lnk_Environment* environment() = 0;
    // Said before each read: whether this link object read the same path last (a rewrite's
    // second read of the shortcut whose target was just matched), for hosts that check that
    // the rewrite still finds the file the match was made on.
    virtual void readingAgain(bool /*again*/) {}
    // The codec refused the bytes read (reading) or the new image: why, for hosts that tell.
    virtual void codecRefused(bool /*reading*/, const std::string& /*why*/) {}
    // The service's listing hints (WinX_ShellLinkService), for hosts that take them.
    virtual void holdForListing(bool /*hold*/) {}
    virtual bool readAhead(const char* /*path*/) { return false; }

protected:
    ~WinX_CodecHost() = default;
};

class WinX_CodecShellLink final : public WinX_ShellLinkService {
public:
    explicit WinX_CodecShellLink(WinX_CodecHost& host) : m_host(host) {}
    ~WinX_CodecShellLink();
    WinX_CodecShellLink(const WinX_CodecShellLink&) = delete;
    WinX_CodecShellLink& operator=(const WinX_CodecShellLink&) = delete;

    void coInitialize() override {}
    void coUninitialize() override {}
    WinX_Status createShellLink(void** shellLink) override;
    WinX_Status queryPersistFile(void* shellLink, void** persistFile) override;
    WinX_Status load(void* persistFile, const char16_t* path, int mode) override;
    WinX_Status getPath(void* shellLink, char* buf, int cap, int flags) override;
    WinX_Status setPath(void* shellLink, const char* path) override;
    WinX_Status save(void* persistFile, const char16_t* path, bool remember) override;
    void release(void* iface) override;
    WinX_Status getWorkingDirectory(void* shellLink, char* buf, int cap) override;
    WinX_Status setWorkingDirectory(void* shellLink, const char* dir) override;
    WinX_Status getIconFile(void* shellLink, char* buf, int cap) override;
    WinX_Status setIconFile(void* shellLink, const char* file) override;
    bool takesBytePaths() const override { return true; }
    void holdForListing(bool hold) override { m_host.holdForListing(hold); }
    bool readAhead(const char* path) override { return m_host.readAhead(path); }
    WinX_Status loadBytePath(void* persistFile, const char* path, int mode) override;
    WinX_Status saveBytePath(void* persistFile, const char* path, bool remember) override;

private:
    WinX_Status loadFrom(void* persistFile, std::string_view path);
    WinX_Status saveTo(void* persistFile, const std::string& path);

    WinX_CodecHost& m_host;
    // The last link object released, kept for the next one created: a listing creates and
    // releases one per shortcut.
    void* m_spare = nullptr;
    // Room for the next load's bytes: each load reads into it and trades it for its object's
    // old bytes, so that a listing reads shortcut after shortcut without a new heap block each.
    std::vector<uint8_t> m_scratch;
};

// Status values the codec object gives.
constexpr WinX_Status WinX_E_FAIL = long(0x80004005ul);
constexpr WinX_Status WinX_NotFound = long(0x80070002ul);      // ERROR_FILE_NOT_FOUND
constexpr WinX_Status WinX_AccessDenied = long(0x80070005ul);  // E_ACCESSDENIED
constexpr WinX_Status WinX_ShareViolation = long(0x80030020ul); // STG_E_SHAREVIOLATION
