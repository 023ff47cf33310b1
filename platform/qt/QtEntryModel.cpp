// The list box's entries: placement by sort order, one at a time or a whole fill at once.
#include "platform/qt/QtEntryModel.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

CQtEntryModel::CQtEntryModel(bool sorted, QObject* parent) : QAbstractListModel(parent), m_sorted(sorted) {}

int CQtEntryModel::compare(const QString& a, const QString& b) const
{
    auto units = [](const QString& s) {
        return std::u16string_view(reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size()));
    };
    return m_order.compare(units(a), units(b));
}

int CQtEntryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

QVariant CQtEntryModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.parent().isValid() || !shown(index.row()))
        return {};
    return m_rows[size_t(index.row())].text;
}

// After the last shown row not greater than text, so that equal texts stay in the order added.
int CQtEntryModel::placeFor(const QString& text) const
{
    if (!m_sorted)
        return m_shown;
    const auto end = m_rows.begin() + m_shown;
    const auto at = std::upper_bound(m_rows.begin(), end, text,
                                     [this](const QString& t, const Row& r) { return compare(t, r.text) < 0; });
    return int(at - m_rows.begin());
}

int CQtEntryModel::add(const QString& text)
{
    const int row = placeFor(text);
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row{text, 0});
    ++m_shown;
    endInsertRows();
    return row;
}

QString CQtEntryModel::text(int row) const { return shown(row) ? m_rows[size_t(row)].text : QString(); }

std::intptr_t CQtEntryModel::rowData(int row) const { return shown(row) ? m_rows[size_t(row)].data : -1; }

void CQtEntryModel::setRowData(int row, std::intptr_t data)
{
    if (shown(row))
        m_rows[size_t(row)].data = data;
}

void CQtEntryModel::clear()
{
    beginResetModel();
    std::deque<Row>().swap(m_rows); // gives the blocks back, as clear() need not
    m_shown = 0;
    endResetModel();
}

void CQtEntryModel::fillAdd(const QString& text, std::intptr_t data) { m_rows.push_back(Row{text, data}); }

void CQtEntryModel::fillEnd()
{
    const int total = int(m_rows.size());
    if (total == m_shown)
        return;
    if (m_shown == 0 || !m_sorted) {
        // Nothing shown to merge with (the case of a listing, which starts empty): sorted at once.
        beginResetModel();
        if (m_sorted)
            sortAll();
        m_shown = total;
        endResetModel();
        return;
    }
    std::vector<Row> waiting(std::make_move_iterator(m_rows.begin() + m_shown), std::make_move_iterator(m_rows.end()));
    m_rows.erase(m_rows.begin() + m_shown, m_rows.end());
    for (Row& r : waiting)
        setRowData(add(r.text), r.data);
}

// Sorts the order of the rows, ties by the order they came in, then moves each row to its
// place along the cycles of that permutation, so no second deque is needed.
void CQtEntryModel::sortAll()
{
    std::vector<uint32_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const int c = compare(m_rows[a].text, m_rows[b].text);
        return c != 0 ? c < 0 : a < b;
    });
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i)
            continue;
        Row first = std::move(m_rows[i]);
        size_t j = i;
        for (;;) {
            const size_t from = order[j];
            order[j] = uint32_t(j);
            if (from == i) {
                m_rows[j] = std::move(first);
                break;
            }
            m_rows[j] = std::move(m_rows[from]);
            j = from;
        }
    }
}
