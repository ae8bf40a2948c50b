#pragma once

#include <QString>

#include <optional>

// A station's latitude or longitude as operators write it in conf.ini or the new-station dialog:
// a signed decimal ("-33.87"), a hemisphere letter or word before or after the number, with or
// without a blank ("33.87S", "S 33.87", "w71.06"), a decimal comma ("52,52"), degrees and minutes
// (and seconds) marked with ° ' " or separated by blanks ("42°21'30\"N", "42 21.5 N"), and an
// optional unit ("52.52 deg").
enum class PositionAxis { Latitude, Longitude };

struct PositionReading {
    std::optional<double> degrees; // north and east positive; absent when the text cannot be read
    QString problem;               // why not, for the event log; empty when read
};

PositionReading ReadPosition(const QString &text, PositionAxis axis);

// Whether `text` is a plain signed decimal ("-33.87", "52", "+13.40").
bool IsPlainSignedDecimal(const QString &text);

// The position as the upload carries it: a signed decimal. A text that already is one goes out
// exactly as written, so the bodies of plainly written stations stay the same byte for byte.
QString PositionUploadText(const QString &text, double degrees);
