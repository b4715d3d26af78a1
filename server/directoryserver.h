#pragma once

#include "directoryprotocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;
class QTcpServer;

// The directory server: announces every user who logs in, changes status or
// leaves to every other logged-in client. It trusts nothing a client says
// about where it is: the address it announces is the one it sees.
//
// Connections are plain non-blocking sockets under socket notifiers: an
// announcement is encoded once and handed to each recipient's socket with one
// send, and only what a socket cannot take at once is buffered.
class DirectoryServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxPending = 4096;           // of an incomplete message
    static constexpr qsizetype kBacklogSlack = 1024 * 1024;  // unsent bytes beyond a full list of users
    static constexpr int kMaxNick = 20;
    static constexpr int kMaxField = 99;
    static constexpr int kMaxAddress = 15;

    explicit DirectoryServer(QObject *parent = nullptr);
    ~DirectoryServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const;
    QHostAddress address() const;
    quint16 port() const;

    // A client that sends nothing for this long is dropped.
    void setIdleTimeout(int milliseconds);
    // Receives one line per login, status change and logoff, and per refusal.
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    int connectionCount() const { return int(m_connections.size()); }
    int onlineCount() const { return int(m_online.size()); }

private:
    struct Connection {
        qintptr fd = -1;
        quint64 serial = 0;  // tells a connection from a later one on the same descriptor
        QSocketNotifier *readable = nullptr;
        QSocketNotifier *writable = nullptr;  // enabled while the outbox holds bytes
        QByteArray outbox;                    // what the socket did not take yet
        qsizetype outboxFront = 0;
        directory::StreamBuffer input;
        QByteArray address;       // dotted, as observed
        QByteArray idCode;        // empty until logged in
        QByteArray announcement;  // this user's "1", as every newcomer receives it
        char status = '1';
        qint64 lastSeen = 0;
        bool lagging = false;     // to be dropped: nothing more is sent or read
        Connection *previous = nullptr;  // the users online, in the order they logged in
        Connection *next = nullptr;
    };

    void accept(qintptr fd);
    void onReadable(Connection *c);
    void onWritable(Connection *c);
    bool handle(Connection *c, const directory::Message &message);
    bool handleLogin(Connection *c, const directory::Message &message);
    void broadcast(const QByteArray &message, const Connection *except);
    void send(Connection *c, QByteArrayView bytes);
    void dropLater(Connection *c, const char *why);
    void drop(Connection *c, const char *why);
    void sweep();
    void goOnline(Connection *c);
    void goOffline(Connection *c);
    void log(const QString &line);

    QTcpServer *m_server = nullptr;
    QHash<qintptr, Connection *> m_connections;  // by socket
    QHash<QByteArray, Connection *> m_online;    // by ID-CODE
    Connection *m_first = nullptr;               // of the users online, in login order
    Connection *m_last = nullptr;
    qsizetype m_announcementBytes = 0;           // what a newcomer's list of users takes
    QElapsedTimer m_clock;
    QTimer m_sweep;
    int m_idleTimeout = 60000;
    quint64 m_nextSerial = 0;
    std::function<void(const QString &)> m_log;
};
