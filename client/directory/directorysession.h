#pragma once

#include "directoryprotocol.h"
#include "reconnectdialog.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class AnnouncementSink;
class Prompter;
class RouteProbe;
class SystemMenuPage;

// The logged-in life of the client: the connection tcpdir to the directory
// server with the states "off", "connecting" and "on", the login and the
// keep-alive, the reassembly of announcements, and the reconnect cycle after
// a loss. What the states mean to the rest of the client (tray, lists, peer
// tables) is done by whoever listens to the *Entered signals.
class DirectorySession : public QObject
{
    Q_OBJECT

public:
    enum class State { Off = 1, Connecting = 2, On = 3 };
    static constexpr int kMaxTries = 15;
    static constexpr qsizetype kMaxMessage = 4096;  // no real announcement comes near it
    static constexpr int kKeepAliveInterval = 20000;

    // page: the System Menu page with the server, profile, ID-CODE and Login
    // controls; owner: the main window, which owns the reconnect dialog.
    DirectorySession(SystemMenuPage &page, Prompter &prompter, RouteProbe &probe, QObject *parent = nullptr);
    ~DirectorySession() override;

    void setDialogOwner(QWidget *owner) { m_owner = owner; }
    void setStatusSource(std::function<int()> status) { m_status = std::move(status); }
    void setSink(AnnouncementSink *sink) { m_sink = sink; }
    // The local address of tcpdir, and with it the address the server announces.
    void setBindAddress(const QHostAddress &address) { m_bind = address; }
    // Where "seron.bmp", "seroff.bmp" and "serconnecting.bmp" are.
    void setMediaFolder(const QString &folder) { m_media = folder; }

    // The state procedure.
    void enter(State state);
    State state() const { return m_state; }
    // The server-state picture's tag: "on" while logged in, else "off".
    bool isOn() const { return m_tagOn; }
    bool reconnect() const { return m_reconnect; }
    void setReconnect(bool reconnect) { m_reconnect = reconnect; }
    int tries() const { return m_tries; }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The local end of tcpdir, dotted.
    QString localAddress() const;
    void sendStatusChange(int status);
    // A tick of tmralive: the keep-alive, only while connected.
    void keepAliveTick();
    // The session-loss procedure: the close event of tcpdir, and any failure
    // while an arrival is handled.
    void loseSession();
    // The program is closing: no more connection attempts, whatever closes.
    void shutdown();

    QTcpSocket &socket() { return m_socket; }
    QTimer &keepAliveTimer() { return m_keepAlive; }
    ReconnectDialog *reconnectDialog() const { return m_dialog; }

signals:
    void offEntered();
    void connectingEntered();
    void onEntered();
    // Bring the main window back to its normal size and show it.
    void restoreWindowRequested();
    // The 16th loss in a row: show the "Login" tab of the System Menu.
    void loginTabRequested();
    // No network route: start the launcher and close the main window.
    void handOverRequested();

private:
    void enterOff();
    void enterConnecting();
    void enterOn();
    void closeSocket();
    void setPicture(const char *file);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();
    void sendLogin();
    void showCritical(const QString &text, const QString &title);

    SystemMenuPage &m_page;
    Prompter &m_prompter;
    RouteProbe &m_probe;
    QTcpSocket m_socket;  // tcpdir
    QTimer m_keepAlive;   // tmralive
    directory::StreamBuffer m_buffer;
    QPointer<QWidget> m_owner;
    QPointer<ReconnectDialog> m_dialog;
    AnnouncementSink *m_sink = nullptr;
    std::function<int()> m_status;
    QHostAddress m_bind;
    QString m_media;
    State m_state = State::Off;
    bool m_tagOn = false;
    bool m_reconnect = false;
    bool m_closing = false;  // our own close: its socket events are not the server's
    int m_tries = 0;
};
