#pragma once

#include "chunkedrows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <array>
#include <memory>

// A row of the online list: key the ID-CODE (empty for the legend's rows),
// text the Nickname with its marks, the columns Name, Last Name, E-Mail,
// Comment and ID-CODE, tag the IP address, and the small icon's number.
struct OnlineRow {
    QString key;
    QString text;
    std::array<QString, 5> columns;
    QString tag;
    int icon = 0;
    quint64 serial = 0;  // order of addition, which sorting keeps among equals
    void *chunk = nullptr;
};

// The rows of one view of the online list, or of the search results. Rows are
// found by key through a hash; while sorted, a new row goes to its place.
class OnlineListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, IconRole };
    enum Column { Nickname, Name, LastName, EMail, Comment, IdCode, ColumnCount };

    explicit OnlineListModel(QObject *parent = nullptr);
    ~OnlineListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const OnlineRow *find(const QString &key) const { return m_byKey.value(key); }
    const OnlineRow *rowAt(int position) const { return m_rows.at(position); }
    int position(const OnlineRow *row) const { return m_rows.position(row); }

    // Adds at the end, or at its place while sorting is on; returns the position.
    int add(const OnlineRow &row);
    // Inserts at a given position; while sorting is on, at the row's place instead.
    void insertAt(int position, const OnlineRow &row);
    void removeAt(int position);
    void setText(int position, const QString &text);
    void setIcon(int position, int icon);
    void clear();

    // Sorting by a column stays on once switched on; -1 when off.
    void setSortColumn(int column);
    int sortColumn() const { return m_sortColumn; }

private:
    bool less(const OnlineRow *a, const OnlineRow *b) const;
    const QString &sortText(const OnlineRow *row) const;
    QIcon icon(int number) const;

    ChunkedRows<OnlineRow> m_rows;
    QHash<QString, OnlineRow *> m_byKey;
    int m_sortColumn = -1;
    quint64 m_serial = 0;
    mutable std::array<QIcon, 32> m_icons;
};
