/*
 * Tests RecordStore, which appends typed text records to an SQLite file and lists them by
 * selector. Each test gets a fresh temporary directory. Several tests use a second instance on the
 * same file, or open it with the sqlite3 library directly, so the on-disk result is what gets
 * checked. Also covered are the newest-N query, switching files and refusal of a file that is not
 * a database.
 */
#include "recordstore.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestRecordStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name = QStringLiteral("log.icd")) const { return m_dir->filePath(name); }

    // Keeps only the event texts, so record lists can be compared in order.
    static QStringList texts(const QList<RecordStore::Record> &records)
    {
        QStringList out;
        for (const auto &r : records)
            out << r.sEvent;
        return out;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Listing a new file returns no records, yet creates the file and leaves the store in the ok
    // state.
    void newFileListsEmptyAndIsCreated()
    {
        RecordStore store;
        store.setFile(path());
        QVERIFY(store.list(RecordStore::AllRecords).isEmpty());
        QVERIFY(store.ok());
        QVERIFY(QFile::exists(path()));
    }

    // append returns 0 on success. Selectors are not record kinds: a Conversation is stored with
    // kind 1, yet raw selectors 1 and 0 return nothing. RegisteredUsers filters by kind, and
    // AllRecords keeps append order across kinds.
    void selectorsListKindsInAppendOrder()
    {
        RecordStore store;
        store.setFile(path());
        store.setSettingWord(QStringLiteral("aerie"));
        QCOMPARE(store.append(QStringLiteral("user one"), RecordStore::RegisteredUser), 0);
        QCOMPARE(store.append(QStringLiteral("a message"), RecordStore::Conversation), 0);
        QCOMPARE(store.append(QStringLiteral("user two"), RecordStore::RegisteredUser), 0);
        QCOMPARE(texts(store.list(RecordStore::RegisteredUsers)), (QStringList{"user one", "user two"}));
        QCOMPARE(texts(store.list(RecordStore::AllRecords)), (QStringList{"user one", "a message", "user two"}));
        QVERIFY(store.list(1).isEmpty());
        QVERIFY(store.list(0).isEmpty());
        QCOMPARE(store.count(RecordStore::AllRecords), 3);
        QCOMPARE(store.count(RecordStore::RegisteredUsers), 2);
    }

    // The text mixes CR LF, non-Latin characters, both quote types and a semicolon with SQL words.
    // Reading it through a second instance checks that it is stored as given.
    void textComesBackExactly()
    {
        const QString text = QStringLiteral("12345678901234ABCDEFGHIJ1234line one\r\nline two \u00e9\u20ac 'quoted' \"x\"; DROP");
        RecordStore store;
        store.setFile(path());
        store.append(text, RecordStore::Conversation);
        RecordStore reader;
        reader.setFile(path());
        QCOMPARE(reader.list(RecordStore::AllRecords).value(0).sEvent, text);
    }

    // The one-second margin on either side allows for the stamp holding whole seconds only.
    void stampsAreTheAppendTimeInUtc()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        RecordStore store;
        store.setFile(path());
        store.append(QStringLiteral("x"), RecordStore::Conversation);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        const QDateTime stamp = store.list(RecordStore::AllRecords).value(0).dDate;
        QVERIFY(stamp.isValid());
        QCOMPARE(stamp.timeSpec(), Qt::UTC);
        QVERIFY(stamp >= before && stamp <= after);

        // The file is readable with the sqlite3 tool: one table, ISO 8601 stamps.
        sqlite3 *db = nullptr;
        // Opening the file read-only with the sqlite3 library checks the stored form without going
        // through RecordStore.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path()).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT kind, event, stamp FROM records", -1, &stmt, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // A Conversation record is stored with kind 1.
        QCOMPARE(sqlite3_column_int(stmt, 0), 1);
        const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        // The raw stamp must be exactly YYYY-MM-DDTHH:MM:SS followed by Z, with no fraction and no
        // numeric offset.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(raw).hasMatch(),
                 qPrintable(raw));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // One user record followed by 2500 conversations makes 2501 records; the newest 2001 are
    // conversations 500 to 2500, returned oldest first. Asking for zero yields nothing, asking for
    // more than exist yields all of them, and the selector still filters.
    void lastNListsTheNewestInOrder()
    {
        RecordStore store;
        store.setFile(path());
        store.append(QStringLiteral("user"), RecordStore::RegisteredUser);
        for (int i = 1; i <= 2500; ++i)
            store.append(QString::number(i), RecordStore::Conversation);
        const auto last = store.listLast(RecordStore::AllRecords, 2001);
        QCOMPARE(last.size(), 2001);
        QCOMPARE(last.first().sEvent, QStringLiteral("500"));
        QCOMPARE(last.last().sEvent, QStringLiteral("2500"));
        QCOMPARE(texts(store.listLast(RecordStore::RegisteredUsers, 5)), QStringList{"user"});
        QVERIFY(store.listLast(RecordStore::AllRecords, 0).isEmpty());
        QCOMPARE(store.listLast(RecordStore::AllRecords, 10000).size(), 2501);
    }

    // Both instances write to the same file, and a's listing must include b's append as well as
    // its own.
    void storesOnOneFileSeeEachOther()
    {
        RecordStore a;
        RecordStore b;
        a.setFile(path());
        b.setFile(path());
        QVERIFY(b.list(RecordStore::AllRecords).isEmpty());
        a.append(QStringLiteral("first"), RecordStore::Conversation);
        b.append(QStringLiteral("second"), RecordStore::Conversation);
        QCOMPARE(texts(a.list(RecordStore::AllRecords)), (QStringList{"first", "second"}));
    }

    // setFile switches the underlying file: the record appended to a.icd is absent from b.icd and
    // is there again after switching back.
    void switchingFilesKeepsThemApart()
    {
        RecordStore store;
        store.setFile(path(QStringLiteral("a.icd")));
        store.append(QStringLiteral("in a"), RecordStore::Conversation);
        store.setFile(path(QStringLiteral("b.icd")));
        QVERIFY(store.list(RecordStore::AllRecords).isEmpty());
        store.setFile(path(QStringLiteral("a.icd")));
        QCOMPARE(texts(store.list(RecordStore::AllRecords)), QStringList{"in a"});
    }

    // 4096 bytes of 'x' are not a database. list returns nothing, ok() is false with an error
    // text, append returns -1, and the bytes on disk stay unchanged.
    void foreignFileIsAnErrorAndStaysUntouched()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        RecordStore store;
        store.setFile(path());
        QVERIFY(store.list(RecordStore::AllRecords).isEmpty());
        QVERIFY(!store.ok());
        QVERIFY(!store.lastError().isEmpty());
        QCOMPARE(store.append(QStringLiteral("x"), RecordStore::Conversation), -1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray(4096, 'x'));
    }
};

QTEST_APPLESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
