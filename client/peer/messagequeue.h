#pragma once

#include <QList>
#include <QString>

// The `messages` table: one row per received message that has not been shown,
// in the order the messages were announced. A row is complete once its sound
// code has arrived.
class MessageQueue
{
public:
    struct Row {
        QString idCode;   // "ID -Code"
        QString list;     // "1" when Personal List mode was on at the announcement
        QString sound;    // empty while only announced
        QString message;
        QString reply;    // the attached URL

        bool complete() const { return !sound.isEmpty(); }
    };

    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype size() const { return m_rows.size(); }
    const Row &at(qsizetype i) const { return m_rows.at(i); }
    Row &operator[](qsizetype i) { return m_rows[i]; }

    void append(const Row &row) { m_rows.append(row); }
    void removeAt(qsizetype i) { m_rows.removeAt(i); }
    void clear() { m_rows.clear(); }

private:
    QList<Row> m_rows;
};
