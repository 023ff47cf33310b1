// The list view and its selection rules; the entries themselves are the model's.
#include "platform/qt/QtListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// Whether a mouse event is one the list's selection may follow: the left button's alone.
bool selects(const QMouseEvent* event)
{
    return event->button() == Qt::LeftButton || (event->button() == Qt::NoButton && (event->buttons() & Qt::LeftButton));
}
} // namespace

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

// The other buttons' presses reach neither the selection nor the current entry; the window
// system's context-menu request, which follows a right button's press, is QWidget's own event.
void CQtListBox::mousePressEvent(QMouseEvent* event)
{
    if (selects(event))
        QListView::mousePressEvent(event);
    else
        event->accept();
}

void CQtListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (selects(event))
        QListView::mouseReleaseEvent(event);
    else
        event->accept();
}

void CQtListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (selects(event))
        QListView::mouseDoubleClickEvent(event);
    else
        event->accept();
}

void CQtListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton || (event->buttons() & Qt::LeftButton))
        QListView::mouseMoveEvent(event); // hovering, or the left button's drag
    else
        event->accept();
}

void CQtListBox::keyPressEvent(QKeyEvent* event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    m_keyMenu.start();
    const QModelIndex at = currentIndex().isValid() ? currentIndex() : m_entries->index(0);
    const QRect r = at.isValid() ? visualRect(at) : QRect();
    emit customContextMenuRequested(r.isValid() ? r.bottomLeft() : QPoint(8, 8));
}

bool CQtListBox::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && m_keyMenu.isValid() &&
        m_keyMenu.elapsed() < 1000) {
        m_keyMenu.invalidate();
        event->accept();
        return true;
    }
    return QListView::event(event);
}
