// The journal's trust checks on the Win32 host (under Wine in the test run): a state folder made
// by the store serves; one whose DACL lets everyone write, one owned by another principal, and a
// journal that is a symbolic link are refused with their reason, and nothing is written to them.
// Where the system refuses to set up the case (an owner it will not give, a link it cannot
// make), the case says so and is skipped.
#include "tests/win32/TempFolder.h"

#include "journal/JournalStore.h"
#include "platform/win32/Win32Journal.h"

#include <aclapi.h>
#include <gtest/gtest.h>

namespace {
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Win32JournalTrust : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableW(L"LOCALAPPDATA", wpath(state.path()).c_str());
        Win32Journal_install();
    }
    void TearDown() override
    {
        Journal_install(nullptr, nullptr);
        SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    }
    bool append(std::string* why)
    {
        Journal_Store* store = Win32Journal_store();
        if (!store->lock(why))
            return false;
        bool ok = store->append({'n', 'o', 't', 'e'}, why);
        store->unlock();
        return ok;
    }
    std::string folder() const { return state.file("Pathmender"); }
    TempFolder state;
};

// Gives path's DACL one more entry: sid allowed to write.
DWORD grantWrite(const std::string& path, WELL_KNOWN_SID_TYPE who)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    CreateWellKnownSid(who, nullptr, sid, &size);
    PACL old = nullptr, grown = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::wstring w = wpath(path);
    DWORD err = GetNamedSecurityInfoW(w.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                      nullptr, &sd);
    EXPLICIT_ACCESSW ea = {};
    ea.grfAccessPermissions = FILE_GENERIC_WRITE;
    ea.grfAccessMode = GRANT_ACCESS;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    if (!err)
        err = SetEntriesInAclW(1, &ea, old, &grown);
    if (!err)
        err = SetNamedSecurityInfoW(&w[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, grown, nullptr);
    LocalFree(grown);
    LocalFree(sd);
    return err;
}
} // namespace

TEST_F(Win32JournalTrust, TheStoresOwnFolderServesAndAFolderEveryoneMayWriteIsRefused)
{
    std::string why;
    ASSERT_TRUE(Win32Journal_store()->usable(&why)) << why;
    ASSERT_TRUE(append(&why)) << why;
    EXPECT_EQ(TempFolder::readFile(folder() + "\\journal"), "note");

    ASSERT_EQ(grantWrite(folder(), WinWorldSid), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(Win32Journal_store()->usable(&why));
    EXPECT_TRUE(contains(why, folder() + " lets ") && contains(why, "(S-1-1-0) write it")) << why;
    why.clear();
    EXPECT_FALSE(append(&why));
    EXPECT_TRUE(contains(why, "(S-1-1-0) write it")) << why;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(Win32Journal_store()->read(&bytes, &why));
    EXPECT_EQ(TempFolder::readFile(folder() + "\\journal"), "note");
}

TEST_F(Win32JournalTrust, AJournalEveryoneMayWriteOrOwnedByAnotherIsRefused)
{
    std::string why;
    ASSERT_TRUE(append(&why)) << why;
    const std::string journal = folder() + "\\journal";
    ASSERT_EQ(grantWrite(journal, WinWorldSid), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(append(&why));
    EXPECT_TRUE(contains(why, journal + " lets ") && contains(why, "(S-1-1-0) write it")) << why;
    EXPECT_EQ(TempFolder::readFile(journal), "note");

    // Another owner: a principal the process may not normally give files to.
    TempFolder::writeFile(journal + ".other", "theirs");
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    CreateWellKnownSid(WinLocalServiceSid, nullptr, sid, &size);
    std::wstring other = wpath(journal + ".other");
    SetNamedSecurityInfoW(&other[0], SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, sid, nullptr, nullptr, nullptr);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool given = GetNamedSecurityInfoW(other.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                       nullptr, nullptr, &sd) == ERROR_SUCCESS &&
                 owner && EqualSid(owner, sid);
    LocalFree(sd);
    if (!given)
        GTEST_SKIP() << "the system gives no file to another owner here (Wine keeps no owner it cannot map)";
    DeleteFileW(wpath(journal).c_str());
    ASSERT_TRUE(MoveFileW(other.c_str(), wpath(journal).c_str()));
    EXPECT_FALSE(Win32Journal_store()->usable(&why));
    EXPECT_TRUE(contains(why, journal + " is owned by ") && contains(why, "(S-1-5-19)")) << why;
}

TEST_F(Win32JournalTrust, AJournalThatIsASymbolicLinkIsRefusedAndItsTargetUntouched)
{
    std::string why;
    ASSERT_TRUE(append(&why)) << why;
    const std::string journal = folder() + "\\journal", target = state.file("elsewhere");
    TempFolder::writeFile(target, "not ours");
    DeleteFileW(wpath(journal).c_str());
    if (!CreateSymbolicLinkW(wpath(journal).c_str(), wpath(target).c_str(), 0))
        GTEST_SKIP() << "the system makes no symbolic link here (Windows error " << GetLastError() << ")";
    const DWORD attrs = TempFolder::attributes(journal);
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "the system shows no reparse point where it said it made the link";
    EXPECT_FALSE(append(&why));
    EXPECT_TRUE(contains(why, journal + " is a reparse point")) << why;
    EXPECT_EQ(TempFolder::readFile(target), "not ours");
}
