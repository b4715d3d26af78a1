/*
 * Shows the notification-area icon through QSystemTrayIcon. create() makes the icon once and
 * reuses it on later calls. setPicture() only stores a picture, and refresh() is what puts it on
 * screen. remove() hides and deletes the icon, and the destructor calls remove().
 */
#include "trayicon.h"

#include <QCursor>
#include <QSystemTrayIcon>

QtTrayIcon::QtTrayIcon(QObject *parent)
    : TrayIcon(parent)
{
}

QtTrayIcon::~QtTrayIcon()
{
    remove();
}

bool QtTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::create(const QIcon &picture, const QString &toolTip)
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        // A double click becomes doubleClicked(), and a context activation becomes rightClicked()
        // with the cursor position at that moment; other activation reasons are ignored.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                emit doubleClicked();
            else if (reason == QSystemTrayIcon::Context)
                emit rightClicked(QCursor::pos());
        });
    }
    m_picture = picture;
    m_icon->setIcon(picture);
    m_icon->setToolTip(toolTip);
    m_icon->show();
}

void QtTrayIcon::refresh()
{
    if (m_icon)
        m_icon->setIcon(m_picture);
}

void QtTrayIcon::remove()
{
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}
