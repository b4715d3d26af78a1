/*
 * Counts down to the next reconnect try in a window-modal box, which closes itself with accept
 * when the count reaches zero.
 */
#include "reconnectdialog.h"

#include <QLabel>
#include <QVBoxLayout>

ReconnectDialog::ReconnectDialog(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmreconnect"));
    setWindowModality(Qt::WindowModal);
    if (owner) {
        setPalette(owner->palette());
        setWindowIcon(owner->windowIcon());
    }
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    setFixedSize(300, 80);
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ReconnectDialog::tick);
    // Closing the box by any means stops the countdown.
    connect(this, &QDialog::finished, &m_timer, &QTimer::stop);
}

void ReconnectDialog::start(int tries)
{
    setWindowTitle(QStringLiteral("Kestrelchatline 98 -- Try # %1/15").arg(tries));
    // Tries 1 to 5 wait 5 seconds, tries 6 to 10 wait 10, and later tries wait 15: try 7 shows 10.
    m_seconds = tries <= 5 ? 5 : tries <= 10 ? 10 : 15;
    showSeconds();
    m_timer.start();
    open();
    raise();
    activateWindow();
}

QString ReconnectDialog::text() const
{
    return m_label->text();
}

void ReconnectDialog::showSeconds()
{
    m_label->setText(QStringLiteral("Server went down...  Reconnecting in %1 seconds.").arg(m_seconds));
}

void ReconnectDialog::tick()
{
    // Ticks that arrive after zero change nothing, so accept runs only once.
    if (m_seconds <= 0)
        return;
    --m_seconds;
    showSeconds();
    if (m_seconds == 0)
        accept();
}
