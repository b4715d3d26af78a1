/*
 * Answers peer intake's questions from the main window's live state, with id code, away and DND
 * texts read from its system menu. It also keeps the current user's conversation log and contact
 * file. Each file call first points its store at the file for the id code the menu holds at that
 * moment.
 */
#include "clientpeerhost.h"

#include "configfolder.h"
#include "mainwindow.h"
#include "systemmenupage.h"

#include <QCheckBox>

ClientPeerHost::ClientPeerHost(MainWindow &window, const ConfigFolder &folder, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_folder(folder)
{
}

int ClientPeerHost::ownStatus() const
{
    return m_window.status();
}

QString ClientPeerHost::ownIdCode() const
{
    return m_window.systemMenu()->idCode();
}

QString ClientPeerHost::awayMessage() const
{
    return m_window.systemMenu()->awayMessage();
}

QString ClientPeerHost::dndMessage() const
{
    return m_window.systemMenu()->dndMessage();
}

bool ClientPeerHost::personalMode() const
{
    return m_window.personalModeBox()->isChecked();
}

void ClientPeerHost::logConversation(const QString &from, const QString &to, const QString &text)
{
    // With no id code there is no user file to name, so the entry is dropped silently; the contact
    // calls below do the same, and a read returns an empty string.
    const QString me = ownIdCode();
    if (me.isEmpty())
        return;
    m_log.setFile(m_folder.conversationLog(me));
    m_log.append(from + to + text, RecordStore::Conversation);
}

void ClientPeerHost::writeContact(const QString &peer, const QString &key, const QString &value)
{
    const QString me = ownIdCode();
    if (me.isEmpty())
        return;
    m_contacts.setFile(m_folder.contactFile(me));
    m_contacts.write(peer, key, value);
}

QString ClientPeerHost::readContact(const QString &peer, const QString &key)
{
    const QString me = ownIdCode();
    if (me.isEmpty())
        return {};
    m_contacts.setFile(m_folder.contactFile(me));
    return m_contacts.read(peer, key);
}
