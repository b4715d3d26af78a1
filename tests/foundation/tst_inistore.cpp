/*
 * Exercises IniStore, a section/key text store, against real files in a fresh temporary directory
 * per test. Tests write through one instance and read through another, or inspect the raw bytes,
 * so caching and encoding faults surface. Covered are case-insensitive names, exact value round
 * trips, the Missing/Readable/Unreadable file states, preservation of unrelated lines, change
 * detection between instances, IniBatch deferral and commit, and how UserSettings saves a
 * shrinking list.
 */
#include "inistore.h"
#include "usersettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniStore : public QObject
{
    Q_OBJECT

private:
    // Files go into the per-test temporary directory; the default name serves tests that need only
    // one file.
    QString path(const QString &name = QStringLiteral("test.ini")) const { return m_dir->filePath(name); }
    // Returns the raw bytes; a file that cannot be opened yields an empty array, which the byte
    // comparisons then fail on.
    QByteArray contents(const QString &file) const
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // QTest calls init before every test function, so each one starts with an empty directory
    // while the previous directory is removed with its files.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("writeSection");
        QTest::addColumn<QString>("writeKey");
        QTest::addColumn<QString>("readSection");
        QTest::addColumn<QString>("readKey");
        QTest::newRow("Current/current") << "General" << "Current" << "general" << "current";
        QTest::newRow("Mode/mode") << "Last" << "Mode" << "last" << "mode";
        QTest::newRow("Auto/auto") << "Last" << "Auto" << "last" << "auto";
        QTest::newRow("count/Count") << "personal" << "count" << "personal" << "Count";
        QTest::newRow("Nick/nick") << "user" << "Nick" << "user" << "nick";
        QTest::newRow("E-Mail/e-mail") << "user" << "E-Mail" << "USER" << "e-mail";
    }
    // write returns 0 on success. Counting "=" in the raw bytes proves the file holds a single key
    // line after writes under both spellings.
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, writeSection);
        QFETCH(QString, writeKey);
        QFETCH(QString, readSection);
        QFETCH(QString, readKey);
        IniStore writer;
        writer.setFile(path());
        QCOMPARE(writer.write(writeSection, writeKey, QStringLiteral("7")), 0);
        IniStore reader;
        reader.setFile(path());
        QCOMPARE(reader.read(readSection, readKey), QStringLiteral("7"));
        // A write under the other spelling replaces the value instead of adding a key.
        QCOMPARE(reader.write(readSection, readKey, QStringLiteral("8")), 0);
        QCOMPARE(writer.read(writeSection, writeKey), QStringLiteral("8"));
        QCOMPARE(contents(path()).count("=8"), 1);
        QCOMPARE(contents(path()).count("="), 1);
    }

    void valuesComeBackExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("CR LF lines") << QStringLiteral("I am currently busy.  Please  \r\nDo not disturb me.\r\n");
        QTest::newRow("LF alone") << QStringLiteral("one\ntwo");
        QTest::newRow("CR alone") << QStringLiteral("one\rtwo");
        QTest::newRow("backslashes") << QStringLiteral("C:\\new\\rules \\\\ end\\");
        QTest::newRow("escape look-alikes") << QStringLiteral("\\r\\n is not a line break");
        QTest::newRow("blanks at both ends") << QStringLiteral("  padded  ");
        QTest::newRow("equals and brackets") << QStringLiteral("a=b [c] ;d");
        QTest::newRow("empty") << QString();
        QTest::newRow("accents") << QStringLiteral("\u00e9t\u00e9 \u20ac");
    }
    // The reader uses a differently cased section and key. The raw file must never hold two CRs in
    // a row, which rules out writing a value's CR straight in front of the store's CR LF line end.
    void valuesComeBackExactly()
    {
        QFETCH(QString, value);
        IniStore writer;
        writer.setFile(path());
        writer.write(QStringLiteral("Messages"), QStringLiteral("dnd"), value);
        IniStore reader;
        reader.setFile(path());
        QCOMPARE(reader.read(QStringLiteral("messages"), QStringLiteral("DND")), value);
        QVERIFY(!contents(path()).contains("\r\r"));
    }

    // Reading a missing file returns the default (an empty QString when none is given) and does
    // not create the file. The first write creates it with CR LF line ends and moves the state to
    // Readable.
    void missingReadsAsDefault()
    {
        IniStore store;
        store.setFile(path(QStringLiteral("none.ini")));
        QCOMPARE(store.fileState(), IniStore::FileState::Missing);
        QCOMPARE(store.read(QStringLiteral("a"), QStringLiteral("b")), QString());
        QCOMPARE(store.read(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!QFile::exists(path(QStringLiteral("none.ini"))));
        QCOMPARE(store.write(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), 0);
        QCOMPARE(store.fileState(), IniStore::FileState::Readable);
        QCOMPARE(contents(path(QStringLiteral("none.ini"))), QByteArray("[a]\r\nb=c\r\n"));
    }

    // "General" matches the hand-written "[general]" section, and the new key goes right after
    // that section's last key, ahead of the blank line. The comment, the blank line and the line
    // without "=" survive, and an unknown section is appended at the end.
    void otherSectionsAndForeignLinesAreKept()
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; written by hand\r\n[general]\r\nserver=host\r\n\r\n[other]\r\nkey=value\r\nno equals sign\r\n");
        f.close();
        IniStore store;
        store.setFile(path());
        store.write(QStringLiteral("General"), QStringLiteral("port"), QStringLiteral("7515"));
        store.write(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
        QCOMPARE(contents(path()),
                 QByteArray("; written by hand\r\n[general]\r\nserver=host\r\nport=7515\r\n\r\n[other]\r\nkey=value\r\n"
                            "no equals sign\r\n[new]\r\nk=v\r\n"));
    }

    // i % 10 keeps every value one character long, so after the first write the file size never
    // changes between writes.
    void anotherInstanceSeesEveryWrite()
    {
        IniStore a;
        IniStore b;
        a.setFile(path());
        b.setFile(path());
        // Writes of equal size in quick succession must not be mistaken for no change.
        for (int i = 0; i < 50; ++i) {
            a.write(QStringLiteral("s"), QStringLiteral("k"), QString::number(i % 10));
            QCOMPARE(b.read(QStringLiteral("s"), QStringLiteral("k")), QString::number(i % 10));
        }
    }

    // Inside the batch, reads through the same store already see pending values while nothing is
    // on disk. commit returns true and writes the file, after which the directory holds exactly
    // one file.
    void batchWritesOnceAtCommit()
    {
        IniStore store;
        store.setFile(path());
        IniStore other;
        other.setFile(path());
        {
            IniBatch batch(store);
            store.write(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("1"));
            store.write(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2"));
            QCOMPARE(store.read(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("1"));
            QVERIFY(!QFile::exists(path()));
            QVERIFY(batch.commit());
        }
        QCOMPARE(other.read(QStringLiteral("s"), QStringLiteral("b")), QStringLiteral("2"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);  // no temporary file left behind
    }

    // A directory at the file's path makes the store Unreadable: a direct write returns -1, a
    // batch commit returns false, and the directory is left in place.
    void unreadableFileIsNeverReplaced()
    {
        QDir().mkpath(path(QStringLiteral("folder.ini")));
        IniStore store;
        store.setFile(path(QStringLiteral("folder.ini")));
        QCOMPARE(store.fileState(), IniStore::FileState::Unreadable);
        QCOMPARE(store.write(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")), -1);
        IniBatch batch(store);
        store.write(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY(!batch.commit());
        QVERIFY(QFileInfo(path(QStringLiteral("folder.ini"))).isDir());
    }

    // Five contacts are saved, then three. Count drops to 3, but the keys of entries four and
    // five, such as "5Nick", stay in the file. load must read only Count entries to give back the
    // three-entry list. Each code is ten digits plus four letters, so it looks valid.
    void shrunkListKeepsOldKeysButReadsOnlyCount()
    {
        IniStore store;
        store.setFile(path(QStringLiteral("user.sav")));
        UserSettings settings;
        for (int i = 1; i <= 5; ++i)
            settings.personal.append(ContactEntry{QStringLiteral("123456789%1ABCD").arg(i), QStringLiteral("N%1").arg(i),
                                                  {}, {}, {}, {}});
        QVERIFY(usersettings::saveListsAndSettings(store, settings));
        settings.personal.resize(3);
        QVERIFY(usersettings::saveListsAndSettings(store, settings));

        IniStore reader;
        reader.setFile(path(QStringLiteral("user.sav")));
        QCOMPARE(reader.read(QStringLiteral("personal"), QStringLiteral("Count")), QStringLiteral("3"));
        QCOMPARE(reader.read(QStringLiteral("personal"), QStringLiteral("5Nick")), QStringLiteral("N5"));
        QString problem;
        const auto loaded = usersettings::load(reader, &problem);
        QVERIFY2(loaded, qPrintable(problem));
        QCOMPARE(loaded->personal, settings.personal);
    }
};

QTEST_APPLESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
