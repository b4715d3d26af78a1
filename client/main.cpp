#include "client.h"
#include "shutdownsignals.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelchatline"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Pictures, sounds and the banner are opened by name from the program's folder.
    QDir::setCurrent(QApplication::applicationDirPath());

    Client client(QApplication::applicationFilePath(), Platform{});
    QObject::connect(&client, &Client::finished, &app, &QApplication::exit);

    ShutdownSignals signals_;
    QObject::connect(&signals_, &ShutdownSignals::received, &client, &Client::shutdown);
    // The desktop session is ending: save as on a normal close.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &client, [&client](QSessionManager &) { client.shutdown(); });

    if (!client.start())
        return 1;
    if (client.ended())
        return 0;
    return app.exec();
}
