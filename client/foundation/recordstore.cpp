/*
 * Keeps dated text records in an SQLite file. Each public operation first calls open, which
 * connects lazily, turns on WAL journaling and creates the records table if it is missing. append
 * inserts one row stamped with the current UTC time, and list, listLast and count build their
 * SELECT from the selector's condition. Every SQLite failure goes through fail, which stores the
 * message and closes the connection; open clears the error each time, so ok() reflects only the
 * latest call.
 */
#include "recordstore.h"

#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

struct StatementDeleter {
    // Finalizing through unique_ptr releases each prepared statement on every return path.
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The kinds a selector lists, as an SQL condition; empty for an unknown selector.
const char *selectorCondition(int selector)
{
    // The returned text is pasted into the SQL, so only these fixed strings may come back; "1"
    // matches every row.
    switch (selector) {
    case RecordStore::RegisteredUsers: return "kind = 2";
    case RecordStore::AllRecords: return "1";
    default: return nullptr;
    }
}

QString stampNow()
{
    // Stored in Qt::ISODate form, which query parses back with the same format.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

RecordStore::~RecordStore()
{
    close();
}

void RecordStore::setFile(const QString &path)
{
    // The same path keeps the open connection; a different path closes it, so the next open uses
    // the new file.
    if (path == m_path)
        return;
    close();
    m_path = path;
}

void RecordStore::close()
{
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

bool RecordStore::fail(const QString &what)
{
    m_error = what;
    if (m_db) {
        const char *message = sqlite3_errmsg(m_db);
        // SQLite's own message is added after a colon only when it has one.
        if (message && *message)
            m_error += QStringLiteral(": ") + QString::fromUtf8(message);
    }
    close();  // the next call starts afresh
    return false;
}

bool RecordStore::open()
{
    m_error.clear();
    if (m_db)
        return true;
    if (m_path.isEmpty())
        return fail(QStringLiteral("No record file was given"));
    const QByteArray name = QFile::encodeName(m_path);
    // SQLITE_OPEN_CREATE makes a missing file be created, so a new path lists empty instead of
    // failing.
    if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("Cannot open %1").arg(m_path));
    // Waits up to 5000 ms for another connection's lock before a statement reports busy.
    sqlite3_busy_timeout(m_db, 5000);
    const char *setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS records ("
        " id INTEGER PRIMARY KEY,"
        " kind INTEGER NOT NULL,"
        " event TEXT NOT NULL,"
        " stamp TEXT NOT NULL);";
    // A file that SQLite cannot use as a database fails at this setup step.
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("%1 is not a record file").arg(m_path));
    return true;
}

int RecordStore::append(const QString &text, int kind)
{
    if (!open())
        return -1;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, "INSERT INTO records (kind, event, stamp) VALUES (?, ?, ?)", -1, &raw, nullptr) != SQLITE_OK)
        { fail(QStringLiteral("Cannot write to %1").arg(m_path)); return -1; }
    Statement stmt(raw);
    const QByteArray event = text.toUtf8();
    const QByteArray stamp = stampNow().toUtf8();
    sqlite3_bind_int(raw, 1, kind);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because event and stamp are local arrays.
    sqlite3_bind_text(raw, 2, event.constData(), int(event.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 3, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE)
        { fail(QStringLiteral("Cannot write to %1").arg(m_path)); return -1; }
    return 0;
}

QList<RecordStore::Record> RecordStore::query(int selector, int limit)
{
    QList<Record> records;
    if (!open())
        return records;
    const char *condition = selectorCondition(selector);
    // A limit of 0 returns empty without a query; list passes -1 to mean no limit.
    if (!condition || limit == 0)
        return records;
    // With a limit the newest rows are taken through the primary key and turned back into append order.
    const QByteArray sql = limit < 0
        ? QByteArray("SELECT event, stamp FROM records WHERE ") + condition + " ORDER BY id"
        : QByteArray("SELECT event, stamp FROM records WHERE ") + condition + " ORDER BY id DESC LIMIT " + QByteArray::number(limit);
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Cannot read %1").arg(m_path));
        return records;
    }
    Statement stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto *event = reinterpret_cast<const char *>(sqlite3_column_text(raw, 0));
        const auto *stamp = reinterpret_cast<const char *>(sqlite3_column_text(raw, 1));
        Record record;
        // The byte length from sqlite3_column_bytes is used, so the text is read by size and not
        // up to a terminator.
        record.sEvent = QString::fromUtf8(event, sqlite3_column_bytes(raw, 0));
        record.dDate = QDateTime::fromString(QString::fromUtf8(stamp, sqlite3_column_bytes(raw, 1)), Qt::ISODate);
        records.append(std::move(record));
    }
    // Any ending other than SQLITE_DONE discards the rows read so far, so a partial list is never
    // returned.
    if (rc != SQLITE_DONE) {
        fail(QStringLiteral("Cannot read %1").arg(m_path));
        return {};
    }
    // Example: ids 1 to 5 with limit 2 are read as 5, 4 and reversed to 4, 5, oldest first.
    if (limit >= 0)
        std::reverse(records.begin(), records.end());
    return records;
}

QList<RecordStore::Record> RecordStore::list(int selector)
{
    return query(selector, -1);
}

QList<RecordStore::Record> RecordStore::listLast(int selector, int count)
{
    // A negative count becomes 0, which query answers with an empty list instead of reading
    // everything.
    return query(selector, std::max(count, 0));
}

qint64 RecordStore::count(int selector)
{
    if (!open())
        return 0;
    const char *condition = selectorCondition(selector);
    if (!condition)
        return 0;
    const QByteArray sql = QByteArray("SELECT count(*) FROM records WHERE ") + condition;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("Cannot read %1").arg(m_path));
        return 0;
    }
    Statement stmt(raw);
    // count(*) always yields exactly one row, so a step without SQLITE_ROW counts as a read error.
    if (sqlite3_step(raw) != SQLITE_ROW) {
        fail(QStringLiteral("Cannot read %1").arg(m_path));
        return 0;
    }
    return sqlite3_column_int64(raw, 0);
}
