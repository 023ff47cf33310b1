// The list box of a dialog template: single selection, and with the sort style its entries kept
// in the user's locale order without regard to case, as the Windows list box sorts.
//
// A view over its own entry model (QtEntryModel.h), which holds each entry's text and item data
// and places them; a fill adds many entries at once. Selections made by the program raise no
// notification, only the user's do. As in the Windows single-selection list, the user can move
// the selection but never clear it: a click below the entries and a Ctrl+click or Ctrl+Space on
// the selected entry change nothing. Only the left button selects: a right-click asks for the
// context menu and leaves the selection, and so the before and after fields, as they are, as a
// Windows list box does. Shift+F10 and the menu key ask for the menu from the keyboard, at the
// current entry (Qt leaves both to the window system, which the offscreen and some X11 set-ups
// do not turn into a menu request); a keyboard request the window system sends as well, right
// after the key, is then taken as the same one, so that one key opens one menu.
#pragma once
#include "platform/qt/QtEntryModel.h"

#include <QElapsedTimer>
#include <QListView>

#include <cstdint>
#include <functional>

class CQtListBox : public QListView {
public:
    CQtListBox(bool sorted, QWidget* parent);

    int count() const { return m_entries->rowCount(); }
    QString text(int index) const { return m_entries->text(index); } // empty outside the list
    QRect entryRect(int index) const { return visualRect(m_entries->index(index)); }

    int addString(const QString& text);
    void setItemData(int index, std::intptr_t data) { m_entries->setRowData(index, data); }
    std::intptr_t itemData(int index) const { return m_entries->rowData(index); } // -1 outside, as LB_ERR
    void resetContent();
    int curSel() const;
    void setCurSel(int index); // -1 clears the selection

    // Entries given between fillBegin and fillEnd appear at fillEnd, all in their places.
    void fillBegin() {}
    void fillAdd(const QString& text, std::intptr_t data) { m_entries->fillAdd(text, data); }
    void fillEnd();

    // Called on each selection change the user makes.
    std::function<void()> onSelChange;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    CQtEntryModel* m_entries;
    bool m_programmatic = false;
    QElapsedTimer m_keyMenu; // since the last menu the keyboard asked for
};
