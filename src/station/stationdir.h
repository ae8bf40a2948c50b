#pragma once

#include <QString>
#include <QStringList>

// Where the station's files live, and where its KISS logs go when conf.ini does not say.
struct StationLocation {
    QString dir;
    QString defaultLogDir;  // empty: the station directory itself
    QStringList searched;   // the directories looked in for conf.ini, in order
    bool userConfig = false; // the user's configuration directory, because nothing else held a station
};

// The directory given on the command line; otherwise the program's directory when it holds
// conf.ini (a station kept beside the program); otherwise the user's configuration directory,
// whose KISS logs go into its "logs" folder.
StationLocation LocateStation(const QString &optionDir, const QString &programDir, const QString &userConfigDir);

// The user's configuration directory for the station, ~/.config/tellwick (XDG_CONFIG_HOME/tellwick).
QString UserStationDir();

// A path of conf.ini: a relative one is taken from the station directory, wherever the program was
// started; an absolute one as it is; an empty one stays empty.
QString StationFilePath(const QString &stationDir, const QString &path);
