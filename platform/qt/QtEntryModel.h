// The entries of a list box as an item model: per entry its text and its item data, in list
// order, and nothing more. A QListWidget keeps an item object per entry with a table of roles,
// some 300 bytes beside the text; here an entry is a QString and an integer in a deque, which
// grows by blocks and so never holds two copies of itself while it grows.
//
// With the sort style an entry added alone goes to its place by binary search; equal texts keep
// the order they came in. A fill (fillAdd, then fillEnd) keeps its entries out of sight until
// its end, then sorts them all at once, in the same order one-by-one adds would have made, so
// that a listing of hundreds of thousands costs the same for each entry. The order is the
// listing's, shared with pathmend-cli (app/EntryOrder.h, PosixEntryOrder.h).
#pragma once
#include "platform/posix/PosixEntryOrder.h"

#include <QAbstractListModel>

#include <cstdint>
#include <deque>

class CQtEntryModel final : public QAbstractListModel {
public:
    CQtEntryModel(bool sorted, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int add(const QString& text); // returns the row it went to
    QString text(int row) const;
    std::intptr_t rowData(int row) const; // -1 outside the rows, as LB_ERR
    void setRowData(int row, std::intptr_t data);
    void clear();

    void fillAdd(const QString& text, std::intptr_t data);
    void fillEnd();

private:
    struct Row {
        QString text;
        std::intptr_t data;
    };
    bool shown(int row) const { return row >= 0 && row < m_shown; }
    int placeFor(const QString& text) const;
    void sortAll();

    bool m_sorted;
    int compare(const QString& a, const QString& b) const;

    CPosixEntryOrder m_order;
    std::deque<Row> m_rows;
    int m_shown = 0; // the rows views see; those behind them wait for the end of a fill
};
