#pragma once

#include <QHostAddress>
#include <QString>

// An address as the protocols carry it: dotted IPv4, also for an IPv4 address
// that a dual-stack socket reports in its IPv6 form.
inline QString dottedAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return (isV4 ? QHostAddress(v4) : address).toString();
}
