#include "directoryserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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

} // namespace

DirectoryServer::DirectoryServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &DirectoryServer::onNewConnection);
    connect(&m_sweep, &QTimer::timeout, this, &DirectoryServer::sweep);
    setIdleTimeout(m_idleTimeout);
}

DirectoryServer::~DirectoryServer()
{
    for (Connection *c : std::as_const(m_connections)) {
        c->socket->disconnect(this);
        delete c->socket;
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
    m_sweep.start(std::clamp(milliseconds / 4, 10, 1000));
}

void DirectoryServer::log(const QString &line)
{
    if (m_log)
        m_log(line);
}

void DirectoryServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *c = new Connection;
        c->socket = socket;
        c->address = dotted(socket->peerAddress());
        c->lastSeen = m_clock.elapsed();
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { drop(c, "closed"); });
    }
}

void DirectoryServer::onReadyRead(Connection *c)
{
    if (c->lagging)
        return;
    c->input.append(c->socket->readAll());
    c->lastSeen = m_clock.elapsed();
    for (;;) {
        const Measure m = measureRequest(c->input.pending(), kMaxPending);
        if (m.result == Measure::Malformed)
            return drop(c, "malformed message");
        if (m.result == Measure::Incomplete) {
            if (c->input.size() > kMaxPending)
                return drop(c, "message too long");
            return;
        }
        const auto message = split(c->input.pending().first(m.length));
        if (!message)
            return drop(c, "malformed message");
        if (!handle(c, *message))
            return;  // dropped
        c->input.consume(m.length);
    }
}

bool DirectoryServer::handle(Connection *c, const Message &message)
{
    if (message.code != kLogin && c->idCode.isEmpty()) {
        drop(c, "not logged in");
        return false;
    }
    switch (message.code) {
    case kLogin:
        return handleLogin(c, message);
    case kStatusChange:
        if (message.address().size() > kMaxAddress || !validStatus(message.status) || message.idCode != c->idCode) {
            drop(c, "bad status change");
            return false;
        }
        c->status = message.status;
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
    bool valid = c->idCode.isEmpty() && validStatus(message.status) && message.idCode.size() == kIdCodeLength
        && f[0].size() <= kMaxNick && f[5].size() <= kMaxAddress;
    for (int i = 1; i < kProfileFields; ++i)
        valid = valid && f[i].size() <= kMaxField;
    if (!valid) {
        drop(c, "bad login");
        return false;
    }
    const QByteArray idCode = message.idCode.toByteArray();
    if (Connection *old = m_online.value(idCode)) {
        if (old->address != c->address) {
            drop(c, "ID-CODE online from another address");
            return false;
        }
        drop(old, "replaced by a new login");
    }

    c->idCode = idCode;
    c->status = message.status;
    c->announcement = login({f[0], f[1], f[2], f[3], f[4], c->address}, c->status, c->idCode);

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

void DirectoryServer::send(Connection *c, const QByteArray &bytes)
{
    if (c->lagging)
        return;
    c->socket->write(bytes);
    // A client that does not read falls behind; past a full list of users and
    // some slack it is dropped instead of growing without bound. Not at once:
    // the caller may be walking the table of users.
    if (c->socket->bytesToWrite() > m_announcementBytes + kBacklogSlack) {
        c->lagging = true;
        QPointer<QTcpSocket> socket = c->socket;
        QMetaObject::invokeMethod(this, [this, socket] {
            if (Connection *lagging = socket ? m_connections.value(socket) : nullptr)
                drop(lagging, "too far behind");
        }, Qt::QueuedConnection);
    }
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
    if (m_connections.value(c->socket) != c)
        return;  // dropped already
    m_connections.remove(c->socket);
    if (!c->idCode.isEmpty() && m_online.value(c->idCode) == c) {
        goOffline(c);
        log(QStringLiteral("logoff %1 (%2)").arg(QString::fromLatin1(c->idCode), QLatin1String(why)));
        broadcast(logoff(c->address, c->status, c->idCode), c);
    } else if (qstrcmp(why, "closed") != 0) {
        log(QStringLiteral("refused %1 (%2)").arg(QString::fromLatin1(c->address), QLatin1String(why)));
    }
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
    delete c;
}

void DirectoryServer::sweep()
{
    const qint64 now = m_clock.elapsed();
    QList<Connection *> idle;
    for (Connection *c : std::as_const(m_connections)) {
        if (now - c->lastSeen > m_idleTimeout)
            idle.append(c);
    }
    for (Connection *c : idle)
        drop(c, "idle");
}
