/*
 * Builds data file paths by plain string joining, without checking that anything exists.
 */
#include "programfolder.h"

#include <QCoreApplication>

QString defaultProgramFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString dataPath(const QString& programFolder, const QString& relative)
{
    // An empty folder leaves the path relative to the working directory.
    if (programFolder.isEmpty())
        return relative;
    if (programFolder.endsWith(u'/'))
        return programFolder + relative;
    return programFolder + u'/' + relative;
}
