#pragma once

#include <QObject>

// The directory session's state: "off", "connecting" or "on", entered only
// through the state procedure, and the reconnect flag that tells a user's own
// failed attempt from a loss to retry.
class Session : public QObject
{
    Q_OBJECT

public:
    enum class State { Off = 1, Connecting = 2, On = 3 };

    using QObject::QObject;

    State state() const { return m_state; }
    bool reconnect() const { return m_reconnect; }
    void setReconnect(bool reconnect) { m_reconnect = reconnect; }

    // The state procedure.
    void enter(State state);

signals:
    void stateEntered(Session::State state);

private:
    State m_state = State::Off;
    bool m_reconnect = false;
};
