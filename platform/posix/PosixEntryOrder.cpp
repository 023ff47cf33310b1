// The entries' order over QCollator: built once per list or listing, compare per pair of texts.
// Not over Qt's own sort keys: in the C locale Qt compares by code point but still builds ICU
// keys, so its keys and its compare disagree there.
//
// In the C locale Qt's compare folds each UTF-16 unit's case and subtracts, unit by unit. Entry
// texts are mostly ASCII, and a sort compares each of them some twenty times, so the ASCII units
// two texts begin with are compared here, folded the same way (A-Z to a-z, as Unicode's case
// folding does within ASCII), and only what follows is handed to Qt. The units before the first
// non-ASCII one hold no surrogate whose pair Qt would have to fold whole, so Qt's answer for the
// rest is its answer for the whole.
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

#include <QCollator>
#include <QStringView>

#include <algorithm>
#include <cstring>

namespace {
// What Qt's C-locale compare subtracts for unit i of a key: a folded unit is that already; a
// surrogate is folded as Qt folds it, as the whole character where it ends a pair.
char32_t qtValue(std::u16string_view key, size_t i)
{
    char32_t c = key[i];
    if (!QChar::isSurrogate(c))
        return c;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(key[i - 1]))
        c = QChar::surrogateToUcs4(key[i - 1], char16_t(c));
    return QChar::toCaseFolded(c);
}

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
    QCollator collator;
    bool byCodePoint = false; // the C locale
};

CPosixEntryOrder::CPosixEntryOrder() : m_collator(std::make_unique<Collator>())
{
    m_collator->collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator->byCodePoint = m_collator->collator.locale().language() == QLocale::C;
}

CPosixEntryOrder::~CPosixEntryOrder() = default;

int CPosixEntryOrder::compare(std::u16string_view a, std::u16string_view b) const
{
    if (m_collator->byCodePoint) {
        const size_t common = std::min(a.size(), b.size());
        size_t i = 0;
        for (; i < common && a[i] < 0x80 && b[i] < 0x80; ++i)
            if (int d = int(TextAscii_toLower(a[i])) - int(TextAscii_toLower(b[i])))
                return d;
        a.remove_prefix(i);
        b.remove_prefix(i);
    }
    return m_collator->collator.compare(QStringView(a.data(), qsizetype(a.size())),
                                        QStringView(b.data(), qsizetype(b.size())));
}

void CPosixEntryOrder::foldKey(char16_t* units, size_t n) const
{
    if (!m_collator->byCodePoint)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (units[i] < 0x80)
            units[i] = TextAscii_toLower(units[i]);
        else if (!QChar::isSurrogate(units[i]))
            units[i] = char16_t(QChar::toCaseFolded(char32_t(units[i])));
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
        if (!QChar::isSurrogate(a[i]) && !QChar::isSurrogate(b[i]))
            return int(a[i]) - int(b[i]);
        if (int d = int(qtValue(a, i)) - int(qtValue(b, i))) // two cases of one character, or not
            return d;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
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
        if (QChar::isSurrogate(u))
            return false;
        h = h << 16 | u;
    }
    *head = h;
    return true;
}
