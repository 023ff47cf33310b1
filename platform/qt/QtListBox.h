// The list box of a dialog template: single selection, and with the sort style its entries kept
// in the user's locale order without regard to case, as the Windows list box sorts.
//
// An entry is inserted at its place by binary search over the texts kept beside the items, so
// that a listing of tens of thousands of shortcuts stays fast; an entry equal to others goes
// after them. Selections made by the program raise no notification, only the user's do. As in
// the Windows single-selection list, the user can move the selection but never clear it: a
// click below the entries and a Ctrl+click or Ctrl+Space on the selected entry change nothing.
#pragma once
#include "platform/qt/EntryOrder.h"
#include <QListWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CQtListBox : public QListWidget {
public:
    CQtListBox(bool sorted, QWidget* parent);

    int addString(const QString& text);
    void setItemData(int index, std::intptr_t data);
    std::intptr_t itemData(int index) const; // -1 for an index outside the list, as LB_ERR
    void resetContent();
    int curSel() const;
    void setCurSel(int index); // -1 clears the selection

    // Called on each selection change the user makes.
    std::function<void()> onSelChange;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    bool m_sorted;
    bool m_programmatic = false;
    QCollator m_collator = PmQt_entryCollator();
    // One per item, in list order. A QList, which moves its QStrings as plain bytes when an
    // entry goes into the middle; a std::vector would move them one by one.
    QList<QString> m_texts;
};
