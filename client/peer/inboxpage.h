#pragma once

#include <QTabWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The controls of one receive slot; slot i sits on tab 2 - i of the page.
struct ReceiveSlotControls {
    QGroupBox *frame = nullptr;        // Frame25(i): "Message Recieved from " + Nickname
    QLabel *name = nullptr;            // Label71(i)
    QLabel *lastName = nullptr;        // Label69(i)
    QLabel *contextLine = nullptr;     // Label67(i): the URL, or the last message sent to the sender
    QLabel *contextLabel = nullptr;    // Label68(i): "URL:" or "Last:"
    QPushButton *gotoUrl = nullptr;    // CommandURL(i)
    QPlainTextEdit *text = nullptr;    // Text39(i)
    QPushButton *info = nullptr;       // Command36(i)
    QPushButton *addPersonal = nullptr;  // Command15(i)
    QPushButton *addBlock = nullptr;     // Command17(i)
    QPushButton *reply = nullptr;        // Command16(i)
};

// The "Incoming Messages" page SSTab5 with its three receive slots.
class InboxPage : public QTabWidget
{
    Q_OBJECT

public:
    explicit InboxPage(QWidget *parent = nullptr);
    const ReceiveSlotControls &slotControls(int slot) const { return m_slots[slot]; }

private:
    QWidget *buildSlot(int slot);
    ReceiveSlotControls m_slots[3];
};
