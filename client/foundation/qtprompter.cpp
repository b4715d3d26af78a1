/*
 * Shows a Prompter box as a modal QMessageBox: its icon and button choices are mapped onto Qt's,
 * its text is shown as plain text with Windows line breaks turned into newlines, and the button
 * pressed is mapped back to an Answer.
 */
#include "prompter.h"

#include <QMessageBox>

Prompter::Answer QtPrompter::show(const Box &box)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (box.icon) {
    case Icon::None: icon = QMessageBox::NoIcon; break;
    case Icon::Critical: icon = QMessageBox::Critical; break;
    case Icon::Question: icon = QMessageBox::Question; break;
    case Icon::Information: icon = QMessageBox::Information; break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (box.buttons) {
    case Buttons::Ok: buttons = QMessageBox::Ok; break;
    case Buttons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    }
    QString text = box.text;
    // CR LF is replaced before a lone CR, so "a\r\nb" becomes one break and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QMessageBox message(icon, box.title, text, buttons, box.owner);
    message.setTextFormat(Qt::PlainText);
    // A foreground box stays on top and is shown, raised and activated before exec, so it comes in
    // front of other windows.
    if (box.foreground) {
        message.setWindowFlag(Qt::WindowStaysOnTopHint);
        message.show();
        message.raise();
        message.activateWindow();
    }
    switch (message.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default:  // closed without a button: the box's way of saying no
        // This gives No for YesNo, Cancel for OkCancel, and Ok for a box that has only Ok.
        return box.buttons == Buttons::YesNo ? Answer::No : (box.buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok);
    }
}
