#pragma once

#include "track/utcseconds.h"

#include <QString>

// One JSON object on one line, members in the order they are added. Numbers carry 17 significant
// digits so that they read back as the same doubles.
class JsonLine {
public:
    JsonLine &Number(const char *key, double value);
    JsonLine &Whole(const char *key, qint64 value);
    JsonLine &Flag(const char *key, bool value);
    // ISO 8601 UTC, "2018-01-21T10:00:00Z".
    JsonLine &Time(const char *key, UtcSeconds value);
    QString Text() const;

private:
    JsonLine &Member(const char *key, const QString &json);
    QString members_;
};
