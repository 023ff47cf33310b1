// The listing's reads started ahead on threads: each load takes the result of its own path's
// read, the bytes or the read's refusal as the load would have met it, in whatever order the
// threads finished; a path never named, or one the listing passed over, is left to the load.
#include "platform/win32/Win32ReadAhead.h"
#include "tests/win32/TempFolder.h"

#include <gtest/gtest.h>

TEST(Win32ReadAhead, EachLoadTakesItsOwnReadWithItsRefusal)
{
    TempFolder dir;
    const std::string a = dir.file("a.lnk"), locked = dir.file("locked.lnk"), missing = dir.file("missing.lnk"),
                      skipped = dir.file("skipped.lnk"), b = dir.file("b.lnk"), never = dir.file("never.lnk");
    TempFolder::writeFile(a, "bytes of a");
    TempFolder::writeFile(locked, "held");
    TempFolder::writeFile(skipped, "skipped");
    TempFolder::writeFile(b, "bytes of b");
    // Another program holds it open without sharing: the read meets a sharing violation.
    HANDLE hold = CreateFileW(wpath(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);

    CWin32ReadAhead ahead;
    EXPECT_FALSE(ahead.name(a)) << "no threads before the listing's hold";
    ahead.start();
    for (const std::string& p : {a, locked, missing, skipped, b})
        ASSERT_TRUE(ahead.name(p)) << p;
    const struct {
        std::string path;
        bool named;
        unsigned long err;
        std::string bytes;
    } loads[] = {
        {a, true, 0, "bytes of a"},
        {locked, true, ERROR_SHARING_VIOLATION, ""},
        {missing, true, ERROR_FILE_NOT_FOUND, ""},
        {b, true, 0, "bytes of b"}, // skipped.lnk is passed over
        {skipped, false, 0, ""},
        {never, false, 0, ""},
    };
    for (const auto& l : loads) {
        std::vector<uint8_t> bytes;
        unsigned long err = 12345;
        ASSERT_EQ(ahead.take(l.path, &bytes, &err), l.named) << l.path;
        if (l.named) {
            EXPECT_EQ(err, l.err) << l.path;
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), l.bytes) << l.path;
        }
    }
    CloseHandle(hold);

    ASSERT_TRUE(ahead.name(a));
    ahead.stop();
    std::vector<uint8_t> bytes;
    unsigned long err = 0;
    EXPECT_FALSE(ahead.take(a, &bytes, &err)) << "the end of the listing drops what it did not load";
}
