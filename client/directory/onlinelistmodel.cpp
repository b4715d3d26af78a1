/*
 * Owns the rows of one online-list view as heap OnlineRow copies kept in ChunkedRows, with a hash
 * from key to row for find. add and insertAt copy a row, stamp it with a rising serial and, while
 * a sort column is set, place it with lowerBound. setSortColumn re-sorts all rows stably and moves
 * persistent indexes along with their rows. setText and setIcon signal changes to column 0 so the
 * views repaint.
 */
#include "onlinelistmodel.h"

#include "images.h"

OnlineListModel::OnlineListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

OnlineListModel::~OnlineListModel()
{
    // The rows are owned here, created in add and insertAt; toVector gives a plain list to delete
    // from.
    for (OnlineRow *row : m_rows.toVector())
        delete row;
}

int OnlineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int OnlineListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon OnlineListModel::icon(int number) const
{
    // Number 0 means no icon; numbers 1 to 31 are loaded once from ImageList1 and then cached.
    if (number <= 0 || number >= int(m_icons.size()))
        return {};
    if (m_icons[number].isNull())
        m_icons[number] = images::imageList1(number);
    return m_icons[number];
}

QVariant OnlineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OnlineRow *row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Column c above 0 reads columns[c - 1]: column 5, the ID-CODE, is columns[4].
        return index.column() == 0 ? row->text : row->columns[index.column() - 1];
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(icon(row->icon)) : QVariant();
    case KeyRole: return row->key;
    case TagRole: return row->tag;
    case IconRole: return row->icon;
    default: return {};
    }
}

QVariant OnlineListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const names[ColumnCount] = {"Nickname", "Name", "Last Name", "E-Mail", "Comment", "ID-CODE"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QLatin1String(names[section]);
}

const QString &OnlineListModel::sortText(const OnlineRow *row) const
{
    // Column 0, and -1 while sorting is off, both compare the nickname text.
    return m_sortColumn <= 0 ? row->text : row->columns[m_sortColumn - 1];
}

bool OnlineListModel::less(const OnlineRow *a, const OnlineRow *b) const
{
    const int c = sortText(a).compare(sortText(b), Qt::CaseInsensitive);
    // When the case-blind texts are equal, the serial decides, so equal texts keep their order of
    // addition.
    return c != 0 ? c < 0 : a->serial < b->serial;
}

int OnlineListModel::add(const OnlineRow &row)
{
    auto *copy = new OnlineRow(row);
    copy->serial = ++m_serial;
    const int position = m_sortColumn < 0
        ? m_rows.size()
        : m_rows.lowerBound(copy, [this](const OnlineRow *a, const OnlineRow *b) { return less(a, b); });
    beginInsertRows({}, position, position);
    m_rows.insert(position, copy);
    // Keyless legend rows are not hashed. A second row with the same key replaces the first one in
    // the hash.
    if (!copy->key.isEmpty())
        m_byKey.insert(copy->key, copy);
    endInsertRows();
    return position;
}

void OnlineListModel::insertAt(int position, const OnlineRow &row)
{
    if (m_sortColumn >= 0) {
        add(row);  // a sorted list places every row by its key, as a sorted list view does
        return;
    }
    auto *copy = new OnlineRow(row);
    copy->serial = ++m_serial;
    beginInsertRows({}, position, position);
    m_rows.insert(position, copy);
    if (!copy->key.isEmpty())
        m_byKey.insert(copy->key, copy);
    endInsertRows();
}

void OnlineListModel::removeAt(int position)
{
    OnlineRow *row = m_rows.at(position);
    beginRemoveRows({}, position, position);
    m_rows.remove(row);
    // The hash entry is dropped only if it points at this row, so removing an older duplicate
    // leaves the newer one findable. The row is deleted only after endRemoveRows.
    if (!row->key.isEmpty() && m_byKey.value(row->key) == row)
        m_byKey.remove(row->key);
    endRemoveRows();
    delete row;
}

void OnlineListModel::setText(int position, const QString &text)
{
    m_rows.at(position)->text = text;
    const QModelIndex i = index(position, 0);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void OnlineListModel::setIcon(int position, int icon)
{
    m_rows.at(position)->icon = icon;
    const QModelIndex i = index(position, 0);
    emit dataChanged(i, i, {Qt::DecorationRole, IconRole});
}

void OnlineListModel::clear()
{
    beginResetModel();
    for (OnlineRow *row : m_rows.toVector())
        delete row;
    m_rows.clear();
    m_byKey.clear();
    endResetModel();
}

void OnlineListModel::setSortColumn(int column)
{
    m_sortColumn = column;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes such as the selection are remembered by row pointer and then moved to
    // each row's new position, so the selection stays on the same users.
    const QModelIndexList before = persistentIndexList();
    QList<OnlineRow *> rowsBefore;
    for (const QModelIndex &i : before)
        rowsBefore.append(m_rows.at(i.row()));
    std::vector<OnlineRow *> rows = m_rows.toVector();
    std::stable_sort(rows.begin(), rows.end(), [this](const OnlineRow *a, const OnlineRow *b) { return less(a, b); });
    m_rows.assign(rows);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(m_rows.position(rowsBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
