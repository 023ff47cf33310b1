// Our codec against Wine's own IShellLinkA, on what Wine does right: a shortcut our codec
// rewrote reads back through Wine's GetPath with its new target, and a shortcut Wine's object
// wrote reads back through our reader with the target Wine was given. Only under Wine: on
// Windows the COM service is the one in use and these checks would compare it with itself.
#include "platform/win32/CodecShellLink.h"
#include "platform/win32/ComShellLink.h"
#include "platform/win32/Win32CodePage.h"
#include "platform/win32/Win32FileIo.h"
#include "platform/win32/Win32Wine.h"
#include "shell/WinXShellLinkService.h"
#include "tests/win32/TempFolder.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

namespace {
std::u16string wide(const std::string& s)
{
    char16_t buf[600];
    return CodePage_toUtf16(s.c_str(), buf, 600) ? std::u16string(buf) : std::u16string();
}

struct Link {
    WinX_ShellLinkService* svc;
    void* link = nullptr;
    void* file = nullptr;
    explicit Link(WinX_ShellLinkService* s) : svc(s)
    {
        svc->coInitialize();
        EXPECT_EQ(svc->createShellLink(&link), 0);
        EXPECT_EQ(svc->queryPersistFile(link, &file), 0);
    }
    ~Link()
    {
        if (file)
            svc->release(file);
        if (link)
            svc->release(link);
        svc->coUninitialize();
    }
    std::string target(const std::string& shortcut)
    {
        if (svc->load(file, wide(shortcut).c_str(), WinX_STGM_READ) != 0)
            return "<load failed>";
        char buf[260];
        svc->getPath(link, buf, 260, WinX_SLGP_UNCPRIORITY);
        return buf;
    }
};

class WineShellLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Win32_runningUnderWine())
            GTEST_SKIP() << "not running under Wine";
        Win32Host_selectCodePage();
    }
    void TearDown() override { CodePage_select(CodePage_UTF8); }

    // A shortcut made by Wine's object, to the given target.
    void wineCreates(const std::string& shortcut, const std::string& target)
    {
        WinX_ShellLinkService* com = ComShellLink_service();
        com->coInitialize();
        void *link = nullptr, *file = nullptr;
        ASSERT_EQ(com->createShellLink(&link), 0);
        ASSERT_EQ(com->queryPersistFile(link, &file), 0);
        EXPECT_EQ(com->setPath(link, target.c_str()), 0);
        EXPECT_EQ(com->save(file, wide(shortcut).c_str(), true), 0);
        com->release(file);
        com->release(link);
        com->coUninitialize();
    }

    TempFolder dir;
};
} // namespace

TEST_F(WineShellLink, WineWrittenShortcutReadsBackThroughOurReader)
{
    std::string target = dir.file(CodePage_active() == CodePage_CP932 ? "\x95\x5C old.txt" : "old target.txt");
    TempFolder::writeFile(target, "x");
    wineCreates(dir.file("made by wine.lnk"), target);
    EXPECT_EQ(Link(CodecShellLink_service()).target(dir.file("made by wine.lnk")), target);
}

TEST_F(WineShellLink, CodecRewrittenShortcutReadsBackThroughWinesGetPath)
{
    std::string oldTarget = dir.file("old.txt"), newTarget = dir.file("new folder");
    TempFolder::writeFile(oldTarget, "x");
    TempFolder::makeFolder(newTarget);
    newTarget += CodePage_active() == CodePage_CP932 ? "\\\x95\x5C new.txt" : "\\new target.txt";
    TempFolder::writeFile(newTarget, "y");
    std::string shortcut = dir.file("retargeted.lnk");
    wineCreates(shortcut, oldTarget);

    Link codec(CodecShellLink_service());
    ASSERT_EQ(codec.target(shortcut), oldTarget);
    EXPECT_EQ(codec.svc->setPath(codec.link, newTarget.c_str()), 0);
    ASSERT_EQ(codec.svc->save(codec.file, wide(shortcut).c_str(), false), 0);

    EXPECT_EQ(Link(ComShellLink_service()).target(shortcut), newTarget);
    EXPECT_EQ(Link(CodecShellLink_service()).target(shortcut), newTarget);
}

TEST_F(WineShellLink, CodecRewrittenFixtureReadsBackThroughWinesGetPath)
{
    std::string fixture = std::string(PM_LNK_FIXTURES_WIN) + "\\pylnk3\\local_file.lnk";
    std::string shortcut = dir.file("fixture.lnk"), newTarget = dir.file("moved.txt");
    if (!CopyFileW(wpath(fixture).c_str(), wpath(shortcut).c_str(), FALSE))
        GTEST_SKIP() << "shortcut fixtures are not present";
    TempFolder::setAttributes(shortcut, FILE_ATTRIBUTE_NORMAL);
    TempFolder::writeFile(newTarget, "z");

    Link codec(CodecShellLink_service());
    ASSERT_NE(codec.target(shortcut), "<load failed>");
    EXPECT_EQ(codec.svc->setPath(codec.link, newTarget.c_str()), 0);
    ASSERT_EQ(codec.svc->save(codec.file, wide(shortcut).c_str(), false), 0);
    EXPECT_EQ(Link(ComShellLink_service()).target(shortcut), newTarget);
}

TEST_F(WineShellLink, CodecRefusesReadOnlyAndNonShortcutFiles)
{
    std::string target = dir.file("t.txt"), shortcut = dir.file("ro.lnk"), bogus = dir.file("bogus.lnk");
    TempFolder::writeFile(target, "x");
    wineCreates(shortcut, target);
    std::string before = TempFolder::readFile(shortcut);
    TempFolder::setAttributes(shortcut, FILE_ATTRIBUTE_READONLY);
    Link codec(CodecShellLink_service());
    ASSERT_EQ(codec.target(shortcut), target);
    codec.svc->setPath(codec.link, dir.path().c_str());
    EXPECT_NE(codec.svc->save(codec.file, wide(shortcut).c_str(), false), 0);
    EXPECT_EQ(TempFolder::readFile(shortcut), before);

    TempFolder::writeFile(bogus, "not a shortcut at all");
    EXPECT_EQ(codec.target(bogus), "<load failed>");
}

// A fix reads a shortcut to match its target and again to rewrite it. Another program's edit in
// between (here Wine's own object, saving another target) must survive: the rewrite answers for
// the bytes the match was made on, and is refused with the reason.
TEST_F(WineShellLink, CodecRewriteRefusesAShortcutChangedBetweenMatchAndWrite)
{
    std::string target = dir.file("t.txt"), theirs = dir.file("their other target.txt"), shortcut = dir.file("s.lnk");
    for (const std::string& t : {target, theirs, dir.file("new.txt")})
        TempFolder::writeFile(t, "x");
    wineCreates(shortcut, target);
    Link codec(CodecShellLink_service());
    ASSERT_EQ(codec.target(shortcut), target); // the match
    wineCreates(shortcut, theirs);
    const std::string edited = TempFolder::readFile(shortcut);
    ASSERT_EQ(codec.target(shortcut), theirs); // the rewrite's own read
    codec.svc->setPath(codec.link, dir.file("new.txt").c_str());
    EXPECT_EQ(codec.svc->save(codec.file, wide(shortcut).c_str(), false), long(0x80070000ul | Win32File_ErrChanged));
    EXPECT_EQ(TempFolder::readFile(shortcut), edited);

    // Read afresh, it is rewritten.
    ASSERT_EQ(codec.target(dir.file("t.txt")), "<load failed>");
    ASSERT_EQ(codec.target(shortcut), theirs);
    codec.svc->setPath(codec.link, target.c_str());
    EXPECT_EQ(codec.svc->save(codec.file, wide(shortcut).c_str(), false), 0);
    EXPECT_EQ(Link(CodecShellLink_service()).target(shortcut), target);
}

// A listing's reads take no identity (under Wine each costs a request to another process), so a
// fix after a listing must take its own: a shortcut edited between the fix's match and its
// rewrite is still refused, and one the listing read last is not taken for the fix's read.
TEST_F(WineShellLink, CodecRewriteAfterAListingStillRefusesAChangedShortcut)
{
    std::string target = dir.file("t.txt"), theirs = dir.file("theirs.txt"), shortcut = dir.file("s.lnk");
    for (const std::string& t : {target, theirs, dir.file("new.txt")})
        TempFolder::writeFile(t, "x");
    wineCreates(shortcut, target);
    WinX_ShellLinkService* svc = CodecShellLink_service();
    svc->holdForListing(true);
    ASSERT_EQ(Link(svc).target(shortcut), target);
    svc->holdForListing(false);

    Link codec(svc);
    ASSERT_EQ(codec.target(shortcut), target); // the fix's match
    wineCreates(shortcut, theirs);
    const std::string edited = TempFolder::readFile(shortcut);
    ASSERT_EQ(codec.target(shortcut), theirs); // the rewrite's own read
    codec.svc->setPath(codec.link, dir.file("new.txt").c_str());
    EXPECT_EQ(codec.svc->save(codec.file, wide(shortcut).c_str(), false), long(0x80070000ul | Win32File_ErrChanged));
    EXPECT_EQ(TempFolder::readFile(shortcut), edited);
}
