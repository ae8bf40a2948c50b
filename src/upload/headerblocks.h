#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The header blocks handed to the uploader with each body, byte for byte as the servers have
// always received them: A for the telemetry server, B and C for the team report endpoints.
extern const QString HeaderBlockA;
extern const QString HeaderBlockB;
extern const QString HeaderBlockC;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The "Name: value" lines of a block (separated by CR LF), blanks around name and value trimmed;
// lines without ":" are skipped.
HttpHeaders ParseHeaderBlock(const QString &block);
