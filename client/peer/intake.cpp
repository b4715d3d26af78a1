/*
 * Accepts peer TCP connections, at most one per remote address, collects each connection's bytes
 * and dispatches on the first byte. An announce records an acceptance decision and, when accepted,
 * appends a placeholder MessageQueue row. The message that follows fills that row, moves the
 * sender up in the shown view and answers according to the user's own status. Request codes build
 * a RequestTable row field by field. Connections are kept both by instance number and by address;
 * end() and closeAll() remove them from both maps and free them.
 */
#include "intake.h"

#include "codepage.h"
#include "contactlist.h"
#include "dottedaddress.h"
#include "messagequeue.h"
#include "onlinelist.h"
#include "peerhost.h"
#include "peerprotocol.h"
#include "requesttable.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeView>

Intake::Intake(OnlineList &online, ContactList &personal, ContactList &block, MessageQueue &messages,
               RequestTable &requests, PeerHost &host, QObject *parent)
    : QObject(parent)
    , m_online(online)
    , m_personal(personal)
    , m_block(block)
    , m_messages(messages)
    , m_requests(requests)
    , m_host(host)
    , m_listener(new QTcpServer(this))
{
    m_listener->setObjectName(QStringLiteral("tcpin(0)"));
    connect(m_listener, &QTcpServer::newConnection, this, &Intake::onNewConnection);
}

// Signals are cut before each socket is deleted, so its handlers cannot reach this object while it
// is being destroyed.
Intake::~Intake()
{
    for (Connection *c : std::as_const(m_byNumber)) {
        c->socket->disconnect(this);
        delete c->socket;
        delete c;
    }
}

bool Intake::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // A null address means listening on every interface.
    if (m_listener->listen(address.isNull() ? QHostAddress(QHostAddress::Any) : address, port))
        return true;
    if (error)
        *error = m_listener->errorString();
    return false;
}

bool Intake::isListening() const
{
    return m_listener->isListening();
}

quint16 Intake::port() const
{
    return m_listener->serverPort();
}

// Returns the lowest unused number from 1 up. With 1 and 3 in use, it returns 2.
int Intake::freeInstance() const
{
    int n = 1;
    while (m_byNumber.contains(n))
        ++n;
    return n;
}

QHash<QString, int> Intake::instances() const
{
    QHash<QString, int> out;
    for (const Connection *c : m_byNumber)
        out.insert(c->address, c->n);
    return out;
}

void Intake::onNewConnection()
{
    // Drains every pending connection in one pass.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        const int n = freeInstance();
        const QString address = dottedAddress(socket->peerAddress());
        if (m_byAddress.contains(address)) {
            // One connection per address: the second is closed at once.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setObjectName(QStringLiteral("tcpin(%1)").arg(n));
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A new connection starts with an empty buffer and settling off.
        auto *c = new Connection{n, socket, address, {}, false};
        m_byNumber.insert(n, c);
        m_byAddress.insert(address, c);
        // The lambdas hold the raw Connection. end() disconnects them before deleting it, so they
        // cannot fire afterwards.
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { end(c); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, c] { end(c); });
    }
}

void Intake::onReadyRead(Connection *c)
{
    c->buffer += c->socket->readAll();
    // The connection ends rather than let its buffer grow beyond kMaxBuffered.
    if (c->buffer.size() > kMaxBuffered)
        return end(c);
    // While settling, new bytes only accumulate; the queued call below reads and handles them.
    if (!c->settling)
        takeMessage(c);
}

void Intake::takeMessage(Connection *c)
{
    // An empty buffer, or one starting with a zero byte, is left waiting.
    const char code = c->buffer.isEmpty() ? 0 : c->buffer[0];
    if (code == 0)
        return;
    if (code == peer::kMessage) {
        const auto parts = peer::readMessage(c->buffer);
        if (parts.result == peer::MessageParts::Incomplete)
            return;
        // This defer happens at most once per message: on the second pass settling is set, so the
        // message goes through even with its URL still empty. Results other than Incomplete and
        // Complete fall through to handle(), whose message handler rejects them, and the
        // connection ends.
        if (parts.result == peer::MessageParts::Complete && parts.url.isEmpty() && !c->settling) {
            // The URL has no length of its own: give a piece of the same send
            // that is still on its way one turn of the event loop to arrive.
            c->settling = true;
            const int n = c->n;
            // The connection may have ended before this runs. The map check skips the call if the
            // number is gone or now belongs to another Connection.
            QTimer::singleShot(0, this, [this, n, c] {
                if (m_byNumber.value(n) != c)
                    return;
                c->buffer += c->socket->readAll();
                takeMessage(c);
            });
            return;
        }
    } else if ((code == peer::kAnnounce || code == peer::kRequestStart) && c->buffer.size() < 1 + peer::kIdCodeLength) {
        return;  // the ID-CODE is not all there yet
    }
    c->settling = false;
    // The whole buffer is handed on as one message, and the buffer is left empty.
    const QByteArray message = std::exchange(c->buffer, {});
    if (!handle(c, message))
        end(c);
}

bool Intake::handle(Connection *c, const QByteArray &message)
{
    const char code = message[0];
    const QString body = codepage::decode(QByteArrayView(message).sliced(1));
    switch (code) {
    // Codes '1' and '3' get "1". Code '2' gets the away or DND text only when the user's status is
    // 2 or 3; otherwise it gets no answer.
    case '1':
    case '3':
        reply(c, "1");
        return true;
    case '2':
        if (m_host.ownStatus() == 2)
            reply(c, codepage::encode(m_host.awayMessage()));
        else if (m_host.ownStatus() == 3)
            reply(c, codepage::encode(m_host.dndMessage()));
        return true;
    case 'Y':
        return handleAnnounce(c, body);
    case 'Z':
        return handleMessage(c, message);
    case 'A':
        return handleRequestStart(c, body);
    case 'B': case 'C': case 'D': case 'E': case 'F': case 'G':
        return handleRequestField(c, code, body);
    default:
        return true;  // not a code of ours: no answer, nothing changes
    }
}

// The sender must be in the online view and connecting from the address its row is tagged with. An
// ID-CODE claimed from another address fails.
bool Intake::senderChecks(const Connection *c, const QString &idCode) const
{
    const OnlineRow *row = m_online.model(OnlineList::OnlineView).find(idCode);
    return row && row->tag == c->address;
}

int Intake::acceptanceRow(const QString &idCode) const
{
    for (qsizetype i = 0; i < m_acceptance.size(); ++i) {
        if (m_acceptance[i].idCode == idCode)
            return int(i);
    }
    return -1;
}

// 'A' accepts. 'B' means failing the sender check or being blocked. 'D' means personal mode is on
// and the sender is not on the personal list. Entries are prepended, and every answer is "2"
// whatever the decision.
bool Intake::handleAnnounce(Connection *c, const QString &idCode)
{
    if (acceptanceRow(idCode) >= 0)
        return false;  // one announcement per sender until its message comes
    char status = 'A';
    if (!senderChecks(c, idCode) || m_block.containsKey(idCode))
        status = 'B';
    else if (m_host.personalMode() && !m_personal.containsKey(idCode))
        status = 'D';
    m_acceptance.prepend({idCode, status});
    if (status == 'A') {
        m_messages.append({idCode, m_host.personalMode() ? QStringLiteral("1") : QStringLiteral("0"), {}, {}, {}});
        if (!m_online.lastStatus().contains(idCode)) {
            const OnlineRow *row = m_online.model(OnlineList::OnlineView).find(idCode);
            // The row is non-null here because senderChecks found it. The icon is saved only the
            // first time, so later announces keep the original.
            m_online.lastStatus().insert(idCode, row->icon);
            m_online.anchorView(m_online.shownView());
            m_online.setUserIcon(idCode, OnlineList::ArrivingIcon);
        }
    }
    reply(c, "2");
    return true;
}

// Checks run in order: wrong sender address, then never announced, then the recorded decision,
// then whether personal mode now excludes the sender. Only a message passing all of them fills the
// sender's newest queued row.
bool Intake::handleMessage(Connection *c, const QByteArray &message)
{
    const auto parts = peer::readMessage(message);
    if (parts.result != peer::MessageParts::Complete)
        return false;
    const QString idCode = codepage::decode(parts.idCode);
    const int at = acceptanceRow(idCode);
    if (!senderChecks(c, idCode)) {
        reply(c, "A");
        if (at >= 0)
            m_acceptance.removeAt(at);
        return true;
    }
    if (at < 0)
        return false;  // a message that was never announced
    const char status = m_acceptance[at].status;
    m_acceptance.removeAt(at);
    if (status == 'B') {
        reply(c, "A");
        return true;
    }
    if (status == 'D') {
        reply(c, "D");
        return true;
    }
    if (m_host.personalMode() && !m_personal.containsKey(idCode)) {
        reply(c, "D");
        withdraw(idCode);
        return true;
    }
    qsizetype row = m_messages.size() - 1;
    while (row >= 0 && m_messages.at(row).idCode != idCode)
        --row;
    if (row < 0)
        return false;
    const QString messageText = codepage::decode(parts.text);
    // The sound byte is stored as a one-character string, which Inbox later reads as a number.
    m_messages[row].sound = QString(QChar::fromLatin1(parts.sound));
    m_messages[row].message = messageText;
    m_messages[row].reply = codepage::decode(parts.url);

    // The sender's row moves to the top of what the shown view shows.
    const int shown = m_online.shownView();
    m_online.anchorView(shown);
    OnlineListModel &view = m_online.model(shown);
    // The row is copied before removal because sender points into the model. It goes in at the
    // current row, or 0 with no selection, capped at the new count. With 5 rows, current row 3 and
    // the sender at 4, the sender ends up at 3.
    if (view.rowCount() > 1) {
        if (const OnlineRow *sender = view.find(idCode)) {
            const OnlineRow copy = *sender;
            const int first = std::max(0, m_online.view(shown)->currentIndex().row());
            view.removeAt(view.position(sender));
            view.insertAt(std::min(first, view.rowCount()), copy);
        }
    }
    m_online.setUserIcon(idCode, OnlineList::WaitingIcon);

    // Status 1 plays the sound, starts the flasher and answers "A". Status 2 starts the flasher
    // and answers 'B' plus the away text. Anything else answers 'C' plus the DND text, with no
    // flasher.
    switch (m_host.ownStatus()) {
    case 1:
        m_host.playMessageSound();
        m_host.startFlasher();
        reply(c, "A");
        break;
    case 2:
        m_host.startFlasher();
        reply(c, 'B', m_host.awayMessage());
        break;
    default:
        reply(c, 'C', m_host.dndMessage());
        break;
    }
    m_host.logConversation(idCode, m_host.ownIdCode(), messageText);
    m_host.writeContact(idCode, QStringLiteral("Lastin"), messageText);
    return true;
}

// A rejected request gets "8" and the connection stays open. Otherwise "2" is sent before the
// duplicate check, so a second request still gets "2" before the connection closes.
bool Intake::handleRequestStart(Connection *c, const QString &idCode)
{
    if (!senderChecks(c, idCode) || m_block.containsKey(idCode)) {
        reply(c, "8");
        return true;
    }
    reply(c, "2");
    if (m_requests.holdsIdCode(idCode) || m_requests.find(c->address))
        return false;  // an earlier request waits: this connection ends
    m_requests.append({c->address, idCode, {}, {}, {}, {}, {}, {}});
    return true;
}

// Each field is answered by its own digit: 'B' gets '3' and so on up to 'G', which gets '8'. 'G'
// is the last field and brings up the addition request.
bool Intake::handleRequestField(Connection *c, char code, const QString &value)
{
    RequestTable::Row *row = m_requests.find(c->address);
    if (!row)
        return false;
    reply(c, QByteArray(1, char('3' + (code - 'B'))));
    switch (code) {
    case 'B': row->message = value; break;
    case 'C': row->nick = value; break;
    case 'D': row->name = value; break;
    case 'E': row->last = value; break;
    case 'F': row->email = value; break;
    case 'G':
        row->comment = value;
        m_host.playRequestSound();
        m_host.showAdditionRequest();
        break;
    }
    return true;
}

// Empty bytes send nothing.
void Intake::reply(Connection *c, const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        c->socket->write(bytes);
}

void Intake::reply(Connection *c, char code, const QString &message)
{
    reply(c, QByteArray(1, code) + codepage::encode(message));
}

// Removes the sender's newest queued row. If another row remains, the icon shows waiting;
// otherwise the saved icon is restored and taken out of lastStatus.
void Intake::withdraw(const QString &idCode)
{
    qsizetype row = m_messages.size() - 1;
    while (row >= 0 && m_messages.at(row).idCode != idCode)
        --row;
    if (row < 0)
        return;
    m_messages.removeAt(row);
    bool another = false;
    for (qsizetype i = 0; i < m_messages.size() && !another; ++i)
        another = m_messages.at(i).idCode == idCode;
    m_online.anchorView(m_online.shownView());
    if (another) {
        m_online.setUserIcon(idCode, OnlineList::WaitingIcon);
    } else if (m_online.lastStatus().contains(idCode)) {
        m_online.setUserIcon(idCode, m_online.lastStatus().take(idCode));
    }
}

// The map check makes a second call for the same Connection do nothing. The sender is found by
// scanning the online view from the bottom for a row tagged with this address.
void Intake::end(Connection *c)
{
    if (m_byNumber.value(c->n) != c)
        return;
    // The sender is the user announced at this address, if any.
    QString idCode;
    const OnlineListModel &online = m_online.model(OnlineList::OnlineView);
    for (int i = online.rowCount() - 1; i >= 0 && idCode.isEmpty(); --i) {
        if (online.rowAt(i)->tag == c->address)
            idCode = online.rowAt(i)->key;
    }
    if (!idCode.isEmpty()) {
        const int at = acceptanceRow(idCode);
        if (at >= 0)
            m_acceptance.removeAt(at);
        // One withdraw takes out the sender's newest row, and it happens only if some incomplete
        // row is queued for that sender.
        for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
            if (m_messages.at(i).idCode == idCode && !m_messages.at(i).complete()) {
                withdraw(idCode);
                break;
            }
        }
    }
    m_byNumber.remove(c->n);
    m_byAddress.remove(c->address);
    // What was answered last still goes out before the connection closes.
    QTcpSocket *socket = c->socket;
    socket->disconnect(this);
    // After a graceful disconnect, pending writes are flushed and the socket deletes itself on
    // disconnected. A socket that is not connected is deleted directly.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
    else
        socket->deleteLater();
    delete c;
}

// Aborts every socket, dropping unsent bytes, and clears pending acceptances and requests. Queued
// messages and icons are left as they are.
void Intake::closeAll()
{
    const auto connections = m_byNumber.values();
    for (Connection *c : connections) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
        delete c;
    }
    m_byNumber.clear();
    m_byAddress.clear();
    m_acceptance.clear();
    m_requests.clear();
}
