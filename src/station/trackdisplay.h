#pragma once

#include "track/trackingcycle.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The three tracking texts of the 1 s tick: the date line, the look-angle line and the element-set age. Names and the decimal separator come from
// `locale`; digits stay 0-9.

// "Monday, 2022 September 19  08:05:09 UTC": date and time of one instant.
QString DateLineText(const QDateTime &utc, const QLocale &locale);

struct LookAngleLine {
    QString text;
    bool bold = false;
    quint32 colour = 0x000000;  // 0xRRGGBB
};

// "Az: 123.4° | El: 12.3° | Sun: 87% | 12.34°E | 51.23°N", bold dark green while above the horizon;
// "Az: – | El: – | Sun: – | – | –" while no track is computed.
LookAngleLine LookAngleLineOf(const TrackState &track, const QLocale &locale);

// The element-set age in days: "TLE's are 3.2 days old", or "TLE's are too old" beyond 60 days.
QString ElementAgeText(double tleAge, const QLocale &locale);
