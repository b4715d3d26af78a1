/*
 * Derives the configuration folder's path once, from the cleaned program folder, and joins file
 * names onto it; exists() asks the disk on every call.
 */
#include "configfolder.h"

#include <QDir>
#include <QFileInfo>

ConfigFolder::ConfigFolder(const QString &programFolder)
    : m_programFolder(QDir::cleanPath(programFolder))
    , m_path(m_programFolder + u'/' + QLatin1String(kFolderName))
{
}

bool ConfigFolder::exists() const
{
    return QFileInfo(m_path).isDir();
}

QString ConfigFolder::file(const QString &name) const
{
    return m_path + u'/' + name;
}
