#pragma once

#include "inboxpage.h"

#include <QObject>

#include <array>
#include <functional>

class DocumentOpener;
class Intake;
class MessageQueue;
class OnlineList;
class Outbox;
class PeerHost;
class Prompter;

// The three receive slots of the "Incoming Messages" page, in which queued
// messages are shown when the user opens them, with the icon and flasher
// bookkeeping that goes with showing and withdrawing.
class Inbox : public QObject
{
    Q_OBJECT

public:
    struct Sender {
        QString idCode;
        QString nick;
        QString name;
        QString last;
        QString email;
        QString comment;
    };

    Inbox(InboxPage &page, OnlineList &online, MessageQueue &messages, Intake &intake,
          Outbox &outbox, PeerHost &host, Prompter &prompter, DocumentOpener &opener, QObject *parent = nullptr);

    void setShowPage(std::function<void()> showPage) { m_showPage = std::move(showPage); }
    void setStopFlasher(std::function<void()> stop) { m_stopFlasher = std::move(stop); }

    // showmessage: mode 0 shows the sender's oldest queued message in the next
    // slot, mode -1 withdraws the newest; any other mode does nothing.
    void showMessage(const QString &idCode, int mode);
    void reply(int slot);
    void gotoUrl(int slot);

    int pointer() const { return m_pointer; }
    const Sender &sender(int slot) const { return m_senders[slot]; }

signals:
    // playsound: 1 to 6 the extras, 7 the doorbell of a message with a URL.
    void soundRequested(int code);
    // The slot's buttons and its context line, carried out by the contacts side.
    void infoRequested(const Inbox::Sender &sender);
    void addToListRequested(int list, const Inbox::Sender &sender);  // 0 Personal, 1 Block
    void conversationRequested(const QString &idCode, const QString &nick);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    InboxPage &m_page;
    OnlineList &m_online;
    MessageQueue &m_messages;
    Intake &m_intake;
    Outbox &m_outbox;
    PeerHost &m_host;
    Prompter &m_prompter;
    DocumentOpener &m_opener;
    std::array<Sender, 3> m_senders;
    int m_pointer = 2;
    std::function<void()> m_showPage;
    std::function<void()> m_stopFlasher;
};

Q_DECLARE_METATYPE(Inbox::Sender)
