// The entries' order over QCollator: built once per list or listing, compare per pair of texts.
// Compared with QCollator::compare, not with sort keys: in the C locale Qt compares by code
// point but still builds ICU keys, so keys and compare disagree there.
//
// In the C locale Qt's compare folds each UTF-16 unit's case and subtracts, unit by unit. Most
// entries begin alike ("C:\..." beside "C:\..."), and a sort compares each of them some twenty
// times, so the ASCII units two texts begin with are compared here, folded the same way (A-Z to
// a-z, as Unicode's case folding does within ASCII), and only what follows is handed to Qt. The
// units before the first non-ASCII one hold no surrogate whose pair Qt would have to fold whole,
// so Qt's answer for the rest is its answer for the whole.
#include "platform/posix/PosixEntryOrder.h"

#include "text/TextAscii.h"

#include <QCollator>
#include <QStringView>

#include <algorithm>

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
