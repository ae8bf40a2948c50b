#pragma once

#include <QString>

#include <optional>

// The values of one upload request, as the station holds them.
struct UploadFields {
    QString noradId, source, longitude, latitude, frameHex;
};

// "2022-09-19 14:05:09.123" -> "2022-09-19T14:05:09.123Z".
QString IsoTimestampOf(const QString &timestampText);

// The form body: noradID, source, timestamp, frame, locator, longitude, latitude, version, in this
// order. Each value is percent-encoded (UTF-8) except A-Z a-z 0-9 - . _ ~ :, so a call sign holding
// "&", "=", "+" or a blank cannot change the form while ordinary values go out unchanged.
QString BuildRequestBody(const UploadFields &fields, const QString &isoTimestamp);

// The decoded value of `key` in a form body; nothing when the body has no such field.
std::optional<QString> FormFieldOf(const QString &body, const QString &key);

// The body with the value of `key` replaced by `value`, encoded as BuildRequestBody encodes it.
QString WithFormField(const QString &body, const QString &key, const QString &value);
