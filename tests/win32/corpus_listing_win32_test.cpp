// One listing on every host, the Windows side: the corpus of real-world shortcuts copied flat
// under the names the shared listing gives them (tests/cli/CorpusListing.h, read through Z:,
// written and held true by the Linux suite from pathmend-cli's listing) is listed by the dialog
// on the real Win32 host under Wine, whose shortcuts go through our codec. Each entry must be
// the one the CLI lists, with the same target, whatever Wine's own profile and environment say.
// The one difference allowed is the code page's, for a target the system's ANSI code page cannot
// spell (Arabic, an emoji or an accented Latin letter under CP932): there the dialog lists it
// exactly where the shortcut holds its UTF-16 names, leaves it out where its ANSI text has no
// reading in that code page, as the host leaves out any shortcut without a path; or, where the
// shortcut records that target only as ANSI text of its own machine's code page (1252), a CP932
// host reads those bytes as its own, as Windows does (É, 0xC9, is the half-width ﾉ), where a
// UTF-8 host must guess and confirms its guess against the file's UTF-16 names. Such an entry
// keeps every ASCII character of the CLI's target in its place.
#include "tests/TestEntry.h"
#include "tests/cli/CorpusListing.h"
#include "tests/lnk/LnkTestSupport.h"
#include "tests/win32/Win32DialogHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
std::wstring wideOfUtf8(const std::string& s)
{
    std::u16string w(s.size() + 1, u'\0');
    int n = CodePage_utf8ToUtf16(s.data(), int(s.size()), w.data(), int(w.size()));
    w.resize(n > 0 ? size_t(n) : 0);
    return std::wstring(w.begin(), w.end());
}

std::string utf8OfActive(const std::string& s)
{
    char16_t w[1200];
    char out[2400];
    int n = CodePage_toUtf16(s.c_str(), w, 1200)
                ? CodePage_utf16ToUtf8(w, int(std::char_traits<char16_t>::length(w)), out, 2399)
                : -1;
    return n < 0 ? std::string("<not convertible>") : std::string(out, size_t(n));
}

// Whether a UTF-8 path is one the system's ANSI code page holds exactly, within 259 bytes: the
// code page Windows reads a shortcut's ANSI-only text in. The program works in UTF-8 inside on
// every system, so a target of UTF-16 names is listed whatever this says; one that only ANSI
// text of another machine's code page records is read in this one, or not at all.
bool spellable(const std::string& utf8)
{
    std::wstring w = wideOfUtf8(utf8);
    char cp[1200];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.c_str(), int(w.size()), cp, int(sizeof cp), nullptr,
                                &usedDefault);
    return n > 0 && n <= 259 && !usedDefault;
}

std::u16string utf16Of(const std::string& utf8)
{
    std::wstring w = wideOfUtf8(utf8);
    return std::u16string(w.begin(), w.end());
}

// listedAs ("name → target", UTF-8) is the CLI's target read in another single-byte code page.
bool sameBytesOtherCodePage(const std::string& listedAs, const CorpusRow& r)
{
    const std::string head = entry(r.name, "");
    if (listedAs.compare(0, head.size(), head) != 0)
        return false;
    std::u16string got = utf16Of(listedAs.substr(head.size())), want = utf16Of(r.target);
    if (got.size() != want.size() || got == want)
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if ((want[i] < 0x80 || got[i] < 0x80) && got[i] != want[i])
            return false;
    return true;
}

std::string readUtf8File(const char* path)
{
    HANDLE f = CreateFileW(wideOfUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string out;
    if (f == INVALID_HANDLE_VALUE)
        return out;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0)
        out.append(buf, n);
    CloseHandle(f);
    return out;
}
} // namespace

TEST(CorpusListingWin32, theDialogListsTheCorpusAsTheCliDoes)
{
    LNK_REQUIRE_FIXTURES();
    std::vector<CorpusRow> rows = CorpusListing_parse(readUtf8File(PM_CORPUS_LISTING_WIN));
    ASSERT_GT(rows.size(), 100u) << PM_CORPUS_LISTING_WIN;
    Win32DialogHarness h; // first: it selects the system's code page, which the expectation needs
    ASSERT_TRUE(h.open());
    TempFolder folder;
    std::vector<std::string> expected;
    std::vector<CorpusRow> unspellable;
    for (const CorpusRow& r : rows) {
        const std::wstring from = wideOfUtf8(lnktest::fixtureDir() + "/" + r.source);
        ASSERT_TRUE(CopyFileW(from.c_str(), wpath(folder.file(r.name)).c_str(), TRUE)) << r.source;
        if (!r.target.empty() && spellable(r.target))
            expected.push_back(entry(r.name, r.target));
        else if (!r.target.empty())
            unspellable.push_back(r);
    }

    h.listFolder(folder.path());
    EXPECT_TRUE(h.boxTexts().empty()) << (h.boxTexts().empty() ? "" : h.boxTexts()[0]);
    std::vector<std::string> listed;
    for (const std::string& e : h.entries()) {
        const std::string listedAs = utf8OfActive(e);
        if (std::none_of(unspellable.begin(), unspellable.end(), [&](const CorpusRow& r) {
                return listedAs == entry(r.name, r.target) || sameBytesOtherCodePage(listedAs, r);
            }))
            listed.push_back(listedAs);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_GT(expected.size(), 100u);
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), listed.begin(), listed.end(), std::back_inserter(missing));
    std::set_difference(listed.begin(), listed.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string seen;
    for (const std::string& e : missing)
        seen += "\n  not listed: " + e;
    for (const std::string& e : extra)
        seen += "\n  listed, not the CLI's: " + e;
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_TRUE(missing.empty() && extra.empty()) << seen;
}
