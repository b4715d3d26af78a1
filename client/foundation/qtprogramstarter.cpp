#include "programstarter.h"

#include <QProcess>

bool QtProgramStarter::start(const QString &program, const QStringList &arguments,
                             const QString &workingFolder, WindowState /*state*/)
{
    // The programs we start choose their own first window state: the client
    // starts hidden in the tray and the launcher shows no window at all.
    return QProcess::startDetached(program, arguments, workingFolder);
}
