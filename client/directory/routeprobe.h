#pragma once

#include <QString>

// Tells at once, before any connection is tried, whether this machine has a
// route towards a host; nothing is sent.
class RouteProbe
{
public:
    virtual ~RouteProbe() = default;
    virtual bool hasRoute(const QString &host) = 0;
};

// Asks the system: a UDP socket "connected" to a literal address, which sends
// nothing; for a host name, whether any network interface is up.
class SystemRouteProbe : public RouteProbe
{
public:
    bool hasRoute(const QString &host) override;
};
