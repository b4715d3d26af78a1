/*
 * Keeps contacts as rows of six read-only text items, with the ID-CODE also stored under kKeyRole
 * in column 0. A hash maps each key to a persistent index of its row. Inserts add to the hash,
 * while removals and resets rebuild it from the rows. This keeps rowOfKey a hash lookup as rows
 * move.
 */
#include "contactlist.h"

#include "images.h"

ContactList::ContactList(QObject *parent)
    : QStandardItemModel(0, 6, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("ID-CODE"), QStringLiteral("Nickname"), QStringLiteral("Name"),
                               QStringLiteral("Last Name"), QStringLiteral("E-Mail"), QStringLiteral("Comment")});
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ContactList::onRowsRemoved);
    connect(this, &QAbstractItemModel::modelReset, this, &ContactList::onRowsRemoved);
}

QList<QStandardItem *> ContactList::makeRow(const ContactEntry &entry) const
{
    auto *first = new QStandardItem(images::imageList1(9), entry.idCode);
    // An empty ID-CODE gets no key role, so key() returns empty for that row and it never enters
    // the index.
    if (!entry.idCode.isEmpty())
        first->setData(entry.idCode, kKeyRole);
    QList<QStandardItem *> row{first};
    for (const QString *text : {&entry.nick, &entry.name, &entry.last, &entry.email, &entry.comment})
        row.append(new QStandardItem(*text));
    for (QStandardItem *item : row)
        item->setEditable(false);
    return row;
}

void ContactList::insertEntry(int position, const ContactEntry &entry)
{
    insertRow(position, makeRow(entry));
    // Only a key not yet indexed is added, so a duplicate is shown but not found by key; the
    // persistent index follows its row when rows are inserted above it.
    if (!entry.idCode.isEmpty() && !m_index.contains(entry.idCode))
        m_index.insert(entry.idCode, QPersistentModelIndex(index(position, 0)));
}

void ContactList::appendEntry(const ContactEntry &entry)
{
    insertEntry(rowCount(), entry);
}

void ContactList::setEntries(const QList<ContactEntry> &entries)
{
    // removeRows fires rowsRemoved, which empties the index before the new entries are appended.
    removeRows(0, rowCount());
    for (const ContactEntry &entry : entries)
        appendEntry(entry);
}

ContactEntry ContactList::entry(int row) const
{
    // The row must exist and hold all six items.
    auto text = [this, row](int column) { return item(row, column)->text(); };
    return ContactEntry{text(0), text(1), text(2), text(3), text(4), text(5)};
}

QList<ContactEntry> ContactList::entries() const
{
    QList<ContactEntry> out;
    out.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        out.append(entry(row));
    return out;
}

QString ContactList::key(int row) const
{
    return item(row, 0)->data(kKeyRole).toString();
}

int ContactList::rowOfKey(const QString &key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.cend() || !it->isValid() ? -1 : it->row();
}

void ContactList::onRowsRemoved()
{
    // Rebuilt from the rows, so that of two entries with one key (a hand-edited
    // file) the one left behind is found again.
    m_index.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QString k = key(row);
        if (!k.isEmpty() && !m_index.contains(k))
            m_index.insert(k, QPersistentModelIndex(index(row, 0)));
    }
}

void ContactList::updateProfile(const QString &key, const Profile &profile)
{
    const int row = rowOfKey(key);
    if (row < 0)
        return;
    const QString *fields[] = {&profile.nick, &profile.name, &profile.last, &profile.email, &profile.comment};
    // Column n takes fields[n-1], from the nickname in column 1 to the comment in column 5; the
    // ID-CODE column is left alone, and an unknown key changes nothing.
    for (int column = 1; column <= 5; ++column)
        item(row, column)->setText(*fields[column - 1]);
}
