// The listing's order: the dialog's (app/EntryOrder.h, a stable sort by the host's collation of
// the entry texts), sorted over keys made once per entry instead of texts compared per pair.
//
// A sort of n entries makes some n log n comparisons, most between entries whose first few
// units already differ. Each entry therefore goes into the sort with its key's first eight
// units as two numbers (the host's CCliCollation::headOf), beside its index: heads that differ decide a
// comparison without reading either key, which lies elsewhere in memory (a listing of 300,000
// keys far outgrows the processor's caches, and each key read is then a wait for memory). Only
// heads that are equal, or that cannot decide (another locale, a surrogate), compare the keys
// themselves.
#include "cli/CliListing.h"

#include "cli/CliPlatform.h"
#include "text/CodePage.h"

#include <algorithm>
#include <cstdint>

namespace {
// The entry texts' sort keys (CCliCollation::foldKey of their UTF-16), all in one array: key
// i from at[i] to at[i + 1] - 1 (each ends in a NUL). A text of the code page never needs more
// UTF-16 units than it has bytes.
struct SortKeys {
    std::u16string units;
    std::vector<size_t> at;

    SortKeys(const CliEntries& entries, const CCliCollation& order)
    {
        size_t bytes = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            bytes += entries.entry(i).size() + 1;
        units.resize(bytes);
        at.reserve(entries.size() + 1);
        at.push_back(0);
        for (size_t i = 0; i < entries.size(); ++i) { // each entry text is stored with its NUL
            at.push_back(at.back() + convert(entries.entry(i), &units[at.back()]));
            order.foldKey(&units[at[i]], at[i + 1] - at[i] - 1);
        }
    }
    std::u16string_view operator[](size_t i) const { return {units.data() + at[i], at[i + 1] - at[i] - 1}; }

    // Units written with their NUL; a text that does not convert goes in byte by byte, as Latin-1.
    static size_t convert(std::string_view s, char16_t* out)
    {
        if (int n = CodePage_toUtf16(s.data(), out, int(s.size() + 1)))
            return size_t(n);
        for (size_t i = 0; i < s.size(); ++i)
            out[i] = char16_t(static_cast<unsigned char>(s[i]));
        out[s.size()] = 0;
        return s.size() + 1;
    }
};

// One entry in the sort: its key's first eight units as two heads, whether they can decide, and
// its index.
struct Ranked {
    uint64_t head[2] = {};
    uint64_t index : 63; // 64 bits on a 32-bit host too
    uint64_t decides : 1;
};
} // namespace

std::vector<size_t> CliListing_sorted(const CliListing& listing)
{
    const std::unique_ptr<CCliCollation> made = CliPlatform_get().collation();
    const CCliCollation& collation = *made;
    const SortKeys keys(listing.entries, collation);
    std::vector<Ranked> ranked(listing.entries.size());
    for (size_t i = 0; i < ranked.size(); ++i) {
        ranked[i].index = i;
        ranked[i].decides =
            collation.headOf(keys[i], 0, &ranked[i].head[0]) && collation.headOf(keys[i], 4, &ranked[i].head[1]);
    }
    // Equal keys in the order found, by their indices: as a stable sort, without its buffer.
    std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        if (a.decides && b.decides && a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.decides && b.decides && a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        if (int d = collation.compareKeys(keys[a.index], keys[b.index]))
            return d < 0;
        return a.index < b.index;
    });
    std::vector<size_t> order(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
        order[i] = ranked[i].index;
    return order;
}
