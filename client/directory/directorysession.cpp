/*
 * Runs the directory-server connection as three states, Off, Connecting and On, each entered
 * through its enter function, which updates the state picture and login button and emits a signal.
 * On connect the session goes On and sends the login. Incoming bytes are buffered, cut into
 * announcements and handed to the sink. A bad announcement or a lost connection goes through
 * loseSession, which counts tries and shows the reconnect dialog.
 */
#include "directorysession.h"

#include "announcement.h"
#include "codepage.h"
#include "dottedaddress.h"
#include "prompter.h"
#include "reconnectdialog.h"
#include "routeprobe.h"
#include "systemmenupage.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>

using namespace directory;

namespace {

QByteArray wire(const QString &text)
{
    return codepage::encode(text);
}

} // namespace

DirectorySession::DirectorySession(SystemMenuPage &page, Prompter &prompter, RouteProbe &probe, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_prompter(prompter)
    , m_probe(probe)
{
    m_socket.setObjectName(QStringLiteral("tcpdir"));
    // The server announces the address it sees this connection come from,
    // which is where peers connect to: a proxy in between would be announced instead.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_keepAlive.setObjectName(QStringLiteral("tmralive"));
    connect(&m_socket, &QTcpSocket::connected, this, &DirectorySession::onConnected);
    connect(&m_socket, &QTcpSocket::disconnected, this, &DirectorySession::onDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &DirectorySession::onError);
    connect(&m_socket, &QTcpSocket::readyRead, this, &DirectorySession::onReadyRead);
    connect(&m_keepAlive, &QTimer::timeout, this, &DirectorySession::keepAliveTick);
    m_keepAlive.start(kKeepAliveInterval);
}

DirectorySession::~DirectorySession()
{
    m_socket.disconnect(this);
    delete m_dialog;
}

void DirectorySession::enter(State state)
{
    switch (state) {
    case State::Off: enterOff(); break;
    case State::Connecting: enterConnecting(); break;
    case State::On: enterOn(); break;
    }
}

void DirectorySession::setPicture(const char *file)
{
    QLabel *picture = m_page.serverStatePicture();
    // With no media folder the bare file name is loaded; the "picture" property records which file
    // the label shows.
    const QString path = m_media.isEmpty() ? QLatin1String(file) : m_media + u'/' + QLatin1String(file);
    picture->setPixmap(QPixmap(path));
    picture->setProperty("picture", QLatin1String(file));
}

void DirectorySession::closeSocket()
{
    // abort() may emit disconnected or errorOccurred at once; m_closing makes those handlers
    // ignore a close the session made itself.
    m_closing = true;
    m_socket.abort();
    m_closing = false;
}

void DirectorySession::enterOff()
{
    m_state = State::Off;
    m_reconnect = true;
    m_tagOn = false;
    closeSocket();
    m_buffer.clear();
    setPicture("seroff.bmp");
    m_page.loginButton()->setText(QStringLiteral("Login"));
    emit offEntered();
}

void DirectorySession::enterConnecting()
{
    m_state = State::Connecting;
    const QString host = m_page.serverBox()->text();
    bool portOk = false;
    const uint port = m_page.portBox()->text().trimmed().toUInt(&portOk);
    // With no route to the server host the window is restored, a box says so, and the session
    // falls back to Off.
    if (!m_probe.hasRoute(host)) {
        emit restoreWindowRequested();
        showCritical(QStringLiteral("You are not connected to the Internet.\rPlease connect and try again."),
                     QStringLiteral("No Internet Connection"));
        enterOff();
        return;
    }
    closeSocket();
    // A port that is not a number starts nothing: the client shows "connecting" until Log-off.
    if (portOk && port > 0 && port <= 65535) {
        // Port 0 lets the system choose the local port on the bound address.
        if (!m_bind.isNull())
            m_socket.bind(m_bind, 0);
        m_socket.connectToHost(host, quint16(port));
    }
    m_page.loginButton()->setText(QStringLiteral("Log-off"));
    setPicture("serconnecting.bmp");
    emit connectingEntered();
}

void DirectorySession::enterOn()
{
    m_state = State::On;
    m_reconnect = true;
    m_tagOn = true;
    setPicture("seron.bmp");
    emit onEntered();
}

void DirectorySession::onConnected()
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A successful connect resets the count, so the try limit counts failures in a row.
    m_tries = 0;
    enterOn();
    sendLogin();
}

void DirectorySession::onDisconnected()
{
    if (m_closing || m_state == State::Off)
        return;
    loseSession();
}

void DirectorySession::onError(QAbstractSocket::SocketError error)
{
    if (m_closing || m_state == State::Off)
        return;
    // The loss is only handled here if the socket has already left ConnectedState; otherwise
    // onDisconnected handles it, so one close counts once.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The server closed: the close event. Qt reports it here before disconnected().
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            loseSession();
        return;
    }
    const QString description = m_socket.errorString();
    closeSocket();
    // Without a route the error is put down to the network, and a hand-over is asked for instead
    // of a retry.
    if (!m_probe.hasRoute(m_page.serverBox()->text())) {
        emit handOverRequested();
        return;
    }
    // With m_reconnect set, the error counts as a lost session; otherwise its text is shown and
    // the session stops Off.
    if (m_reconnect) {
        loseSession();
        return;
    }
    emit restoreWindowRequested();
    showCritical(QStringLiteral("Error Description:\r%1.").arg(description), QStringLiteral("Connection Error"));
    enterOff();
}

void DirectorySession::loseSession()
{
    // Each loss raises m_tries; once it passes kMaxTries the session stays Off and the login tab
    // is asked for instead of another dialog.
    ++m_tries;
    enterOff();
    if (m_tries > kMaxTries) {
        emit loginTabRequested();
        return;
    }
    // The dialog is made once and reused; whenever it finishes, whatever its result, the session
    // tries Connecting again.
    if (!m_dialog) {
        m_dialog = new ReconnectDialog(m_owner);
        connect(m_dialog, &QDialog::finished, this, [this] { enter(State::Connecting); });
    }
    m_dialog->start(m_tries);
}

void DirectorySession::shutdown()
{
    m_keepAlive.stop();
    // Cutting the dialog off first stops a dialog closing during shutdown from starting a new
    // connection.
    if (m_dialog)
        m_dialog->disconnect(this);
    closeSocket();
}

void DirectorySession::onReadyRead()
{
    if (m_state == State::Off)
        return;
    // The sink hears of the arrival before parsing, even when no complete announcement has come
    // yet.
    if (m_sink)
        m_sink->arrivalStarted();
    m_buffer.append(m_socket.readAll());
    // One read can carry several announcements; the loop stops at an incomplete tail, left
    // buffered for the next read, or once the session has gone Off.
    while (m_state != State::Off) {
        const Measure m = measureAnnouncement(m_buffer.pending(), kMaxMessage);
        if (m.result == Measure::Incomplete)
            return;
        const auto message = m.result == Measure::Complete ? split(m_buffer.pending().first(m.length)) : std::nullopt;
        // An overlong or unsplittable message, or a status outside '1' to '3', ends the session
        // rather than being skipped.
        if (!message || message->status < '1' || message->status > '3') {
            loseSession();
            return;
        }
        Announcement a;
        a.code = message->code;
        a.address = codepage::decode(message->address());
        a.status = message->status - '0';
        a.idCode = codepage::decode(message->idCode);
        if (a.code == kLogin) {
            const auto &f = message->fields;
            a.profile = Profile{codepage::decode(f[0]), codepage::decode(f[1]), codepage::decode(f[2]), codepage::decode(f[3]), codepage::decode(f[4])};
        }
        m_buffer.consume(m.length);
        if (m_sink && !m_sink->apply(a)) {
            loseSession();
            return;
        }
    }
}

QString DirectorySession::localAddress() const
{
    return dottedAddress(m_socket.localAddress());
}

void DirectorySession::sendLogin()
{
    const Profile p = m_page.profile();
    const QByteArray address = wire(localAddress());
    // Without a status callback the login announces 1, Available; the number is sent as a digit,
    // e.g. 3 becomes '3'.
    const char status = char('0' + (m_status ? m_status() : 1));
    m_socket.write(login({wire(p.nick), wire(p.name), wire(p.last), wire(p.email), wire(p.comment), address},
                         status, wire(m_page.idCode())));
}

void DirectorySession::sendStatusChange(int status)
{
    // Status changes are dropped, not queued, while not connected.
    if (!isConnected())
        return;
    m_socket.write(statusChange(wire(localAddress()), char('0' + status), wire(m_page.idCode())));
}

void DirectorySession::keepAliveTick()
{
    if (!isConnected())
        return;
    m_socket.write(keepAlive(wire(localAddress())));
}

void DirectorySession::showCritical(const QString &text, const QString &title)
{
    m_prompter.show(Prompter::Box{text, title, Prompter::Icon::Critical, Prompter::Buttons::Ok, false, m_owner});
}
