// The listing's sort, which decides most pairs by the first units of their keys: it must give
// the order a stable sort by the collation of the whole texts gives, for texts shorter than a
// head, texts that share a head, equal texts (kept in the order found), and texts whose first
// units hold Latin-1 letters of both cases or a surrogate, paired or lone.
#include "cli/CliListing.h"

#include "platform/posix/PosixEntryOrder.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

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
