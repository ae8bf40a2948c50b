#pragma once

#include <QByteArray>
#include <QString>

// KISS framing bytes.
namespace Kiss {
constexpr char Fend = char(0xC0);
constexpr char Fesc = char(0xDB);
constexpr char Tfend = char(0xDC);
constexpr char Tfesc = char(0xDD);
} // namespace Kiss

// A byte as two uppercase hex digits ("0A", "C0").
QString ByteToHex(quint8 byte);

// Every byte as two hex digits and one blank: three characters per byte.
QString HexDumpOf(const QByteArray &rxData);

// Undoes KISS byte stuffing: FESC TFEND gives FEND, FESC TFESC gives FESC, FESC and any other byte
// give nothing, a trailing FESC gives nothing. FEND bytes stay in the output.
QByteArray KissUnescape(const QByteArray &bytes);

// The unescaped frame without its first two bytes (FEND, command) and its last (FEND), as hex;
// empty for frames shorter than 4 bytes.
QString FrameHexOf(const QByteArray &kissFrame);

// Whether the command byte after the opening FEND says "data" (its low nibble is 0).
bool IsKissDataFrame(const QByteArray &rxData);
