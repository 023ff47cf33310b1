// The list view and its selection rules; the entries themselves are the model's.
#include "platform/qt/QtListBox.h"

// The view is the model's parent, so Qt deletes the entries along with it.
CQtListBox::CQtListBox(bool sorted, QWidget* parent)
    : QListView(parent), m_entries(new CQtEntryModel(sorted, this))
{
    setModel(m_entries);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would miss its signals.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_programmatic && onSelChange)
            onSelChange();
    });
}

int CQtListBox::addString(const QString& text)
{
    m_programmatic = true;
    const int row = m_entries->add(text);
    m_programmatic = false;
    return row;
}

void CQtListBox::fillEnd()
{
    // When entries wait, the model resets an empty or unsorted list, which drops the selection;
    // merging into a sorted one keeps it on its entry.
    m_programmatic = true;
    m_entries->fillEnd();
    m_programmatic = false;
}

void CQtListBox::resetContent()
{
    m_programmatic = true;
    m_entries->clear();
    m_programmatic = false;
}

int CQtListBox::curSel() const
{
    // Reads the selection, not the current index, which clearSelection leaves where it was.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CQtListBox::setCurSel(int index)
{
    // selectionChanged is emitted inside the calls below, so the flag has to hold until they
    // return.
    m_programmatic = true;
    if (index >= 0 && index < count()) {
        const QModelIndex at = m_entries->index(index);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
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
    QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // ClearAndSelect contains the Clear bit, so a plain click lands here as well as the Deselect
    // of a Ctrl+click. With row 3 selected, either one on row 3 gives NoUpdate, while row 5
    // replaces it.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle | QItemSelectionModel::Clear))
        return selectionModel()->isSelected(index) ? QItemSelectionModel::NoUpdate
                                                   : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}
