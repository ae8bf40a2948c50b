#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The decoded key/value pairs of an application/x-www-form-urlencoded body, in body order.
using FormFields = QList<QPair<QString, QString>>;
FormFields DecodeForm(const QByteArray &body);

// What a telemetry database refuses in an upload form, as it answers it: each field at fault with
// its messages ({"source": ["Ensure this field has no more than 45 characters."]}); empty when the
// form is accepted. Checked: every field present once, noradID a whole number, source 1 to 45
// characters, timestamp ISO 8601 UTC, frame hex, latitude and longitude a signed decimal or a
// number followed by its hemisphere letter and in range, version at most 45 characters.
// `satellites` lists the catalogue numbers the database knows; empty: every number is known.
QJsonObject UploadFormProblems(const FormFields &fields, const QStringList &satellites = {});
