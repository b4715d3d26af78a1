#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// Keys in INI-style text files (UTF-8). Section and key names match without
// regard to case; values keep line breaks exactly. Every write replaces the
// file atomically, so a crash leaves either the old or the new content.
//
// The parsed file is cached per instance and re-read when the file on disk
// changes, so a run of reads costs one parse.
class IniStore
{
public:
    enum class FileState { Missing, Readable, Unreadable };

    void setFile(const QString &path);
    QString file() const { return m_path; }

    // The stored value, or defaultValue when the file, section or key is missing.
    QString read(const QString &section, const QString &key, const QString &defaultValue = {});

    // Creates the file, section and key as needed. Returns 0 on success, as
    // the callers that ignore it expect; -1 when the file could not be written.
    int write(const QString &section, const QString &key, const QString &value);

    // Writes made between beginBatch() and commitBatch() reach the disk in one
    // atomic replacement at commit. Returns false when that write failed.
    void beginBatch();
    bool commitBatch();

    FileState fileState();
    QString lastError() const { return m_error; }

private:
    struct Entry {
        QString key;    // as written in the file; empty for a line kept as is
        QString value;  // the decoded value, or the raw line
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index;  // lower-case key -> entry
    };

    void refresh();
    void parse(const QByteArray &data);
    QByteArray serialize() const;
    bool flush();
    Section *findSection(const QString &name);

    QString m_path;
    QList<Section> m_sections;                 // the first one holds lines before any header
    QHash<QString, qsizetype> m_sectionIndex;  // lower-case name -> section
    bool m_loaded = false;
    FileState m_state = FileState::Missing;
    std::int64_t m_stampTime = 0;
    std::int64_t m_stampSize = -1;
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_batchFailed = false;
    QString m_error;
};

// Keeps a batch open for the lifetime of a scope.
class IniBatch
{
public:
    explicit IniBatch(IniStore &store) : m_store(store) { m_store.beginBatch(); }
    ~IniBatch() { if (!m_done) m_store.commitBatch(); }
    bool commit() { m_done = true; return m_store.commitBatch(); }
    IniBatch(const IniBatch &) = delete;
    IniBatch &operator=(const IniBatch &) = delete;

private:
    IniStore &m_store;
    bool m_done = false;
};
