// The listing's sort, which decides most pairs by the first units of their keys: it must give
// the order a stable sort by the collation of the whole texts gives, for texts shorter than a
// head, texts that share a head, equal texts (kept in the order found), and texts whose first
// units hold Latin-1 letters of both cases or a surrogate, paired or lone.
//
// And that order must be the dialog's, Qt's collator of the user's locale, though pathmend-cli
// links no Qt: in each of a table of locales (named the way a user names them, in LC_ALL, and
// whether or not the machine has generated them), the listing sorts the shared corpus's entry
// texts and texts of letters that the locales order differently (accents, Swedish å ä ö after
// z, kana of both widths, punctuation that ICU does not ignore and the C library does) as a
// stable sort by QCollator in that locale sorts them. Which variable names the locale is held
// to Qt's precedence too.
#include "cli/CliListing.h"
#include "clihost/posix/CliPosixPlatform.h"

#include "platform/posix/PosixCollationLocale.h"
#include "platform/posix/PosixEntryOrder.h"
#include "tests/TestEntry.h"
#include "tests/cli/CorpusListing.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {
// The listing sorts in its host's collation (cli/CliPlatform.h): the POSIX host's, ICU's.
const bool g_posixHost = (CliPlatform_install(CliPosix_platform()), true);
} // namespace

namespace {
std::u16string utf16(const std::string& text)
{
    std::u16string out(text.size() + 1, u'\0');
    const int n = CodePage_toUtf16(text.c_str(), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) - 1 : 0);
    return out;
}

CliListing listingOf(const std::vector<std::string>& texts)
{
    CliListing listing;
    for (size_t i = 0; i < texts.size(); ++i)
        listing.entries.add("C:\\p" + std::to_string(i) + ".lnk", texts[i], texts[i].size(), texts[i].size());
    return listing;
}

std::vector<std::string> randomTexts(const std::vector<std::string>& pieces, uint32_t seed, int count)
{
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string entry;
        for (size_t n = next() % 7; n > 0; --n)
            entry += pieces[next() % pieces.size()];
        texts.push_back(entry);
    }
    return texts;
}

// The corpus's entry texts as a listing of the corpus's own folders gives them: the relative
// path with backslashes, the arrow, the target.
std::vector<std::string> corpusTexts()
{
    std::ifstream in(PM_CORPUS_LISTING);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> texts;
    for (const CorpusRow& row : CorpusListing_parse(text.str())) {
        if (row.target.empty())
            continue;
        std::string path = row.source;
        std::replace(path.begin(), path.end(), '/', '\\');
        texts.push_back(entry(path, row.target));
    }
    return texts;
}

// Sets LC_ALL for one case and gives the suite's own back afterwards.
struct LocaleScope {
    std::string saved;
    bool had;
    explicit LocaleScope(const char* name) : had(std::getenv("LC_ALL") != nullptr)
    {
        if (had)
            saved = std::getenv("LC_ALL");
        setenv("LC_ALL", name, 1);
    }
    ~LocaleScope() { had ? (void)setenv("LC_ALL", saved.c_str(), 1) : (void)unsetenv("LC_ALL"); }
};
} // namespace

TEST(CliListingOrder, EntriesSortAsAStableSortOfTheirTexts)
{
    const char* const pieces[] = {
        "a", "A", "b", "_", "[", "z", "é", "É", "ß", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x9F\x98\x80"};
    uint32_t seed = 2026;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    CliListing listing;
    std::vector<std::u16string> texts;
    for (int i = 0; i < 4000; ++i) {
        std::string entry;
        for (size_t n = next() % 7; n > 0; --n)
            entry += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        listing.entries.add("C:\\p" + std::to_string(i) + ".lnk", entry, entry.size(), entry.size());
        std::u16string text(entry.size() + 1, u'\0');
        const int n = CodePage_toUtf16(entry.c_str(), text.data(), int(text.size()));
        ASSERT_GT(n, 0) << entry;
        text.resize(size_t(n) - 1);
        texts.push_back(text);
    }
    const CPosixEntryOrder collation;
    std::vector<size_t> expected(texts.size());
    std::iota(expected.begin(), expected.end(), size_t(0));
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return collation.compare(texts[a], texts[b]) < 0; });
    const std::vector<size_t> order = CliListing_sorted(listing);
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], expected[i]) << "place " << i << ": " << listing.entries.entry(order[i]) << " where "
                                         << listing.entries.entry(expected[i]) << " belongs";
}

TEST(CliListingOrder, EveryLocaleListsInQtsOrder)
{
    const std::vector<std::string> corpus = corpusTexts();
    ASSERT_GT(corpus.size(), 500u) << PM_CORPUS_LISTING;
    const std::vector<std::string> random = randomTexts({"a",
                                                         "A",
                                                         "o",
                                                         "z",
                                                         "Z",
                                                         "é",
                                                         "É",
                                                         "e",
                                                         "å",
                                                         "ä",
                                                         "Ö",
                                                         "ö",
                                                         "ß",
                                                         "ss",
                                                         "ア",
                                                         "ｱ",
                                                         "あ",
                                                         "漢",
                                                         "-",
                                                         " ",
                                                         "_",
                                                         ".",
                                                         "\\",
                                                         "1",
                                                         "10",
                                                         "\xF0\x9F\x98\x80",
                                                         "\xF0\x90\x90\x80",
                                                         "\xF0\x90\x90\xA8"},
                                                        7, 3000);
    // Named as users name them; xx_YY is a language no locale data knows, which Qt, and so the
    // listing, orders by code point.
    const char* const locales[] = {"C.UTF-8",     "POSIX",       "en_US.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8",
                                   "ja_JP.UTF-8", "zh_TW.UTF-8", "fr_CA",       "xx_YY.UTF-8"};
    for (const char* name : locales) {
        LocaleScope scope(name);
        QCollator qt(QLocale(QString::fromLatin1(name)));
        qt.setCaseSensitivity(Qt::CaseInsensitive);
        for (const std::vector<std::string>* texts : {&corpus, &random}) {
            std::vector<std::u16string> wide;
            for (const std::string& t : *texts)
                wide.push_back(utf16(t));
            std::vector<size_t> expected(wide.size());
            std::iota(expected.begin(), expected.end(), size_t(0));
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                return qt.compare(QStringView(wide[a].data(), qsizetype(wide[a].size())),
                                  QStringView(wide[b].data(), qsizetype(wide[b].size()))) < 0;
            });
            const CliListing listing = listingOf(*texts);
            const std::vector<size_t> order = CliListing_sorted(listing);
            ASSERT_EQ(order.size(), expected.size());
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_EQ(order[i], expected[i])
                    << name << (texts == &corpus ? ", corpus" : ", random texts") << ", place " << i << ": "
                    << (*texts)[order[i]] << " where " << (*texts)[expected[i]] << " belongs";
        }
    }
}

TEST(CliListingOrder, TheLocaleIsNamedAsQtReadsIt)
{
    const struct {
        const char *all, *collate, *lang, *expected;
    } cases[] = {
        {"sv_SE.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "sv_SE"},
        {"", "de_DE.UTF-8", "ja_JP.UTF-8", "de_DE"}, // an empty variable counts as unset
        {nullptr, nullptr, "ja_JP.eucJP", "ja_JP"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, "C.UTF-8", "ja_JP.UTF-8", ""},
        {nullptr, nullptr, "sr_RS.UTF-8@latin", "sr_RS"},
        {nullptr, nullptr, "en-GB", "en_GB"},
        {nullptr, nullptr, "english", ""},
        {nullptr, nullptr, "xx_YY.UTF-8", ""},
    };
    const char* const names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int v = 0; v < 3; ++v)
        if ((had[v] = std::getenv(names[v]) != nullptr))
            saved[v] = std::getenv(names[v]);
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.collate, c.lang};
        for (int v = 0; v < 3; ++v)
            values[v] ? (void)setenv(names[v], values[v], 1) : (void)unsetenv(names[v]);
        EXPECT_EQ(PosixCollation_localeName(), c.expected)
            << (c.all ? c.all : "-") << " / " << (c.collate ? c.collate : "-") << " / " << (c.lang ? c.lang : "-");
    }
    for (int v = 0; v < 3; ++v)
        had[v] ? (void)setenv(names[v], saved[v].c_str(), 1) : (void)unsetenv(names[v]);
}
