#pragma once

#include <QByteArrayView>
#include <QHostAddress>

// The few calls the directory server makes on a connected socket descriptor.
namespace rawsocket {

enum : qsizetype { WouldBlock = -1, Failed = -2 };

void prepare(qintptr fd);  // non-blocking, no Nagle delay
QHostAddress peerAddress(qintptr fd);
// Bytes sent, or WouldBlock / Failed.
qsizetype send(qintptr fd, QByteArrayView bytes);
// Bytes received (0: the peer closed), or WouldBlock / Failed.
qsizetype receive(qintptr fd, char *buffer, qsizetype size);
void close(qintptr fd);

} // namespace rawsocket
