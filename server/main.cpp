/*
 * Starts the directory server from the command line. It parses a listen address and an idle
 * timeout, sends the server's log to standard error with a timestamp on each line, and runs the Qt
 * event loop until a shutdown signal makes it exit with 0. Bad options end with status 2 before
 * anything listens, and a failed listen ends with status 1.
 */
#include "directoryserver.h"
#include "shutdownsignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>

#include <cstdio>

namespace {

// "ADDR:PORT", "[v6]:PORT" or ":PORT".
bool parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    // The last colon splits host from port, so a bracketed IPv6 host keeps its own colons:
    // "[::1]:7515" gives host "[::1]" and port text "7515".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0)
        return false;
    QString host = text.left(colon);
    // Brackets are stripped only when both are present, so "[::1]" becomes "::1", which
    // QHostAddress can parse.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    // toUInt fails on an empty or non-numeric port, and a number above 65535 would not fit in
    // quint16, so both are refused.
    if (!ok || number > 65535)
        return false;
    *port = quint16(number);
    *address = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    // An empty host means every interface. A host that QHostAddress cannot parse, such as a name,
    // leaves a null address, and the whole text is refused.
    return !address->isNull();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-directory"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The directory server of Kestrelchatline: clients log in to it and it announces\n"
        "who is online, who changes status and who leaves."));
    parser.addHelpOption();
    QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address and port to listen on (default 127.0.0.1:7515)."),
                              QStringLiteral("ADDR:PORT"), QStringLiteral("127.0.0.1:7515"));
    QCommandLineOption idle(QStringLiteral("idle-timeout"),
                            QStringLiteral("Seconds without a keep-alive after which a client is dropped (default 60)."),
                            QStringLiteral("SECONDS"), QStringLiteral("60"));
    parser.addOption(listen);
    parser.addOption(idle);
    parser.process(app);

    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(listen), &address, &port)) {
        std::fprintf(stderr, "kestrel-directory: --listen needs ADDR:PORT, not \"%s\"\n", qPrintable(parser.value(listen)));
        return 2;
    }
    bool ok = false;
    // Fractions are accepted: "0.5" becomes 500 milliseconds at setIdleTimeout below.
    const double seconds = parser.value(idle).toDouble(&ok);
    if (!ok || seconds <= 0) {
        std::fprintf(stderr, "kestrel-directory: --idle-timeout needs a number of seconds\n");
        return 2;
    }

    DirectoryServer server;
    // Seconds are converted to milliseconds and the fraction is dropped, so 1.9999 gives 1999.
    server.setIdleTimeout(int(seconds * 1000));
    // Each line is stamped with local time in ISO form and flushed at once, so lines appear
    // promptly even when stderr goes to a file.
    server.setLog([](const QString &line) {
        std::fprintf(stderr, "%s %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), qPrintable(line));
        std::fflush(stderr);
    });
    if (!server.listen(address, port)) {
        std::fprintf(stderr, "kestrel-directory: cannot listen on %s: %s\n", qPrintable(parser.value(listen)),
                     qPrintable(server.errorString()));
        return 1;
    }
    // Prints the address and port the server reports after listening, not the option text.
    std::fprintf(stderr, "kestrel-directory: listening on %s:%u\n", qPrintable(server.address().toString()), server.port());
    std::fflush(stderr);

    ShutdownSignals signals_;
    // A shutdown signal ends the event loop with status 0, so exec() returns and the server, a
    // local, is destroyed on the way out of main.
    QObject::connect(&signals_, &ShutdownSignals::received, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
