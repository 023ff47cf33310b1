// Sorted insertion by collation keys: a key compares as fast as bytes, and is made once per
// entry instead of once per comparison.
#include "platform/qt/QtListBox.h"

#include <algorithm>

CQtListBox::CQtListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_programmatic && onSelChange)
            onSelChange();
    });
}

int CQtListBox::addString(const QString& text)
{
    QCollatorSortKey key = m_collator.sortKey(text);
    int row = count();
    if (m_sorted) {
        const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key,
                                         [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
        row = static_cast<int>(at - m_keys.begin());
    }
    m_keys.insert(m_keys.begin() + row, std::move(key));
    m_programmatic = true;
    insertItem(row, text);
    m_programmatic = false;
    return row;
}

void CQtListBox::setItemData(int index, std::intptr_t data)
{
    if (QListWidgetItem* it = item(index))
        it->setData(Qt::UserRole, QVariant::fromValue<qint64>(data));
}

std::intptr_t CQtListBox::itemData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? static_cast<std::intptr_t>(it->data(Qt::UserRole).toLongLong()) : -1;
}

void CQtListBox::resetContent()
{
    m_programmatic = true;
    clear();
    m_keys.clear();
    m_programmatic = false;
}

int CQtListBox::curSel() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void CQtListBox::setCurSel(int index)
{
    m_programmatic = true;
    if (index >= 0 && index < count()) {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(index));
    } else {
        clearSelection();
    }
    m_programmatic = false;
}
