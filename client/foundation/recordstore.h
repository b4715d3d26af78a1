#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

struct sqlite3;

// Dated text records in an SQLite file, in the order they were appended:
//   records(id INTEGER PRIMARY KEY, kind INTEGER, event TEXT, stamp TEXT)
// The stamp is the append time in UTC, ISO 8601 with seconds.
class RecordStore
{
public:
    struct Record {
        QString sEvent;
        QDateTime dDate;
    };

    enum Kind { Conversation = 1, RegisteredUser = 2 };
    enum Selector { RegisteredUsers = 2, AllRecords = 3 };

    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    void setFile(const QString &path);
    QString file() const { return m_path; }

    // Accepted for the file of registered users; the records are not encrypted.
    void setSettingWord(const QString &word) { m_settingWord = word; }

    // Returns 0 on success, -1 when the record could not be stored (see lastError).
    int append(const QString &text, int kind);

    // Selector 2 lists the kind-2 records, 3 every record; any other selector
    // lists nothing. A file that does not exist yet is created and lists empty.
    QList<Record> list(int selector);

    // The last `count` records of the selector, oldest first, without reading the rest.
    QList<Record> listLast(int selector, int count);

    // The number of records the selector lists.
    qint64 count(int selector);

    // True when the last operation succeeded; otherwise lastError() says why.
    bool ok() const { return m_error.isEmpty(); }
    QString lastError() const { return m_error; }

private:
    bool open();
    void close();
    bool fail(const QString &what);
    QList<Record> query(int selector, int limit);

    QString m_path;
    QString m_settingWord;
    sqlite3 *m_db = nullptr;
    QString m_error;
};
