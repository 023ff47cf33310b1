// The Windows host's rewrites judged by Wine's own IShellLinkW: a spread of real-world shortcuts
// is retargeted through the shell-link service pathmend.exe uses under Wine (our codec, with the
// Windows host's target facts), once with CP932 and once with UTF-8 as the inner code page, to
// each local shape of new target (a file, a folder, CJK names whose CP932 trail byte is 0x5C,
// accented Latin names, a path of 259 characters); Wine's GetPath must then give that target.
// Network shapes are left to the POSIX suite's readers: Wine reads neither Windows' own UNC
// shortcuts nor its mapped-drive ones, so it is no judge there. Wine's GetPath reads LinkInfo's
// ANSI path alone, so this is the check that the LinkInfo of every rewrite names the new target
// in the system's ANSI code page wherever that code page can spell it.
#include "platform/win32/CodecShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32Wine.h"
#include "shell/WinXShellLinkService.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/win32/TempFolder.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <map>

namespace {
struct Shape {
    const char* name;
    std::u16string target;
    bool folder;
};

const wchar_t* wchars(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string utf8(const std::u16string& s)
{
    char buf[1200];
    int n = CodePage_utf16ToUtf8(s.data(), int(s.size()), buf, sizeof buf);
    return n < 0 ? "<invalid>" : std::string(buf, size_t(n));
}

std::vector<Shape> shapes(const std::u16string& base)
{
    std::u16string longFolder = base + u"\\" + std::u16string(120, u'L');
    size_t rest = 259 - longFolder.size() - 1 - 4; // "\\" and ".txt"
    return {
        {"local file", base + u"\\Data\\Reports\\summary.txt", false},
        {"folder", base + u"\\Data\\Projects", true},
        {"CJK 0x5C trail bytes", base + u"\\表\\ソ\\能.txt", false},
        {"accented Latin", base + u"\\Süßspeisen\\Crème brûlée.txt", false},
        {"259 characters", longFolder + u"\\" + std::u16string(rest, u'N') + u".txt", false},
    };
}

void makeTarget(const Shape& s)
{
    for (size_t at = s.target.find(u'\\', 3); at != std::u16string::npos; at = s.target.find(u'\\', at + 1))
        CreateDirectoryW(wchars(s.target.substr(0, at)), nullptr);
    if (s.folder) {
        CreateDirectoryW(wchars(s.target), nullptr);
        return;
    }
    HANDLE h = CreateFileW(wchars(s.target), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    WriteFile(h, "new", 3, &done, nullptr);
    CloseHandle(h);
}

// Retargets the shortcut file through our service; false when the service declines it.
bool rewrite(const std::u16string& file, const std::string& target)
{
    WinX_ShellLinkService* svc = CodecShellLink_service();
    svc->coInitialize();
    void *link = nullptr, *persist = nullptr;
    bool ok = svc->createShellLink(&link) == 0 && svc->queryPersistFile(link, &persist) == 0 &&
              svc->load(persist, file.c_str(), WinX_STGM_READ) == 0;
    char old[600] = "";
    ok = ok && svc->getPath(link, old, sizeof old, WinX_SLGP_UNCPRIORITY) == 0 && *old &&
         svc->setPath(link, target.c_str()) == 0 && svc->save(persist, file.c_str(), false) == 0;
    if (persist)
        svc->release(persist);
    if (link)
        svc->release(link);
    svc->coUninitialize();
    return ok;
}

// What Wine's IShellLinkW gives as the path of the shortcut file.
std::u16string winePath(const std::u16string& file)
{
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    wchar_t path[MAX_PATH + 1] = L"<load failed>";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(wchars(file), STGM_READ))) {
        path[0] = 0;
        WIN32_FIND_DATAW fd;
        link->GetPath(path, MAX_PATH + 1, &fd, SLGP_RAWPATH);
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return reinterpret_cast<const char16_t*>(path);
}

// Whether Wine's ANSI code page spells the target exactly: Wine's GetPath reads only LinkInfo's
// ANSI path, through that code page, and never its UTF-16 copy, so a name outside it comes back
// mangled even from a shortcut Windows made (Süßspeisen under code page 932).
bool wineSpells(const std::u16string& target)
{
    char buf[1200];
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wchars(target), -1, buf, sizeof buf, nullptr, &lossy);
    return n > 0 && !lossy;
}

// Two kinds of shortcut keep their form, and no LinkInfo, through the rewrite, as Windows keeps
// them: those that name their target by the environment block alone (Windows' system shortcuts)
// and those whose header forbids a LinkInfo (ForceNoLinkInfo, 0x100). Wine reads neither the
// environment block nor the IDList, so it is no judge of those. Told by the header flags
// HasLinkInfo (0x02), HasExpString (0x200) and ForceNoLinkInfo before and after: a shortcut that
// had a LinkInfo, or gained one, is judged.
bool keepsNoLinkInfo(const std::vector<uint8_t>& before, const std::string& after)
{
    std::vector<uint8_t> a = lnktest::readBytes(after);
    auto flags = [](const std::vector<uint8_t>& b) { return b.size() > 0x18 ? unsigned(b[0x14] | b[0x15] << 8) : 0u; };
    bool environmentOnly = !(flags(before) & 0x02) && (flags(before) & 0x200);
    return (environmentOnly || (flags(before) & 0x100)) && !(flags(a) & 0x02);
}

class WineReader : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!Win32_runningUnderWine())
            GTEST_SKIP() << "not running under Wine";
        if (lnktest::fixtureDir().empty())
            GTEST_SKIP() << "shortcut fixtures are not present";
        Win32Host_selectCodePage();
        CodePage_select(GetParam());
    }
    void TearDown() override { CodePage_select(CodePage_UTF8); }
    TempFolder dir;
};
} // namespace

TEST_P(WineReader, LocalShapesReadBackThroughWinesIShellLinkW)
{
    std::vector<std::string> all = lnktest::fixtureShortcuts();
    std::map<std::string, std::vector<std::string>> failures;
    std::map<std::string, size_t> rewritten;
    std::vector<Shape> list = shapes(widen(dir.path()));
    for (size_t k = 0; k < list.size(); ++k) {
        const Shape& s = list[k];
        char target[600];
        if (CodePage_fromUtf16(s.target.c_str(), target, sizeof target) == 0 || !wineSpells(s.target))
            continue; // the program cannot be given this target, or Wine cannot read it back
        makeTarget(s);
        for (size_t i = k + (GetParam() == CodePage_CP932 ? 23 : 0); i < all.size(); i += 47) {
            std::string name = dir.file("in-" + std::to_string(k) + "-" + std::to_string(i) + ".lnk");
            std::vector<uint8_t> original = lnktest::readBytes(lnktest::fixtureDir() + "/" + all[i]);
            lnktest::writeBytes(name, original);
            if (!rewrite(widen(name), target) || keepsNoLinkInfo(original, name))
                continue;
            ++rewritten[s.name];
            std::u16string got = winePath(widen(name));
            if (got != s.target)
                failures[s.name].push_back(all[i] + " gave " + utf8(got));
        }
        EXPECT_GE(rewritten[s.name], 5u) << s.name << ": too few shortcuts rewritten to judge";
    }
    for (const auto& [shape, files] : failures) {
        std::string names;
        for (size_t k = 0; k < files.size() && k < 3; ++k)
            names += "\n    " + files[k];
        ADD_FAILURE() << "code page " << GetParam() << " | " << shape << ": " << files.size() << " of "
                      << rewritten[shape] << " wrong" << names;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, WineReader, testing::Values(int(CodePage_CP932), int(CodePage_UTF8)));
