// Sorted insertion by binary search with QCollator::compare. Not with sort keys: in the C locale
// Qt compares by code point but still builds ICU keys, so keys and compare disagree there.
#include "platform/qt/QtListBox.h"

#include <algorithm>

CQtListBox::CQtListBox(bool sorted, QWidget* parent) : QListWidget(parent), m_sorted(sorted)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_programmatic && onSelChange)
            onSelChange();
    });
}

int CQtListBox::addString(const QString& text)
{
    int row = count();
    if (m_sorted) {
        const auto at = std::upper_bound(m_texts.begin(), m_texts.end(), text,
                                         [this](const QString& a, const QString& b) { return m_collator.compare(a, b) < 0; });
        row = static_cast<int>(at - m_texts.begin());
    }
    m_texts.insert(row, text);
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
    m_texts.clear();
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

QItemSelectionModel::SelectionFlags CQtListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Below the entries there is nothing to select; an entry already selected stays so; any other
    // entry becomes the one selected.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle | QItemSelectionModel::Clear))
        return selectionModel()->isSelected(index) ? QItemSelectionModel::NoUpdate
                                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}
