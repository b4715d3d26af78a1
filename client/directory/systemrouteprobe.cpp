/*
 * Judges reachability without sending anything: IPv4 literals go through the kernel's route
 * lookup, and anything else goes to a check for an up, running, non-loopback interface with an
 * address.
 */
#include "routeprobe.h"

#include <QHostAddress>
#include <QNetworkInterface>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

bool anyInterfaceUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
            && !(flags & QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool SystemRouteProbe::hasRoute(const QString &host)
{
    const QHostAddress address(host);
    // A host name or empty text is not resolved here; only the interface check applies.
    if (address.isNull())
        return anyInterfaceUp();
    if (address.isLoopback())
        return true;
#ifdef Q_OS_UNIX
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (!isV4)
        return anyInterfaceUp();
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return true;  // cannot tell: let the connection attempt decide
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = htonl(v4);
    // Connecting a UDP socket only chooses a route and sends no packet; it fails at once when
    // there is none.
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    // Saved before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    // Only the two unreachable errors mean no route; any other failure is left for the real
    // connection attempt to judge.
    return rc == 0 || (error != ENETUNREACH && error != EHOSTUNREACH);
#else
    return anyInterfaceUp();
#endif
}
