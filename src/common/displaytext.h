#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Times, degrees and azimuths as every face shows them to people.

QString UtcTimeText(qint64 utcSeconds);            // "08:05:09"
QString UtcClockText(double utcSeconds);           // "08:05:09 UTC", the fraction of a second dropped
QString UtcDateTimeText(qint64 utcSeconds);        // "2022-09-19 08:05:09"
QString UtcDateTimeText(const QDateTime &moment);  // the same, from any time zone

// Fixed decimals, rounded, with the locale's decimal separator: "12.3"; in degrees "12.3°".
QString DecimalText(double value, int decimals = 1, const QLocale &locale = QLocale::c());
QString DegreesText(double value, int decimals = 1, const QLocale &locale = QLocale::c());
// Whole degrees from 0° to 359°: rounded first, so that 359.6 reads 0°, never 360°.
QString AzimuthText(double degrees);
