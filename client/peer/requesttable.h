#pragma once

#include <QList>
#include <QString>

// The `request` table: one row per pending addition request, keyed by the
// requester's IP address, filled as the request dialogue goes on.
class RequestTable
{
public:
    struct Row {
        QString address;  // key
        QString idCode;
        QString message;
        QString nick;
        QString name;
        QString last;
        QString email;
        QString comment;
    };

    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }
    Row *find(const QString &address);
    bool holdsIdCode(const QString &idCode) const;
    void append(const Row &row) { m_rows.append(row); }
    void removeFirst() { m_rows.removeFirst(); }
    void clear() { m_rows.clear(); }

private:
    QList<Row> m_rows;
};
