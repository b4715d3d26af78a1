/*
 * Drives the tray icon from a half-second timer. Phase "1" shows the own status picture and then
 * sets "0"; phase "0" shows attention picture 4 and sets "1". stop leaves the status picture in
 * the tray, stopAtLogoff the program icon.
 */
#include "flasher.h"

#include "images.h"
#include "trayicon.h"

Flasher::Flasher(TrayIcon &tray, std::function<int()> ownStatus, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_ownStatus(std::move(ownStatus))
{
    m_timer.setObjectName(QStringLiteral("flasher"));
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &Flasher::tick);
}

void Flasher::start()
{
    if (!m_timer.isActive())
        m_timer.start();  // the phase goes on where it stopped
}

void Flasher::stop()
{
    m_timer.stop();
    // The status is read now, so the tray shows the status current at the moment of stopping.
    m_tray.setPicture(images::flasherImage(m_ownStatus()));
    m_tray.refresh();
}

void Flasher::stopAtLogoff()
{
    m_timer.stop();
    m_tray.setPicture(images::programIcon());
    m_tray.refresh();
}

void Flasher::tick()
{
    // Any phase other than "1" or "0" leaves the picture alone and skips the refresh.
    if (m_phase == QLatin1String("1")) {
        m_tray.setPicture(images::flasherImage(m_ownStatus()));
        m_phase = QStringLiteral("0");
    } else if (m_phase == QLatin1String("0")) {
        m_tray.setPicture(images::flasherImage(4));
        m_phase = QStringLiteral("1");
    } else {
        return;
    }
    m_tray.refresh();
}
