#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>

class ContactList;
class MessageQueue;
class OnlineList;
class PeerHost;
class QTcpServer;
class QTcpSocket;
class RequestTable;

// The receiving side of every peer connection: the listener tcpin(0), one
// socket tcpin(n) per accepted connection and at most one per remote address
// (the `instances` table), the decision to accept, block or deny a sender
// (the `acceptance` table), the intake of messages into the `messages` queue
// with the automatic answers, and the intake of addition requests.
//
// Whatever a peer sends that does not read as expected ends that connection
// only; the directory session and other connections go on.
class Intake : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxBuffered = 64 * 1024;

    struct Acceptance {
        QString idCode;
        char status;  // 'A' accepted, 'B' blocked, 'D' denied
    };

    Intake(OnlineList &online, ContactList &personal, ContactList &block, MessageQueue &messages,
           RequestTable &requests, PeerHost &host, QObject *parent = nullptr);
    ~Intake() override;

    // Starts listening on tcpin(0); on failure returns false and says why.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    bool isListening() const;
    quint16 port() const;

    // The lowest number from 1 up that no open connection uses.
    int freeInstance() const;
    // The open connections: remote address -> socket number.
    QHash<QString, int> instances() const;
    const QList<Acceptance> &acceptance() const { return m_acceptance; }

    // Log-off: every incoming connection is destroyed, the tables cleared.
    void closeAll();

    // Withdraws the sender's newest queued message (showmessage with mode -1).
    void withdraw(const QString &idCode);

private:
    struct Connection {
        int n = 0;
        QTcpSocket *socket = nullptr;
        QString address;
        QByteArray buffer;
        bool settling = false;  // a "Z" complete but for a URL that may still come
    };

    void onNewConnection();
    void onReadyRead(Connection *c);
    void takeMessage(Connection *c);
    bool handle(Connection *c, const QByteArray &message);
    bool handleAnnounce(Connection *c, const QString &idCode);
    bool handleMessage(Connection *c, const QByteArray &message);
    bool handleRequestStart(Connection *c, const QString &idCode);
    bool handleRequestField(Connection *c, char code, const QString &value);
    void reply(Connection *c, const QByteArray &bytes);
    void reply(Connection *c, char code, const QString &text);
    void end(Connection *c);
    bool senderChecks(const Connection *c, const QString &idCode) const;
    int acceptanceRow(const QString &idCode) const;

    OnlineList &m_online;
    ContactList &m_personal;
    ContactList &m_block;
    MessageQueue &m_messages;
    RequestTable &m_requests;
    PeerHost &m_host;
    QTcpServer *m_listener;             // tcpin(0)
    QMap<int, Connection *> m_byNumber;  // tcpin(n)
    QHash<QString, Connection *> m_byAddress;
    QList<Acceptance> m_acceptance;      // new rows at the top
};
