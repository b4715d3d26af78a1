/*
 * Shows queued MessageQueue rows in the three receive slots of an InboxPage. Each shown message
 * takes the next slot in rotation, and the OnlineList icons and the flasher are kept in step with
 * what is still queued. The constructor wires each slot's buttons to reply, gotoUrl or signals
 * that carry the slot's Sender, and filters double-clicks on the context line. m_senders remembers
 * who filled each slot, so later button presses act on that sender after the queue row is gone.
 * The showPage and stopFlasher callbacks are optional and are skipped when unset.
 */
#include "inbox.h"

#include "documentopener.h"
#include "intake.h"
#include "messagequeue.h"
#include "onlinelist.h"
#include "outbox.h"
#include "peerhost.h"
#include "prompter.h"
#include "systemmenupage.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Keeps tab titles to at most 10 characters. A nick of up to 9 characters stays whole, while
// "abcdefghij" becomes "abcdefg...".
QString shortened(const QString &nick)
{
    return nick.size() <= 9 ? nick : nick.left(7) + QStringLiteral("...");
}

} // namespace

Inbox::Inbox(InboxPage &page, OnlineList &online, MessageQueue &messages, Intake &intake,
             Outbox &outbox, PeerHost &host, Prompter &prompter, DocumentOpener &opener, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_online(online)
    , m_messages(messages)
    , m_intake(intake)
    , m_outbox(outbox)
    , m_host(host)
    , m_prompter(prompter)
    , m_opener(opener)
{
    // Each lambda captures the slot index by value. The "slot" property lets eventFilter map a
    // context line back to its slot.
    for (int i = 0; i < 3; ++i) {
        const ReceiveSlotControls &c = m_page.slotControls(i);
        connect(c.reply, &QPushButton::clicked, this, [this, i] { reply(i); });
        connect(c.gotoUrl, &QPushButton::clicked, this, [this, i] { gotoUrl(i); });
        connect(c.info, &QPushButton::clicked, this, [this, i] { emit infoRequested(m_senders[i]); });
        connect(c.addPersonal, &QPushButton::clicked, this, [this, i] { emit addToListRequested(0, m_senders[i]); });
        connect(c.addBlock, &QPushButton::clicked, this, [this, i] { emit addToListRequested(1, m_senders[i]); });
        c.contextLine->setProperty("slot", i);
        c.contextLine->installEventFilter(this);
    }
}

// A double-click on a context line is always consumed, but a conversation is requested only when
// the slot has a sender.
bool Inbox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const Sender &s = m_senders[watched->property("slot").toInt()];
        if (!s.idCode.isEmpty())
            emit conversationRequested(s.idCode, s.nick);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Inbox::showMessage(const QString &idCode, int mode)
{
    // Withdrawing goes to Intake, which removes the sender's newest queued row and fixes the icon.
    if (mode == -1) {
        m_intake.withdraw(idCode);
        return;
    }
    if (mode != 0)
        return;
    // m_pointer starts at 2, so slots fill in the order 0, 1, 2, 0 and so on. The pointer advances
    // even when no queued row is found.
    const int i = (m_pointer + 1) % 3;
    m_pointer = i;

    // The first match from the front is the sender's oldest queued row.
    qsizetype at = 0;
    while (at < m_messages.size() && m_messages.at(at).idCode != idCode)
        ++at;
    if (at < m_messages.size()) {
        const MessageQueue::Row row = m_messages.at(at);
        const ReceiveSlotControls &c = m_page.slotControls(i);
        Sender &s = m_senders[i];
        const OnlineRow *online = m_online.model(OnlineList::OnlineView).find(idCode);
        // Online columns 0 to 3 fill name, last, e-mail and comment. When the sender is not
        // online, only the ID-CODE is known and the nick stays empty.
        s = online ? Sender{online->key, online->text, online->columns[0], online->columns[1], online->columns[2],
                            online->columns[3]}
                   : Sender{idCode, {}, {}, {}, {}, {}};
        // A non-empty reply field marks a URL message. The context line then shows the URL with
        // Goto URL; otherwise it shows the contact's stored "Last" value.
        const bool hasUrl = !row.reply.isEmpty();
        c.frame->setTitle(QStringLiteral("Message Recieved from ") + s.nick + (hasUrl ? QStringLiteral(" (URL)") : QString()));
        c.name->setText(s.name);
        c.lastName->setText(s.last);
        if (hasUrl) {
            c.contextLine->setText(row.reply);
            c.contextLabel->setText(QStringLiteral("URL:"));
            c.gotoUrl->show();
            c.contextLine->setFixedWidth(2895 / 15);
        } else {
            c.contextLine->setText(m_host.readContact(idCode, QStringLiteral("Last")));
            c.contextLabel->setText(QStringLiteral("Last:"));
            c.gotoUrl->hide();
            c.contextLine->setFixedWidth(4050 / 15);
        }
        for (QPushButton *b : {c.info, c.addPersonal, c.addBlock, c.reply})
            b->setEnabled(true);
        if (m_showPage)
            m_showPage();
        // Slot i lives on tab 2 - i, as InboxPage builds it.
        m_page.setCurrentIndex(2 - i);
        m_page.setTabText(2 - i, shortened(s.nick));
        c.text->setPlainText(toBoxLines(row.message));
        c.reply->setFocus();
        // A URL message always plays 7. Otherwise the row's sound text is used as a number, and
        // text that is not a number gives 0.
        emit soundRequested(hasUrl ? 7 : row.sound.toInt());
        // Removing the shown row lets the search below find what the sender still has queued.
        m_messages.removeAt(at);
    }

    // The icons and the flasher.
    qsizetype next = 0;
    while (next < m_messages.size() && m_messages.at(next).idCode != idCode)
        ++next;
    if (next < m_messages.size()) {
        if (m_messages.at(next).complete())
            return;
        m_online.anchorView(m_online.shownView());
        m_online.setUserIcon(idCode, OnlineList::ArrivingIcon);
        for (qsizetype r = 0; r < m_messages.size(); ++r) {
            if (m_messages.at(r).complete())
                return;
        }
        if (m_stopFlasher)
            m_stopFlasher();
        return;
    }
    // With nothing left from this sender, the saved icon is restored and its lastStatus entry is
    // taken out.
    m_online.anchorView(m_online.shownView());
    if (m_online.lastStatus().contains(idCode))
        m_online.setUserIcon(idCode, m_online.lastStatus().take(idCode));
    if (m_stopFlasher)
        m_stopFlasher();
}

// Refuses when the sender is missing from the online view or its row text starts with "(Offline)".
// The row's tag goes to the send slot with the sender's details.
void Inbox::reply(int slot)
{
    const Sender &s = m_senders[slot];
    const OnlineRow *row = m_online.model(OnlineList::OnlineView).find(s.idCode);
    if (!row || row->text.startsWith(QLatin1String("(Offline)"))) {
        m_prompter.critical(QStringLiteral("User has gone Off-Line."), QStringLiteral("Cannot Send Message"), m_page.window());
        return;
    }
    m_outbox.openSendSlot({s.idCode, s.nick, s.name, s.last, s.email, s.comment, row->tag});
}

void Inbox::gotoUrl(int slot)
{
    // The URL is a peer's text: it may name a web page, never a program to start.
    const QString text = m_page.slotControls(slot).contextLine->text().trimmed();
    QUrl url(text);
    if (url.scheme().isEmpty())
        url = QUrl(QStringLiteral("http://") + text);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        && !url.host().isEmpty();
    if (!url.isValid() || !(web || scheme == QLatin1String("mailto"))) {
        m_prompter.critical(QStringLiteral("This URL cannot be opened:\r%1").arg(text), QStringLiteral("Goto URL"),
                            m_page.window());
        return;
    }
    m_opener.open(url.toString(), DocumentOpener::Normal, QString());
}
