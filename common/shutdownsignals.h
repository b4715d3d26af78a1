#pragma once

#include <QObject>

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so the client
// can save and end as on a normal close.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

signals:
    void received();
};
