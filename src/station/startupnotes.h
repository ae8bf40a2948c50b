#pragma once

#include <QString>
#include <QStringList>

// What start-up found of a station that is not set up yet; everything else about it is fine.
struct StationFacts {
    QString callSign;
    bool positionZero = false;  // QTH_LAT and QTH_LONG both 0 (or absent)
    bool server = false;        // SERVER set
    QString elementSetFile;     // TLEFILE as resolved; empty when not set
    int satellites = 0;         // read from it
    bool holdBackBelowHorizon = true;
    bool soundmodemAuto = false;
    bool catalogue = false;     // sat_app.ini exists
    bool uploadsAllowed = false; // --allow-upload or ALLOW_UPLOAD = ON
};

// The call signs that conf.ini templates and examples carry.
bool IsPlaceholderCallSign(const QString &call);

// One line per thing missing, each saying what follows from it and which key or switch changes it;
// nothing for a station that lacks nothing.
QStringList MissingAtStartUp(const StationFacts &facts);
