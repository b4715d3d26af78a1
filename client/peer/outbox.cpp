/*
 * Runs the three outgoing message slots shown on the OutboxPage, each with its own socket, idle
 * timer and controls. Opening a slot connects at once and writes "1". The receiver's "1" is
 * answered with "Y" and the own ID code, and its "2" marks the slot ready ('R'). The text goes out
 * on that "2" or on Send, whichever comes later. A reply starting A to D shows the outcome and
 * frees the slot. Socket errors, Cancel and 60 idle seconds break a slot off. A slot is free while
 * its recipient is "0", and handlers that meet a free slot do nothing.
 */
#include "outbox.h"

#include "codepage.h"
#include "peerhost.h"
#include "peerprotocol.h"
#include "prompter.h"
#include "systemmenupage.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Numbered as the Colour enum: 1 White, 2 Yellow, 3 Red; 0 (Green) and any other number give pure
// green.
QColor colour(int which)
{
    switch (which) {
    case 1: return Qt::white;
    case 2: return Qt::yellow;
    case 3: return Qt::red;
    default: return QColor(0, 255, 0);
    }
}

// Tab captions: nicks of up to 9 characters stay whole; a 12-character nick becomes its first 7
// characters plus "...".
QString shortened(const QString &nick)
{
    return nick.size() < 10 ? nick : nick.left(7) + QStringLiteral("...");
}

// The Extras caption picks the sound digit by exact match: "Clap" gives '1', "Kiss" gives '6'.
char soundCode(const QString &extras)
{
    static const char *const choices[] = {"Clap", "Ah?", "Cool", "Doh", "Happy", "Kiss"};
    for (int i = 0; i < 6; ++i) {
        if (extras == QLatin1String(choices[i]))
            return char('1' + i);
    }
    return '0';  // "Extras" and "URL"
}

} // namespace

Outbox::Outbox(OutboxPage &page, PeerHost &host, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_host(host)
    , m_prompter(prompter)
{
    for (int i = 0; i < 3; ++i) {
        Slot &s = m_slots[i];
        const SendSlotControls &c = m_page.slotControls(i);
        s.socket.setObjectName(QStringLiteral("tcpout(%1)").arg(i));
        // Peers are reached directly at the address the server saw; asking the
        // system for a proxy would also cost a lookup at every connection.
        s.socket.setProxy(QNetworkProxy::NoProxy);
        s.idleTimer.setObjectName(QStringLiteral("tmrforget(%1)").arg(i));
        s.idleTimer.setInterval(1000);
        connect(&s.idleTimer, &QTimer::timeout, this, [this, i] { idleTick(i); });
        // Low delay lets the one-byte "1" leave at once rather than wait to be coalesced; it opens
        // the dialogue with the receiver.
        connect(&s.socket, &QTcpSocket::connected, this, [this, i] {
            m_slots[i].socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_slots[i].socket.write("1");
        });
        connect(&s.socket, &QTcpSocket::readyRead, this, [this, i] { onArrival(i); });
        // A lost connection and a socket error both break the slot off; breakOff ignores a slot
        // already freed, and the socket's own closes are silenced in closeConnection.
        connect(&s.socket, &QTcpSocket::disconnected, this, [this, i] { breakOff(i, QStringLiteral("Connection Error")); });
        connect(&s.socket, &QTcpSocket::errorOccurred, this, [this, i] { breakOff(i, QStringLiteral("Connection Error")); });
        connect(c.send, &QPushButton::clicked, this, [this, i] { send(i); });
        connect(c.cancel, &QPushButton::clicked, this, [this, i] { cancel(i); });
        connect(c.extras, &QPushButton::clicked, this, [this, i] { resetIdle(i); });
        // The lambda holds a copy of the slot's control pointers. Its cut keeps the box at
        // kMaxText characters whether typed or pasted.
        connect(c.text, &QPlainTextEdit::textChanged, this, [c] {
            // At most 325 characters, as the counted field allows.
            if (c.text->toPlainText().size() > kMaxText) {
                QTextCursor cursor = c.text->textCursor();
                // The blocker keeps setPlainText from re-entering this handler; the caret then
                // goes to the end of the cut text.
                const QSignalBlocker quiet(c.text);
                c.text->setPlainText(c.text->toPlainText().left(kMaxText));
                cursor.movePosition(QTextCursor::End);
                c.text->setTextCursor(cursor);
            }
        });
        c.text->installEventFilter(this);
        // The event filter reads this property to know which slot a key press belongs to.
        c.text->setProperty("slot", i);
        setTextColour(i, Colour::Green);
        setStatus(i, QStringLiteral("No recipient specified"), Colour::Green);
    }
}

// Every key press resets the slot's idle count. Control with Return, Enter or J, and Escape, are
// consumed even while their button is disabled, so they never reach the text box.
bool Outbox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int i = watched->property("slot").toInt();
    auto *key = static_cast<QKeyEvent *>(event);
    resetIdle(i);
    const bool control = key->modifiers() & Qt::ControlModifier;
    // Control+Enter gives the line-feed character, as does Control+J.
    if (control && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_J)) {
        if (m_page.slotControls(i).send->isEnabled())
            send(i);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        if (m_page.slotControls(i).cancel->isEnabled())
            cancel(i);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Outbox::setStatus(int slot, const QString &text, Colour c)
{
    QLabel *line = m_page.slotControls(slot).statusLine;
    line->setText(text);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colour(int(c)));
    palette.setColor(QPalette::Window, Qt::black);
    line->setPalette(palette);
    line->setProperty("colour", int(c));
}

void Outbox::setTextColour(int slot, Colour c)
{
    QPlainTextEdit *text = m_page.slotControls(slot).text;
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, colour(int(c)));
    palette.setColor(QPalette::Base, Qt::black);
    text->setPalette(palette);
    text->setProperty("colour", int(c));
}

void Outbox::bringForward(int slot)
{
    // Slot i sits on tab 2 - i: slot 0 on the last tab, slot 2 on the first.
    m_page.setCurrentIndex(2 - slot);
    if (m_showPage)
        m_showPage();
}

void Outbox::openSendSlot(const Recipient &r)
{
    // A recipient already in a slot is only brought forward; no second connection is opened.
    for (int i = 0; i < 3; ++i) {
        if (m_slots[i].recipient == r.idCode) {
            bringForward(i);
            m_page.slotControls(i).text->setFocus();
            return;
        }
    }
    int slot = -1;
    // The search starts after m_pointer, and the pointer then moves on by one whichever slot was
    // taken. With the pointer at 2 the order is 0, 1, 2, and the pointer becomes 0.
    for (int step : {1, 2, 0}) {
        const int candidate = (m_pointer + step) % 3;
        if (isFree(candidate)) {
            slot = candidate;
            break;
        }
    }
    if (slot < 0) {
        m_prompter.critical(QStringLiteral("Sorry , your Outbox is full.\rCancel or Send a Message to free a space."),
                            QStringLiteral("OutBox Full"), m_page.window());
        return;
    }
    m_pointer = (m_pointer + 1) % 3;

    Slot &s = m_slots[slot];
    const SendSlotControls &c = m_page.slotControls(slot);
    s.profile = r;
    s.infoIdCode = r.idCode;
    s.recipient = r.idCode;
    bringForward(slot);
    // The context line starts as the last message received from this peer, read from the contact
    // file.
    c.contextLine->setText(m_host.readContact(r.idCode, QStringLiteral("Lastin")));
    c.contextLabel->setText(QStringLiteral("Last:"));
    c.name->setText(r.name);
    c.lastName->setText(r.last);
    c.frame->setTitle(QStringLiteral("Send Message to ") + r.nick);
    m_page.setTabText(2 - slot, shortened(r.nick));
    setStatus(slot, QStringLiteral("Connecting..."), Colour::Green);

    // Aborting the previous connection with signals blocked keeps its close from breaking off the
    // new slot; stale received bytes are dropped too.
    closeConnection(slot);
    s.received.clear();
    // A null bind address leaves the choice of local address to the system; port 0 takes any free
    // port.
    if (!m_bind.isNull())
        s.socket.bind(m_bind, 0);
    s.socket.connectToHost(r.address, m_peerPort);

    c.extras->setText(QStringLiteral("Extras"));
    for (QPushButton *b : {c.extras, c.info, c.cancel, c.send})
        b->setEnabled(true);
    s.mark = 'Q';
    c.text->clear();
    setTextColour(slot, Colour::Green);
    c.text->setEnabled(true);
    c.text->setReadOnly(false);
    s.idle = 0;
    s.idleTimer.start();
    c.text->setFocus();
}

void Outbox::onArrival(int slot)
{
    Slot &s = m_slots[slot];
    // All bytes are collected, even for a free slot, and the whole buffer is taken as one arrival.
    // Its first byte picks the step; for 'A' to 'D' the rest is the away or DND text. Arrivals
    // with any other first byte are dropped.
    s.received += s.socket.readAll();
    if (isFree(slot) || s.received.isEmpty())
        return;
    const QByteArray arrival = std::exchange(s.received, {});
    switch (arrival[0]) {
    case '1':
        s.socket.write("Y" + codepage::encode(m_host.ownIdCode()));
        break;
    case '2':
        s.mark = 'R';
        // An enabled Send means the user has not sent yet, so only a prompt is shown. A disabled
        // one means Send was pressed before this "2", so the message goes now.
        if (m_page.slotControls(slot).send->isEnabled())
            setStatus(slot, QStringLiteral("Press (Control+Enter) to Send"), Colour::Green);
        else
            send(slot);
        break;
    case 'A': case 'B': case 'C': case 'D':
        outcome(slot, arrival[0], codepage::decode(arrival.constData() + 1, arrival.size() - 1));
        break;
    default:
        break;
    }
}

void Outbox::send(int slot)
{
    Slot &s = m_slots[slot];
    const SendSlotControls &c = m_page.slotControls(slot);
    const QString text = fromBoxLines(c.text->toPlainText());
    // Empty text or a free slot sends nothing and leaves the controls as they are.
    if (text.isEmpty() || isFree(slot))
        return;
    if (m_focusAfter)
        m_focusAfter();
    // The controls are locked before the mark is checked. A Send before the receiver's "2"
    // therefore leaves the slot waiting with its idle timer off, and onArrival finishes it.
    s.idleTimer.stop();
    c.send->setEnabled(false);
    c.extras->setEnabled(false);
    c.text->setReadOnly(true);
    if (s.mark != 'R')
        return;  // goes out when the receiver's "2" comes
    setStatus(slot, QStringLiteral("Sending Message..."), Colour::Green);
    // The URL travels only while the context label reads "URL:", as attachUrl sets it; the "URL"
    // caption then gives sound digit '0'.
    const bool url = c.contextLabel->text() == QLatin1String("URL:");
    s.socket.write(peer::buildMessage(codepage::encode(m_host.ownIdCode()), soundCode(c.extras->text()),
                                      codepage::encode(text), url ? codepage::encode(c.contextLine->text()) : QByteArray()));
}

void Outbox::outcome(int slot, char reply, const QString &rest)
{
    Slot &s = m_slots[slot];
    const SendSlotControls &c = m_page.slotControls(slot);
    const QString sent = fromBoxLines(c.text->toPlainText());
    // Every outcome, a denial included, logs the text and stores it as the recipient's "Last".
    m_host.logConversation(m_host.ownIdCode(), s.recipient, sent);
    m_host.writeContact(s.recipient, QStringLiteral("Last"), sent);
    const QString &nick = s.profile.nick;
    switch (reply) {
    case 'A':
        setStatus(slot, QStringLiteral("Sent OK"), Colour::Green);
        setTextColour(slot, Colour::White);
        break;
    case 'B':
        setStatus(slot, QStringLiteral("Sent OK: Away"), Colour::Yellow);
        c.text->setPlainText(toBoxLines(nick + QStringLiteral("'s Away Message: ") + rest));
        setTextColour(slot, Colour::White);
        break;
    case 'C':
        setStatus(slot, QStringLiteral("Sent OK: DND"), Colour::Red);
        c.text->setPlainText(toBoxLines(nick + QStringLiteral("'s DND Message: ") + rest));
        setTextColour(slot, Colour::White);
        break;
    // Only 'D' reaches here, as onArrival passes nothing but 'A' to 'D'.
    default:
        setStatus(slot, QStringLiteral("Denied"), Colour::Red);
        c.text->setPlainText(QStringLiteral("You are not on ") + nick
                             + QStringLiteral("'s Personal List.  He is currently in Personal List mode so your message "
                                              "was denied. You can send him an Addition Request to ask him to put you on "
                                              "his list."));
        setTextColour(slot, Colour::Red);
        break;
    }
    // The reply text stays visible; makeFree closes the socket silently, so its disconnect does
    // not overwrite this status.
    makeFree(slot);
    c.cancel->setEnabled(false);
}

void Outbox::cancel(int slot)
{
    if (m_focusAfter)
        m_focusAfter();
    breakOff(slot, QStringLiteral("Message Cancelled"));
}

void Outbox::breakOff(int slot, const QString &status)
{
    if (isFree(slot))
        return;  // our own close after an outcome, or a slot already given up
    const SendSlotControls &c = m_page.slotControls(slot);
    c.text->setReadOnly(true);
    setTextColour(slot, Colour::Red);
    // Info stays enabled, so the recipient's profile can still be viewed after a break-off.
    for (QPushButton *b : {c.cancel, c.send, c.extras})
        b->setEnabled(false);
    makeFree(slot);
    m_slots[slot].idleTimer.stop();
    setStatus(slot, status, Colour::Red);
}

void Outbox::makeFree(int slot)
{
    // infoIdCode is left as it was, so Info still finds the last recipient.
    m_slots[slot].recipient = QStringLiteral("0");
    closeConnection(slot);
}

void Outbox::closeConnection(int slot)
{
    QTcpSocket &socket = m_slots[slot].socket;
    const QSignalBlocker quiet(&socket);  // closing it ourselves is no connection error
    // abort drops the connection and any unsent bytes at once.
    socket.abort();
}

void Outbox::idleTick(int slot)
{
    Slot &s = m_slots[slot];
    // The timer ticks once a second, so 60 ticks without a key press cancel the slot. A slot that
    // has been sent has its timer stopped and never times out.
    if (++s.idle >= kIdleLimit) {
        s.idleTimer.stop();
        cancel(slot);
    }
}

void Outbox::setExtras(int slot, const QString &choice)
{
    m_page.slotControls(slot).extras->setText(choice);
}

void Outbox::attachUrl(int slot, const QString &url)
{
    const SendSlotControls &c = m_page.slotControls(slot);
    // The "URL" caption and the "URL:" label are what send checks to attach this address.
    c.extras->setText(QStringLiteral("URL"));
    c.contextLine->setText(url);
    c.contextLabel->setText(QStringLiteral("URL:"));
}
