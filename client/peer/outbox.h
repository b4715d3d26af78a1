#pragma once

#include "outboxpage.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <functional>

class PeerHost;
class Prompter;

// The three send slots of the "Outgoing Messages" page: each opens its own
// message connection tcpout(i) to a recipient as soon as it is opened, sends
// the text when the user sends it and the receiver is ready, shows the
// outcome and becomes free again.
class Outbox : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdleLimit = 60;  // seconds without a key press before an unsent slot gives up
    static constexpr int kMaxText = 325;

    struct Recipient {
        QString idCode;
        QString nick;
        QString name;
        QString last;
        QString email;
        QString comment;
        QString address;
    };

    struct Slot {
        QString recipient = QStringLiteral("0");  // "0" while free
        QString infoIdCode;                        // stays after the slot is freed
        Recipient profile;
        char mark = 'Q';                           // 'Q' waiting for the receiver's "2", 'R' once it came
        int idle = 0;                              // seconds since the last key press
        QTcpSocket socket;                         // tcpout(i)
        QTimer idleTimer;                          // tmrforget(i)
        QByteArray received;
    };

    Outbox(OutboxPage &page, PeerHost &host, Prompter &prompter, QObject *parent = nullptr);

    void setPeerPort(quint16 port) { m_peerPort = port; }
    void setBindAddress(const QHostAddress &address) { m_bind = address; }
    // Brings the "Outgoing Messages" page to the front.
    void setShowPage(std::function<void()> showPage) { m_showPage = std::move(showPage); }
    // Where the focus goes once a message is sent or a slot cancelled: the shown online view.
    void setFocusAfterSending(std::function<void()> focus) { m_focusAfter = std::move(focus); }

    void openSendSlot(const Recipient &recipient);
    void send(int slot);
    void cancel(int slot);
    // One second of a slot's idle timer.
    void idleTick(int slot);
    // A key press in the slot's message box, or a click on its Extras button.
    void resetIdle(int slot) { m_slots[slot].idle = 0; }
    // The extras choice: "Extras", "Clap", "Ah?", "Cool", "Doh", "Happy", "Kiss" or "URL".
    void setExtras(int slot, const QString &choice);
    // Attaches a URL: the context line shows it and it goes with the message.
    void attachUrl(int slot, const QString &url);

    const Slot &slotState(int slot) const { return m_slots[slot]; }
    int pointer() const { return m_pointer; }
    bool isFree(int slot) const { return m_slots[slot].recipient == QLatin1String("0"); }

private:
    enum class Colour { Green, White, Yellow, Red };

    void setStatus(int slot, const QString &text, Colour colour);
    void setTextColour(int slot, Colour colour);
    void bringForward(int slot);
    void onArrival(int slot);
    void outcome(int slot, char reply, const QString &rest);
    void breakOff(int slot, const QString &status);
    void closeConnection(int slot);
    void makeFree(int slot);
    bool eventFilter(QObject *watched, QEvent *event) override;

    OutboxPage &m_page;
    PeerHost &m_host;
    Prompter &m_prompter;
    std::array<Slot, 3> m_slots;
    int m_pointer = 2;
    quint16 m_peerPort = 515;
    QHostAddress m_bind;
    std::function<void()> m_showPage;
    std::function<void()> m_focusAfter;
};
