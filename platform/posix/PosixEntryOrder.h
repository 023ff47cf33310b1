// The entries' order (app/EntryOrder.h) on the POSIX hosts: the order of Qt's collator in the
// user's locale, case-insensitive, which the Qt host's list sorts with and pathmend-cli sorts
// its listing with. On Linux Qt collates through ICU, the nearest to the Windows list box's
// order that the host has; in the C locale Qt compares by code point. This gives that order
// through ICU itself, not through Qt, so that pathmend-cli links no Qt and its package needs
// none (the suites hold it to QCollator's answers).
//
// A collator is made for the locale of its time (PosixCollationLocale.h), as each list and each
// listing makes its own.
#pragma once
#include "app/EntryOrder.h"

#include <cstdint>
#include <memory>

class CPosixEntryOrder final : public EntryOrder_Collation {
public:
    CPosixEntryOrder();
    ~CPosixEntryOrder() override;
    int compare(std::u16string_view a, std::u16string_view b) const override;

    // Keys for a sort of many texts, made once per text: foldKey turns a text's units into its
    // key in place, and compareKeys orders two keys as compare orders their texts. In the C
    // locale a key is its text with every unit but a surrogate case-folded as Qt folds it, so
    // that a pair is decided without the collator; in any other locale a key is its text.
    void foldKey(char16_t* units, size_t n) const;
    int compareKeys(std::u16string_view a, std::u16string_view b) const;
    // Four units of a key from unit `from` on as one number, so that most pairs of a sort are
    // decided without reading their keys: where two keys' heads from 0 (and from 4, and so on)
    // are equal up to one that differs, that one orders them as compareKeys does. False where a
    // head cannot say (outside the C locale, or with a surrogate among its units), and
    // compareKeys must.
    bool headOf(std::u16string_view key, size_t from, uint64_t* head) const;

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};
