#pragma once

#include <QList>
#include <QString>

// Colours of the frame pane, as 0xRRGGBB.
namespace FrameColour {
constexpr quint32 Black = 0x000000;
constexpr quint32 Teal = 0x008080;
constexpr quint32 Silver = 0xC0C0C0;
constexpr quint32 Green = 0x00FF00;
} // namespace FrameColour

// How a frame is shown: filter off (Plain), filter on with the satellite above the horizon
// (Visible), filter on with the satellite at or below it (HeldBack).
enum class DisplayCase { Plain, Visible, HeldBack };

struct ColouredText {
    QString text;
    quint32 colour = FrameColour::Black;

    bool operator==(const ColouredText &) const = default;
};

// At least four uppercase hex digits (0 gives "0000", 65536 gives "10000").
QString OffsetToHex(qint64 offset);

// One line per started group of 16 bytes of a hex dump: offset, ": ", the group, CR LF.
QString HexDumpLines(const QString &hexDump);

// One character per byte of a hex dump: bytes below 32 as ".", the others as Latin-1 characters.
QString AsciiLine(const QString &hexDump);

// The pieces to append to the frame pane for one frame, in order, each in its colour.
QList<ColouredText> FrameBlock(DisplayCase displayCase, const QString &hexDump, qint64 packets,
                               bool suppressOutput, const QString &timestampText);

// A hex text of `charsPerByte` characters per byte (2 for frame hex, 3 for a dump with blanks) as
// the panes show it: a text of more than `keepBytes` bytes keeps its first and last bytes (half of
// `keepBytes` each) with " … (N bytes) " between, N the bytes left out. The log and the upload
// always take the whole text; this is only for the eye.
QString ShortenedHex(const QString &hex, qsizetype charsPerByte, qsizetype keepBytes = 512);
