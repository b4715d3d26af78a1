#include "documentopener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// "mailto:x", "http://..." carry a scheme; "C:\dir\file" and "/dir/file" do not.
bool hasScheme(const QString &target)
{
    const qsizetype colon = target.indexOf(u':');
    if (colon < 2)
        return false;  // a drive letter, or no colon at all
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar ch = target[i];
        if (!(ch.isLetterOrNumber() || ch == u'+' || ch == u'-' || ch == u'.'))
            return false;
    }
    return true;
}

} // namespace

void QtDocumentOpener::open(const QString &target, int /*showCode*/, const QString &workingFolder)
{
    if (hasScheme(target)) {
        QDesktopServices::openUrl(QUrl(target));
        return;
    }
    const QFileInfo info(QDir::fromNativeSeparators(target));
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(info.absoluteFilePath(), {}, workingFolder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
