#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class TrayIcon;

// The attention flasher: while it runs, the tray icon alternates every half
// second between the picture of the own status and the attention picture.
// Whether it runs is also the client's sign that received messages wait.
class Flasher : public QObject
{
    Q_OBJECT

public:
    Flasher(TrayIcon &tray, std::function<int()> ownStatus, QObject *parent = nullptr);

    void start();
    // Leaves the picture of the own status in the tray.
    void stop();
    // Leaves the program's own icon in the tray, as while logged off.
    void stopAtLogoff();
    bool isRunning() const { return m_timer.isActive(); }
    // The phase, "1" (the status picture next) or "0" (the attention picture next).
    QString phase() const { return m_phase; }
    // One tick of the timer.
    void tick();

private:
    TrayIcon &m_tray;
    std::function<int()> m_ownStatus;
    QTimer m_timer;  // flasher
    QString m_phase = QStringLiteral("1");
};
