#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The header blocks handed to the uploader with each body, byte for byte as the servers have
// always received them (the trailing CR LF of the first one included).
extern const QString TelemetryServerHeaders; // the telemetry server
extern const QString TeamKeepAliveHeaders;   // team endpoints that keep the connection alive
extern const QString TeamFormHeaders;        // team endpoints that take the form type only

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The "Name: value" lines of a block (separated by CR LF), blanks around name and value trimmed;
// lines without ":" are skipped.
HttpHeaders ParseHeaderBlock(const QString &block);
