// Windows path splitting and the relative path from a shortcut's folder to its target.
#include "shell/lnk/LnkPath.h"

#include <gtest/gtest.h>

using namespace lnk;

TEST(LnkPath, RelativePathFromTheShortcutsFolder)
{
    // The rows cover the climb to the common folder and the descent from it. From C:\a\b to
    // C:\a\c\t.txt the common part is C:\a, so one step up and then c\t.txt. A target that is
    // itself a parent folder gives only the dots. Components compare without case, yet the result
    // keeps the target's spelling. For UNC paths, server and share together form the root, so
    // another share has no relative path.
    struct {
        const char16_t* link;
        const char16_t* target;
        const char16_t* rel; // nullptr: none (other root)
    } cases[] = {
        {u"C:\\a\\b\\x.lnk", u"C:\\a\\b\\t.txt", u".\\t.txt"},
        {u"C:\\a\\b\\x.lnk", u"C:\\a\\c\\t.txt", u"..\\c\\t.txt"},
        {u"C:\\a\\b\\x.lnk", u"c:\\A\\B\\sub\\t.txt", u".\\sub\\t.txt"},
        {u"C:\\x.lnk", u"C:\\t.txt", u".\\t.txt"},
        {u"C:\\a\\b\\x.lnk", u"C:\\t.txt", u"..\\..\\t.txt"},
        {u"C:\\a\\b\\x.lnk", u"C:\\a", u".."},
        {u"C:\\a\\x.lnk", u"D:\\a\\t.txt", nullptr},
        {u"\\\\srv\\share\\l\\x.lnk", u"\\\\SRV\\Share\\t\\u.txt", u"..\\t\\u.txt"},
        {u"\\\\srv\\share\\x.lnk", u"\\\\srv\\other\\u.txt", nullptr},
        {u"C:\\x.lnk", u"\\\\srv\\share\\u.txt", nullptr},
    };
    for (const auto& c : cases) {
        WinPath link, target;
        // Both paths must parse before they can be compared; a failure here ends the whole test.
        ASSERT_TRUE(parseWinPath(c.link, &link));
        ASSERT_TRUE(parseWinPath(c.target, &target));
        std::u16string rel;
        bool ok = relativePath(link, target, &rel);
        EXPECT_EQ(ok, c.rel != nullptr);
        if (c.rel) {
            EXPECT_TRUE(rel == c.rel);
        }
    }
}

TEST(LnkPath, OnlyCanonicalAbsolutePathsAreAccepted)
{
    // Accepted paths come back with an upper-case drive letter and no trailing backslash, except
    // for a drive root, which keeps its own.
    struct {
        const char16_t* path;
        const char16_t* canonical; // nullptr: rejected
    } cases[] = {
        {u"C:\\", u"C:\\"},
        {u"d:\\Dir\\", u"D:\\Dir"},
        {u"\\\\srv\\share", u"\\\\srv\\share"},
        {u"\\\\srv\\share\\a\\", u"\\\\srv\\share\\a"},
        {u"C:", nullptr},
        {u"C:/a", nullptr},
        {u"a\\b", nullptr},
        {u"C:\\a\\..\\b", nullptr},
        {u"C:\\a\\\\b", nullptr},
        {u"\\\\srv", nullptr},
        {u"C:\\a?b", nullptr},
    };
    for (const auto& c : cases) {
        WinPath p;
        bool ok = parseWinPath(c.path, &p);
        EXPECT_EQ(ok, c.canonical != nullptr);
        // Only a path that parsed can be joined back and compared.
        if (ok && c.canonical) {
            EXPECT_TRUE(joinWinPath(p) == c.canonical);
        }
    }
}
