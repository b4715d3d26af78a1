#pragma once

#include "profile.h"
#include "usersettings.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QStandardItemModel>

// The Personal List or the Block List: entries keyed by ID-CODE, with the
// columns "ID-CODE", "Nickname", "Name", "Last Name", "E-Mail", "Comment", in
// the order of insertion. Lookups by key are hash lookups.
class ContactList : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    explicit ContactList(QObject *parent = nullptr);

    // position counts from 0; entries at the top come first in display order.
    void insertEntry(int position, const ContactEntry &entry);
    void appendEntry(const ContactEntry &entry);
    void setEntries(const QList<ContactEntry> &entries);

    ContactEntry entry(int row) const;
    QList<ContactEntry> entries() const;  // in display order
    QString key(int row) const;
    bool containsKey(const QString &key) const { return m_index.contains(key); }
    // The row of the entry with this key, or -1.
    int rowOfKey(const QString &key) const;
    // Copies a profile into columns 1 to 5 of the entry with this key.
    void updateProfile(const QString &key, const Profile &profile);

private:
    QList<QStandardItem *> makeRow(const ContactEntry &entry) const;
    void onRowsRemoved();

    QHash<QString, QPersistentModelIndex> m_index;
};
