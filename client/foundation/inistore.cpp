/*
 * Caches an INI file as sections of entries, keeping comments, blank lines and key spelling, so a
 * write-back changes only what was set. refresh() compares a size-and-time stamp with the one from
 * the last parse and re-parses when they differ. write() edits the cache, and flush() replaces the
 * file through QSaveFile. Batches suspend both the re-read and the flush until the outermost
 * commit.
 */
#include "inistore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <filesystem>
#include <system_error>

namespace {

struct Stamp {
    std::int64_t time = 0;
    std::int64_t size = -1;  // -1: the file is missing
};

// What tells us that the file changed since it was parsed. The inode takes part
// on Unix, since a write replaces the file and coarse clocks may give the new
// one the same time as the old.
Stamp fileStamp(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const std::int64_t nanos = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return {nanos ^ (std::int64_t(st.st_ino) << 20), std::int64_t(st.st_size)};
#else
    std::error_code ec;
    const std::filesystem::path p = path.toStdWString();
    const auto size = std::filesystem::file_size(p, ec);
    if (ec)
        return {};
    const auto time = std::filesystem::last_write_time(p, ec);
    return {std::int64_t(time.time_since_epoch().count()), std::int64_t(size)};
#endif
}

// Backslash, CR and LF are escaped so that a multi-line value fits on one line.
QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar ch : value) {
        // Example: a value holding the two lines "x" and "y" is written as x\ny on one line.
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += ch;
        }
    }
    return out;
}

// Unknown escapes stay as they are, so a hand-written path such as C:\data reads back unchanged.
QString unescapeValue(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw[i];
        // A backslash at the very end has no partner and is kept as is.
        if (ch == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[i + 1];
            if (next == u'\\') { out += u'\\'; ++i; continue; }
            if (next == u'r') { out += u'\r'; ++i; continue; }
            if (next == u'n') { out += u'\n'; ++i; continue; }
        }
        out += ch;
    }
    return out;
}

} // namespace

void IniStore::setFile(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_loaded = false;
    m_sections.clear();
    m_sectionIndex.clear();
    m_dirty = false;
}

IniStore::FileState IniStore::fileState()
{
    refresh();
    return m_state;
}

void IniStore::refresh()
{
    // Inside a batch the cache is not re-read, so a change on disk cannot discard writes still
    // waiting for commit.
    if (m_batchDepth > 0 && m_loaded)
        return;
    const Stamp stamp = fileStamp(m_path);
    if (m_loaded && stamp.time == m_stampTime && stamp.size == m_stampSize)
        return;
    m_loaded = true;
    m_stampTime = stamp.time;
    m_stampSize = stamp.size;
    m_sections.clear();
    m_sectionIndex.clear();
    // Missing and unreadable files still get the empty first section, which serialize() writes
    // without a header.
    if (stamp.size < 0) {
        m_state = FileState::Missing;
        m_sections.append(Section{});
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_state = FileState::Unreadable;
        m_error = file.errorString();
        m_sections.append(Section{});
        return;
    }
    m_state = FileState::Readable;
    parse(file.readAll());
}

void IniStore::parse(const QByteArray &data)
{
    m_sections.append(Section{});
    QString text = QString::fromUtf8(data);
    // A leading byte-order mark is dropped; serialize() never writes one back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const auto lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Example: "a=1\n" splits into "a=1" and "", and the empty last part is dropped so that
        // each save does not add a blank line.
        if (i == lines.size() - 1 && line.isEmpty())
            break;  // the newline that ends the last line
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.lastIndexOf(u']');
            // A "[" line with no "]" falls through and is kept as a raw line or read as a key.
            if (close > 0) {
                Section section;
                section.name = trimmed.mid(1, close - 1).trimmed().toString();
                const QString lower = section.name.toLower();
                // A repeated header still gets its own section, written back in place, but lookups
                // reach only the first one.
                if (!m_sectionIndex.contains(lower))
                    m_sectionIndex.insert(lower, m_sections.size());
                m_sections.append(std::move(section));
                continue;
            }
        }
        Section &section = m_sections.last();
        const qsizetype eq = line.indexOf(u'=');
        const QStringView key = eq > 0 ? line.left(eq).trimmed() : QStringView();
        // Lines without "key=", with an empty key, or starting with ";" are kept raw in the
        // current section and written back unchanged.
        if (key.isEmpty() || trimmed.startsWith(u';')) {
            section.entries.append(Entry{QString(), line.toString()});
            continue;
        }
        const QString lower = key.toString().toLower();
        if (section.index.contains(lower))
            continue;  // the first of two equal keys wins, as when it was read
        section.index.insert(lower, section.entries.size());
        // The value is not trimmed, so spaces after "=" are kept; the key keeps the spelling it
        // had in the file.
        section.entries.append(Entry{key.toString(), unescapeValue(line.mid(eq + 1))});
    }
}

IniStore::Section *IniStore::findSection(const QString &name)
{
    const auto it = m_sectionIndex.constFind(name.toLower());
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

QString IniStore::read(const QString &section, const QString &key, const QString &defaultValue)
{
    refresh();
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const auto it = s->index.constFind(key.toLower());
    return it == s->index.cend() ? defaultValue : s->entries[*it].value;
}

int IniStore::write(const QString &section, const QString &key, const QString &value)
{
    refresh();
    if (m_state == FileState::Unreadable) {
        // Inside a batch the failure is remembered, so commitBatch() reports false even if the
        // later flush succeeds.
        m_batchFailed = m_batchDepth > 0;
        return -1;  // replacing a file we could not read would lose its content
    }
    Section *s = findSection(section);
    if (!s) {
        // A new section goes at the end of the file, named as the caller spelled it.
        m_sectionIndex.insert(section.toLower(), m_sections.size());
        m_sections.append(Section{section, {}, {}});
        s = &m_sections.last();
    }
    const QString lower = key.toLower();
    const auto it = s->index.constFind(lower);
    if (it != s->index.cend()) {
        s->entries[*it].value = value;
    } else {
        // New keys go after the last key of the section, before trailing blank lines.
        qsizetype at = s->entries.size();
        // Example: entries [a=1, blank, blank] give at = 1, so the new key lands after a=1;
        // indexes at 1 or above move up by one to stay on their entries.
        while (at > 0 && s->entries[at - 1].key.isEmpty() && s->entries[at - 1].value.trimmed().isEmpty())
            --at;
        for (auto &pos : s->index)
            if (pos >= at)
                ++pos;
        s->entries.insert(at, Entry{key, value});
        s->index.insert(lower, at);
    }
    m_dirty = true;
    // Within a batch the change waits in memory until commitBatch() flushes it.
    if (m_batchDepth > 0)
        return 0;
    return flush() ? 0 : -1;
}

void IniStore::beginBatch()
{
    // Only the outermost beginBatch() resets the failure flag, so a failure in a nested batch
    // still reaches the outer commit.
    if (m_batchDepth == 0)
        m_batchFailed = false;
    refresh();
    ++m_batchDepth;
}

bool IniStore::commitBatch()
{
    if (m_batchDepth == 0)
        return true;
    // Inner commits only count down; the single flush happens when the depth reaches zero.
    if (--m_batchDepth > 0)
        return true;
    const bool written = !m_dirty || flush();
    return written && !m_batchFailed;
}

QByteArray IniStore::serialize() const
{
    QString out;
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        // Section 0 gets no header line, and every line ends with CR LF, whatever the file used
        // before.
        if (i > 0) {
            out += u'[';
            out += s.name;
            out += QLatin1String("]\r\n");
        }
        for (const Entry &e : s.entries) {
            if (e.key.isEmpty()) {
                out += e.value;
            } else {
                out += e.key;
                out += u'=';
                out += escapeValue(e.value);
            }
            out += QLatin1String("\r\n");
        }
    }
    return out.toUtf8();
}

bool IniStore::flush()
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        m_loaded = false;  // drop the unsaved change; the next read sees the disk again
        return false;
    }
    file.write(serialize());
    if (!file.commit()) {
        m_error = file.errorString();
        m_loaded = false;
        return false;
    }
    m_dirty = false;
    m_state = FileState::Readable;
    // The stamp of the file just written is taken so that the next refresh() sees no change and
    // does not re-parse this write.
    const Stamp stamp = fileStamp(m_path);
    m_stampTime = stamp.time;
    m_stampSize = stamp.size;
    return true;
}
