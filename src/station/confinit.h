#pragma once

#include <QByteArray>
#include <QString>

// What a new station is asked for; the rest of a new conf.ini is explained in its comments.
struct NewStation {
    QString callSign = QStringLiteral("N0CALL");
    QString latitude = QStringLiteral("0");  // degrees, "S" after the number for south
    QString longitude = QStringLiteral("0"); // degrees, "W" after the number for west
    QString server{};                        // the telemetry server's URL; empty: none yet
    QString elementSets{};                   // the element-set file (TLEFILE); empty: left for later
    QByteArray statusToken{};                // with one: the status page on 127.0.0.1:8073 asking for it
};

// The text of a new conf.ini: every setting with a comment, CR LF line ends.
QByteArray NewConfText(const NewStation &station);

// Writes a new conf.ini into `dir` (made if missing) with the "logs" folder its FILE_PATH names.
// Never replaces an existing conf.ini. Returns the reason it failed, or an empty text.
QString WriteNewConf(const QString &dir, const NewStation &station);
