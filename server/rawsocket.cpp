/*
 * Thin wrappers over the platform socket calls for one connected descriptor, each with a Windows
 * and a POSIX branch. send and receive fold the platform errors into two results: WouldBlock when
 * the call should be retried after the socket next signals, and Failed for anything else. Callers
 * therefore never read errno or WSAGetLastError themselves.
 */
#include "rawsocket.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace rawsocket {
namespace {

// EINTR counts as would-block too, so an interrupted call is retried later instead of ending the
// connection.
bool wouldBlock()
{
#ifdef Q_OS_WIN
    return WSAGetLastError() == WSAEWOULDBLOCK;
#else
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
#endif
}

} // namespace

// Return values of fcntl, ioctlsocket and setsockopt are not checked. On POSIX the current flags
// are read first, so adding O_NONBLOCK keeps them.
void prepare(qintptr fd)
{
#ifdef Q_OS_WIN
    u_long on = 1;
    ioctlsocket(SOCKET(fd), FIONBIO, &on);
    const char one = 1;
    setsockopt(SOCKET(fd), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#else
    ::fcntl(int(fd), F_SETFL, ::fcntl(int(fd), F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#endif
}

QHostAddress peerAddress(qintptr fd)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    // decltype of socket() yields the platform's descriptor type, SOCKET or int, so one line
    // serves both branches. A failed getpeername yields a null address.
    if (::getpeername(decltype(::socket(0, 0, 0))(fd), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

qsizetype send(qintptr fd, QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    const int n = ::send(SOCKET(fd), bytes.data(), int(bytes.size()), 0);
#else
    // MSG_NOSIGNAL stops a write to a closed peer from raising SIGPIPE. The call fails instead,
    // and that failure is reported as Failed.
    const ssize_t n = ::send(int(fd), bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
#endif
    if (n >= 0)
        return n;
    return wouldBlock() ? WouldBlock : Failed;
}

qsizetype receive(qintptr fd, char *buffer, qsizetype size)
{
#ifdef Q_OS_WIN
    const int n = ::recv(SOCKET(fd), buffer, int(size), 0);
#else
    const ssize_t n = ::recv(int(fd), buffer, size_t(size), 0);
#endif
    // Zero passes through as it is: it means the peer closed, which is distinct from both negative
    // codes.
    if (n >= 0)
        return n;
    return wouldBlock() ? WouldBlock : Failed;
}

void close(qintptr fd)
{
#ifdef Q_OS_WIN
    ::closesocket(SOCKET(fd));
#else
    ::close(int(fd));
#endif
}

} // namespace rawsocket
