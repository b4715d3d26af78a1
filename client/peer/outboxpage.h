#pragma once

#include <QTabWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The controls of one send slot; slot i sits on tab 2 - i of the page.
struct SendSlotControls {
    QGroupBox *frame = nullptr;        // Frame26(i): "Send Message to " + Nickname
    QLabel *name = nullptr;            // Label78(i)
    QLabel *lastName = nullptr;        // Label76(i)
    QLabel *contextLine = nullptr;     // Label74(i): the last message received, or the URL
    QLabel *contextLabel = nullptr;    // Label75(i): "Last:" or "URL:"
    QLabel *statusLine = nullptr;      // Label80(i)
    QPlainTextEdit *text = nullptr;    // Text40(i)
    QPushButton *extras = nullptr;     // Command39(i)
    QPushButton *info = nullptr;       // Command40(i)
    QPushButton *cancel = nullptr;     // Command41(i)
    QPushButton *send = nullptr;       // Command42(i)
};

// The "Outgoing Messages" page SSTab6 with its three send slots.
class OutboxPage : public QTabWidget
{
    Q_OBJECT

public:
    explicit OutboxPage(QWidget *parent = nullptr);
    const SendSlotControls &slotControls(int slot) const { return m_slots[slot]; }

private:
    QWidget *buildSlot(int slot);
    SendSlotControls m_slots[3];
};
