#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>

// The icon in the notification area. A new picture shows only after refresh(),
// as the program expects of its tray control.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False where the desktop has no notification area.
    virtual bool isAvailable() const = 0;
    virtual void create(const QIcon &picture, const QString &toolTip) = 0;
    virtual void setPicture(const QIcon &picture) = 0;
    virtual void refresh() = 0;
    virtual void remove() = 0;

signals:
    void doubleClicked();
    void rightClicked(const QPoint &globalPos);
};

class QSystemTrayIcon;

class QtTrayIcon : public TrayIcon
{
    Q_OBJECT

public:
    explicit QtTrayIcon(QObject *parent = nullptr);
    ~QtTrayIcon() override;

    bool isAvailable() const override;
    void create(const QIcon &picture, const QString &toolTip) override;
    void setPicture(const QIcon &picture) override { m_picture = picture; }
    void refresh() override;
    void remove() override;

private:
    QSystemTrayIcon *m_icon = nullptr;
    QIcon m_picture;
};
