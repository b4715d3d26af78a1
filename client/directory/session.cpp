/*
 * Records the new state, re-arms the reconnect flag except while connecting, then signals it.
 */
#include "session.h"

void Session::enter(State state)
{
    m_state = state;
    if (state != State::Connecting)
        m_reconnect = true;
    emit stateEntered(state);
}
