#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// frmreconnect: counts down before the next attempt to reach the server.
class ReconnectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReconnectDialog(QWidget *owner);

    // Prepares the countdown for connection loss number `tries` (1 to 15) and
    // shows the dialog window-modal; finished() follows when it closes.
    void start(int tries);
    int seconds() const { return m_seconds; }
    QString text() const;

    // One second of the countdown (Timer1).
    void tick();

private:
    void showSeconds();

    QLabel *m_label = nullptr;
    QTimer m_timer;
    int m_seconds = 0;
};
