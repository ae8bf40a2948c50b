#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Formats a date-time with the station's pattern notation:
//   yyyy yy y(day of year)  mmmm mm m(month)  dddd dd d  hh HH h  nn n(minute)  ss s
// Letters match in either case. "mm" is the minute when the nearest token before it is an hour
// token, otherwise the month. Every other character is copied. Names come from `locale`.
QString FormatDatePattern(const QString &pattern, const QDateTime &moment, const QLocale &locale);
