// The journal's trust checks on a handle: its attributes for a reparse point, its owner and DACL
// from GetSecurityInfo, compared with the process token's user and owner. A principal is named
// in a refusal by its account where the system knows one, else by its SID string.
#include "platform/win32/Win32JournalTrust.h"

#include "platform/win32/Win32Text.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {
// The rights that change an object or what a folder holds.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                               FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::string failure(const char* what, const std::wstring& path, DWORD err)
{
    return std::string("cannot ") + what + " " + Win32Text_narrow(path) + ": Windows error " + std::to_string(err);
}

// The token's TOKEN_USER or TOKEN_OWNER, as bytes.
std::vector<BYTE> tokenPart(TOKEN_INFORMATION_CLASS part)
{
    HANDLE token;
    std::vector<BYTE> out;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return out;
    DWORD size = 0;
    GetTokenInformation(token, part, nullptr, 0, &size);
    out.resize(size);
    if (size == 0 || !GetTokenInformation(token, part, out.data(), size, &size))
        out.clear();
    CloseHandle(token);
    return out;
}

struct Trusted {
    std::vector<BYTE> user, owner;
    BYTE system[SECURITY_MAX_SID_SIZE], admins[SECURITY_MAX_SID_SIZE];

    Trusted() : user(tokenPart(TokenUser)), owner(tokenPart(TokenOwner))
    {
        DWORD size = sizeof system;
        CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
        size = sizeof admins;
        CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size);
    }
    PSID userSid() const { return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid; }
    PSID ownerSid() const
    {
        return owner.empty() ? nullptr : reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner;
    }
    // Whom the object may belong to: the user, or Administrators where they own what we make.
    bool mayOwn(PSID sid) const
    {
        return (userSid() && EqualSid(sid, userSid())) ||
               (ownerSid() && EqualSid(ownerSid(), (PSID)admins) && EqualSid(sid, (PSID)admins));
    }
    bool mayWrite(PSID sid) const { return mayOwn(sid) || EqualSid(sid, (PSID)system) || EqualSid(sid, (PSID)admins); }
};

std::string nameOf(PSID sid)
{
    wchar_t name[256], domain[256];
    DWORD n = 256, d = 256;
    SID_NAME_USE use;
    std::string text;
    if (LookupAccountSidW(nullptr, sid, name, &n, domain, &d, &use))
        text = Win32Text_narrow(std::wstring(domain) + (d ? L"\\" : L"") + name) + " ";
    LPWSTR sddl = nullptr;
    if (ConvertSidToStringSidW(sid, &sddl)) {
        text += "(" + Win32Text_narrow(sddl) + ")";
        LocalFree(sddl);
    }
    return text;
}

std::string daclRefusal(PACL dacl, const Trusted& t, const std::wstring& path)
{
    if (!dacl)
        return Win32Text_narrow(path) + " has no DACL: everyone may write it";
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* ace;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE ||
            (ace->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = &allowed->SidStart;
        if ((allowed->Mask & kWriteRights) && !t.mayWrite(sid))
            return Win32Text_narrow(path) + " lets " + nameOf(sid) + " write it";
    }
    return "";
}
} // namespace

HANDLE Win32JournalTrust_open(const std::wstring& path, bool folder)
{
    return CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0),
                       nullptr);
}

std::string Win32JournalTrust_check(HANDLE h, const std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return failure("look at", path, GetLastError());
    // The name too: Wine opens what a symbolic link leads to even when asked for the link itself.
    const DWORD named = GetFileAttributesW(path.c_str());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT)))
        return Win32Text_narrow(path) + " is a reparse point (a junction or link)";
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD err = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &dacl, nullptr, &sd);
    if (err != ERROR_SUCCESS)
        return failure("read the security of", path, err);
    const Trusted t;
    std::string why;
    if (!owner || !t.mayOwn(owner))
        why = Win32Text_narrow(path) + " is owned by " + (owner ? nameOf(owner) : "nobody") + ", not by " +
              (t.userSid() ? nameOf(t.userSid()) : "the user") + ", who runs this";
    else
        why = daclRefusal(dacl, t, path);
    LocalFree(sd);
    return why;
}
