/*
 * Picks the directory that holds the station and its conf.ini, in a fixed order of preference, and
 * resolves conf.ini paths against that directory. Only the fallback to the user's configuration
 * directory sets a default log directory and the userConfig flag.
 */
#include "station/stationdir.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

StationLocation LocateStation(const QString &optionDir, const QString &programDir, const QString &userConfigDir)
{
    StationLocation location;
    // A directory given on the command line wins even without a conf.ini in it; absolutePath
    // resolves a relative one against the current directory.
    if (!optionDir.isEmpty()) {
        location.dir = QDir(optionDir).absolutePath();
        location.searched = {location.dir};
        return location;
    }
    location.searched = {programDir};
    if (QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("conf.ini")))) {
        location.dir = programDir;
        return location;
    }
    // This fallback is taken whether or not the user's directory holds a conf.ini.
    location.dir = userConfigDir;
    location.searched.append(userConfigDir);
    location.defaultLogDir = QDir(userConfigDir).filePath(QStringLiteral("logs"));
    location.userConfig = true;
    return location;
}

QString UserStationDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString StationFilePath(const QString &stationDir, const QString &path)
{
    // QDir::filePath leaves an absolute path unchanged.
    return path.isEmpty() ? path : QDir(stationDir).filePath(path);
}
