// The entries' order over QCollator: built once per list or listing, compare per pair of texts.
// Compared with QCollator::compare, not with sort keys: in the C locale Qt compares by code
// point but still builds ICU keys, so keys and compare disagree there.
#include "platform/posix/PosixEntryOrder.h"

#include <QCollator>
#include <QStringView>

struct CPosixEntryOrder::Collator {
    QCollator collator;
};

CPosixEntryOrder::CPosixEntryOrder() : m_collator(std::make_unique<Collator>())
{
    m_collator->collator.setCaseSensitivity(Qt::CaseInsensitive);
}

CPosixEntryOrder::~CPosixEntryOrder() = default;

int CPosixEntryOrder::compare(std::u16string_view a, std::u16string_view b) const
{
    return m_collator->collator.compare(QStringView(a.data(), qsizetype(a.size())),
                                        QStringView(b.data(), qsizetype(b.size())));
}
