// The entries' order over ICU's collator, the one Qt's QCollator is made of on Linux, set up as
// QCollator sets it up for a case-insensitive compare (strength secondary, normalisation on,
// punctuation not ignored, digits as text), so that the order is Qt's without linking Qt:
// pathmend-cli is installed on servers that have no Qt. Built once per list or listing, compare
// per pair of texts. Not over sort keys: in the C locale Qt compares by code point, not by ICU.
//
// In the C locale Qt's compare folds each UTF-16 unit's case (Unicode's simple case folding,
// u_foldCase here) and subtracts, unit by unit, folding a low surrogate that ends a pair as the
// whole character. Entry texts are mostly ASCII, and a sort compares each of them some twenty
// times, so the ASCII units two texts begin with are compared first, folded the same way (A-Z to
// a-z, as Unicode's case folding does within ASCII), and only what follows goes unit by unit
// through the fold of the whole character set.
//
// A sort of many texts folds each text once instead (foldKey): every unit but a surrogate
// becomes what Qt's compare would subtract for it. Case folding keeps every character of the BMP
// in the BMP and never makes a surrogate, so a folded unit stands for exactly one of Qt's values.
// Two keys are then compared unit by unit. Only where they differ at a surrogate is Qt's fold of
// the pair asked for, with the unit before it, which both keys share; two cases of one character
// beyond the BMP go on to the next unit. Four units of a key packed into one number (a head)
// order two keys wherever their heads differ and hold no surrogate: a sort compares the heads of
// the keys' first eight units before it reads the keys.
#include "platform/posix/PosixEntryOrder.h"

#include "text/TextAscii.h"

#include "platform/posix/PosixCollationLocale.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace {
bool isSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

char32_t folded(char32_t c) { return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)); }

// What Qt's C-locale compare subtracts for unit i of a text: a unit outside the surrogates its
// fold, a surrogate the fold of the whole character where it ends a pair, else itself folded.
char32_t textValue(std::u16string_view text, size_t i)
{
    char32_t c = text[i];
    if (isLowSurrogate(c) && i > 0 && isHighSurrogate(text[i - 1]))
        c = 0x10000 + ((char32_t(text[i - 1]) - 0xD800) << 10) + (c - 0xDC00);
    return folded(c);
}

// The same for unit i of a key, whose units outside the surrogates are folded already.
char32_t keyValue(std::u16string_view key, size_t i) { return isSurrogate(key[i]) ? textValue(key, i) : key[i]; }

int lengthOrder(size_t a, size_t b) { return a == b ? 0 : a < b ? -1 : 1; }

// The first unit from i on where a and b differ (end: none before it), four units at a time:
// keys of one folder share its path, and a sort compares each key some twenty times.
size_t firstDifference(const char16_t* a, const char16_t* b, size_t i, size_t end)
{
    for (; i + 4 <= end; i += 4) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    while (i < end && a[i] == b[i])
        ++i;
    return i;
}
} // namespace

struct CPosixEntryOrder::Collator {
    UCollator* collator = nullptr; // none: the C locale, or ICU could not make one
    bool byCodePoint = true;

    ~Collator()
    {
        if (collator)
            ucol_close(collator);
    }
};

CPosixEntryOrder::CPosixEntryOrder() : m_collator(std::make_unique<Collator>())
{
    const std::string locale = PosixCollation_localeName();
    if (locale.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status); // case-insensitive
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) { // as Qt does, which then compares as in the C locale
        if (collator)
            ucol_close(collator);
        return;
    }
    m_collator->collator = collator;
    m_collator->byCodePoint = false;
}

CPosixEntryOrder::~CPosixEntryOrder() = default;

int CPosixEntryOrder::compare(std::u16string_view a, std::u16string_view b) const
{
    if (a.empty() || b.empty()) // as QCollator answers before it asks ICU
        return lengthOrder(a.size(), b.size());
    if (!m_collator->byCodePoint) {
        const UCollationResult r =
            ucol_strcoll(m_collator->collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i < common && a[i] < 0x80 && b[i] < 0x80; ++i)
        if (int d = int(TextAscii_toLower(a[i])) - int(TextAscii_toLower(b[i])))
            return d;
    for (; i < common; ++i)
        if (int d = int(textValue(a, i)) - int(textValue(b, i)))
            return d;
    return lengthOrder(a.size(), b.size());
}

void CPosixEntryOrder::foldKey(char16_t* units, size_t n) const
{
    if (!m_collator->byCodePoint)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (units[i] < 0x80)
            units[i] = TextAscii_toLower(units[i]);
        else if (!isSurrogate(units[i]))
            units[i] = char16_t(folded(units[i]));
    }
}

int CPosixEntryOrder::compareKeys(std::u16string_view a, std::u16string_view b) const
{
    if (!m_collator->byCodePoint)
        return compare(a, b);
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        i = firstDifference(a.data(), b.data(), i, common);
        if (i == common)
            break;
        if (!isSurrogate(a[i]) && !isSurrogate(b[i]))
            return int(a[i]) - int(b[i]);
        if (int d = int(keyValue(a, i)) - int(keyValue(b, i))) // two cases of one character, or not
            return d;
    }
    return lengthOrder(a.size(), b.size());
}

// The units high to low, a short key padded with zeros: the first unit where two heads differ
// decides, as in compareKeys, and a key that ends first has a zero there, below any unit but a
// zero, whose keys' heads are then equal and left to compareKeys.
bool CPosixEntryOrder::headOf(std::u16string_view key, size_t from, uint64_t* head) const
{
    if (!m_collator->byCodePoint)
        return false;
    uint64_t h = 0;
    for (size_t i = from; i < from + 4; ++i) {
        const char16_t u = i < key.size() ? key[i] : 0;
        if (isSurrogate(u))
            return false;
        h = h << 16 | u;
    }
    *head = h;
    return true;
}
