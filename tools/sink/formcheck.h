#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The decoded key/value pairs of an application/x-www-form-urlencoded body, in body order.
using FormFields = QList<QPair<QString, QString>>;
FormFields DecodeForm(const QByteArray &body);

// Why an upload form would be refused by a telemetry database; empty when it is accepted:
// every field present once, a NORAD number of five digits or a letter and four digits, an ISO 8601
// UTC timestamp ending in "Z", a non-empty even-length hex frame.
QString UploadFormProblem(const FormFields &fields);
