/*
 * Runs the directory server. Each accepted descriptor becomes a Connection whose bytes pass
 * through a StreamBuffer, measureRequest and split into handle(). Logged-in connections sit in
 * m_online and in a doubly linked list kept in login order. Their stored announcements make up the
 * user list sent to each new login, and every list member receives each broadcast. Writes go
 * straight to the socket and spill into a per-connection outbox. A periodic sweep drops idle
 * connections, and every removal ends in drop().
 */
#include "directoryserver.h"

#include "rawsocket.h"

#include <QSocketNotifier>
#include <QTcpServer>

using namespace directory;

namespace {

QByteArray dotted(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return (isV4 ? QHostAddress(v4) : address).toString().toLatin1();
}

bool validStatus(char status)
{
    return status >= '1' && status <= '3';
}

// Hands over accepted sockets as descriptors, without a QTcpSocket for each.
class Listener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr fd) override { accepted(fd); }
};

} // namespace

DirectoryServer::DirectoryServer(QObject *parent)
    : QObject(parent)
{
    auto *listener = new Listener(this);
    listener->accepted = [this](qintptr fd) { accept(fd); };
    m_server = listener;
    m_clock.start();
    connect(&m_sweep, &QTimer::timeout, this, &DirectoryServer::sweep);
    setIdleTimeout(m_idleTimeout);
}

DirectoryServer::~DirectoryServer()
{
    for (Connection *c : std::as_const(m_connections)) {
        delete c->readable;
        delete c->writable;
        rawsocket::close(c->fd);
        delete c;
    }
}

bool DirectoryServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

QString DirectoryServer::errorString() const
{
    return m_server->errorString();
}

QHostAddress DirectoryServer::address() const
{
    return m_server->serverAddress();
}

quint16 DirectoryServer::port() const
{
    return m_server->serverPort();
}

void DirectoryServer::setIdleTimeout(int milliseconds)
{
    m_idleTimeout = milliseconds;
    // The sweep runs at a quarter of the timeout, kept between 10 ms and 1 s: 30000 ms gives 1000
    // ms, and 20 ms gives 10 ms.
    m_sweep.start(std::clamp(milliseconds / 4, 10, 1000));
}

void DirectoryServer::log(const QString &line)
{
    if (m_log)
        m_log(line);
}

void DirectoryServer::accept(qintptr fd)
{
    rawsocket::prepare(fd);
    auto *c = new Connection;
    c->fd = fd;
    // The serial tells this connection apart from a later one that reuses the same descriptor;
    // dropLater depends on that.
    c->serial = ++m_nextSerial;
    c->address = dotted(rawsocket::peerAddress(fd));
    // Only received bytes refresh lastSeen, so a client must keep sending, for instance
    // keep-alives, to outlast the sweep.
    c->lastSeen = m_clock.elapsed();
    c->readable = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(c->readable, &QSocketNotifier::activated, this, [this, c] { onReadable(c); });
    m_connections.insert(fd, c);
}

void DirectoryServer::onReadable(Connection *c)
{
    // A connection marked for dropping reads nothing more, and its queued drop closes it.
    if (c->lagging)
        return;
    char chunk[16384];
    // A few reads at a time, so that one busy client cannot starve the others.
    for (int reads = 0; reads < 8; ++reads) {
        const qsizetype n = rawsocket::receive(c->fd, chunk, sizeof chunk);
        if (n == rawsocket::WouldBlock)
            return;
        if (n == 0)
            return drop(c, "closed");
        if (n < 0)
            return drop(c, "connection error");
        c->input.append(QByteArrayView(chunk, n));
        c->lastSeen = m_clock.elapsed();
        for (;;) {
            // Each complete message at the front is handled and consumed before the next one is
            // measured. A partial message waits for more bytes unless the buffer already exceeds
            // kMaxPending.
            const Measure m = measureRequest(c->input.pending(), kMaxPending);
            if (m.result == Measure::Malformed)
                return drop(c, "malformed message");
            if (m.result == Measure::Incomplete) {
                if (c->input.size() > kMaxPending)
                    return drop(c, "message too long");
                break;
            }
            const auto message = split(c->input.pending().first(m.length));
            if (!message)
                return drop(c, "malformed message");
            // A false result means c was dropped and deleted, so c must not be touched again.
            if (!handle(c, *message))
                return;  // dropped
            c->input.consume(m.length);
        }
    }
}

void DirectoryServer::onWritable(Connection *c)
{
    // Sends what is left of the outbox. Once everything is out, the write notifier stays disabled
    // until send() queues more.
    const qsizetype n = rawsocket::send(c->fd, QByteArrayView(c->outbox).sliced(c->outboxFront));
    if (n == rawsocket::Failed)
        return drop(c, "connection error");
    if (n > 0)
        c->outboxFront += n;
    if (c->outboxFront == c->outbox.size()) {
        c->outbox = QByteArray();  // give the memory back while the client keeps up
        c->outboxFront = 0;
        c->writable->setEnabled(false);
    }
}

bool DirectoryServer::handle(Connection *c, const Message &message)
{
    // Before the connection has an ID-CODE, only a login is accepted.
    if (message.code != kLogin && c->idCode.isEmpty()) {
        drop(c, "not logged in");
        return false;
    }
    switch (message.code) {
    case kLogin:
        return handleLogin(c, message);
    case kStatusChange:
        // A status change must carry the connection's own ID-CODE and a status from 1 to 3.
        if (message.address().size() > kMaxAddress || !validStatus(message.status) || message.idCode != c->idCode) {
            drop(c, "bad status change");
            return false;
        }
        c->status = message.status;
        // The status digit sits just before the 14-character ID-CODE at the end of the stored
        // announcement, so later logins see the new status.
        c->announcement[c->announcement.size() - kTailLength] = message.status;
        log(QStringLiteral("status %1 %2").arg(QString::fromLatin1(c->idCode), QChar::fromLatin1(c->status)));
        broadcast(statusChange(c->address, c->status, c->idCode), c);
        return true;
    case kKeepAlive:
        return true;
    default:
        drop(c, "unknown message");
        return false;
    }
}

bool DirectoryServer::handleLogin(Connection *c, const Message &message)
{
    const auto &f = message.fields;
    // Valid only as the connection's first login, with a status from 1 to 3, a 14-byte ID-CODE and
    // every field within its limit.
    bool valid = c->idCode.isEmpty() && validStatus(message.status) && message.idCode.size() == kIdCodeLength
        && f[0].size() <= kMaxNick && f[5].size() <= kMaxAddress;
    for (int i = 1; i < kProfileFields; ++i)
        valid = valid && f[i].size() <= kMaxField;
    if (!valid) {
        drop(c, "bad login");
        return false;
    }
    const QByteArray idCode = message.idCode.toByteArray();
    // The same ID-CODE from the same address replaces the older connection; from a different
    // address, the new connection is refused.
    if (Connection *old = m_online.value(idCode)) {
        if (old->address != c->address) {
            drop(c, "ID-CODE online from another address");
            return false;
        }
        drop(old, "replaced by a new login");
    }

    c->idCode = idCode;
    c->status = message.status;
    // The address field is the one the server saw, not one sent by the client.
    c->announcement = login({f[0], f[1], f[2], f[3], f[4], c->address}, c->status, c->idCode);

    // The list is built before goOnline, so the new user is not sent its own announcement.
    QByteArray list;
    list.reserve(m_announcementBytes);
    for (const Connection *other = m_first; other; other = other->next)
        list += other->announcement;
    goOnline(c);
    log(QStringLiteral("login %1 %2 from %3")
            .arg(QString::fromLatin1(c->idCode), QString::fromLatin1(f[0]), QString::fromLatin1(c->address)));
    if (!list.isEmpty())
        send(c, list);
    broadcast(c->announcement, c);
    return true;
}

void DirectoryServer::send(Connection *c, QByteArrayView bytes)
{
    if (c->lagging || bytes.isEmpty())
        return;
    // The socket is written directly only when nothing is queued; otherwise the bytes queue behind
    // the outbox to keep their order.
    if (c->outboxFront == c->outbox.size()) {
        const qsizetype n = rawsocket::send(c->fd, bytes);
        if (n == rawsocket::Failed)
            return dropLater(c, "connection error");
        if (n == bytes.size())
            return;
        if (n > 0)
            bytes = bytes.sliced(n);
    }
    // The sent prefix is removed only once it is at least half the outbox, which keeps compaction
    // cheap across many sends.
    if (c->outboxFront > 0 && c->outboxFront >= c->outbox.size() / 2) {
        c->outbox.remove(0, c->outboxFront);
        c->outboxFront = 0;
    }
    c->outbox.append(bytes.data(), bytes.size());
    // The write notifier is created on first need and kept afterwards, only enabled and disabled.
    if (!c->writable) {
        c->writable = new QSocketNotifier(c->fd, QSocketNotifier::Write);
        connect(c->writable, &QSocketNotifier::activated, this, [this, c] { onWritable(c); });
    }
    c->writable->setEnabled(true);
    // A client that does not read falls behind; past a full list of users and
    // some slack it is dropped instead of growing without bound.
    if (c->outbox.size() - c->outboxFront > m_announcementBytes + kBacklogSlack)
        dropLater(c, "too far behind");
}

void DirectoryServer::dropLater(Connection *c, const char *why)
{
    // Not at once: the caller may be walking the table of users.
    c->lagging = true;
    const qintptr fd = c->fd;
    const quint64 serial = c->serial;
    // The serial check keeps a queued drop from closing a newer connection that received the same
    // descriptor.
    QMetaObject::invokeMethod(this, [this, fd, serial, why] {
        Connection *lagging = m_connections.value(fd);
        if (lagging && lagging->serial == serial)
            drop(lagging, why);
    }, Qt::QueuedConnection);
}

void DirectoryServer::broadcast(const QByteArray &message, const Connection *except)
{
    for (Connection *c = m_first; c; c = c->next) {
        if (c != except)
            send(c, message);
    }
}

void DirectoryServer::goOnline(Connection *c)
{
    // Appends c at the tail, so the list keeps login order, and m_announcementBytes holds the
    // total size of all online announcements.
    m_online.insert(c->idCode, c);
    m_announcementBytes += c->announcement.size();
    c->previous = m_last;
    (m_last ? m_last->next : m_first) = c;
    m_last = c;
}

void DirectoryServer::goOffline(Connection *c)
{
    m_online.remove(c->idCode);
    m_announcementBytes -= c->announcement.size();
    (c->previous ? c->previous->next : m_first) = c->next;
    (c->next ? c->next->previous : m_last) = c->previous;
    c->previous = c->next = nullptr;
}

void DirectoryServer::drop(Connection *c, const char *why)
{
    // Returns when c is no longer the connection stored for its descriptor.
    if (m_connections.value(c->fd) != c)
        return;  // dropped already
    m_connections.remove(c->fd);
    // Only the connection currently online under its ID-CODE is taken offline and announced. A
    // plain close of a connection that never got online is not logged.
    if (!c->idCode.isEmpty() && m_online.value(c->idCode) == c) {
        goOffline(c);
        log(QStringLiteral("logoff %1 (%2)").arg(QString::fromLatin1(c->idCode), QLatin1String(why)));
        broadcast(logoff(c->address, c->status, c->idCode), c);
    } else if (qstrcmp(why, "closed") != 0) {
        log(QStringLiteral("refused %1 (%2)").arg(QString::fromLatin1(c->address), QLatin1String(why)));
    }
    // The notifiers may be the ones whose signal runs now.
    c->readable->setEnabled(false);
    c->readable->deleteLater();
    if (c->writable) {
        c->writable->setEnabled(false);
        c->writable->deleteLater();
    }
    // c is freed here, so no caller may use it after drop().
    rawsocket::close(c->fd);
    delete c;
}

void DirectoryServer::sweep()
{
    const qint64 now = m_clock.elapsed();
    // Idle connections are collected first because drop() removes entries from m_connections, the
    // table this loop walks.
    QList<Connection *> idle;
    for (Connection *c : std::as_const(m_connections)) {
        if (now - c->lastSeen > m_idleTimeout)
            idle.append(c);
    }
    for (Connection *c : idle)
        drop(c, "idle");
}
