/*
 * Lays out received frames for the frame pane from a hex dump of three characters per byte: an
 * offset-prefixed dump of 16 bytes per line, a character line and a separator, each piece tagged
 * with a colour chosen by the display case. A suppressed frame becomes a single star. Hex
 * shortening trims long dumps for display only.
 */
#include "kiss/framedisplay.h"

namespace {

constexpr qsizetype CharsPerByte = 3; // two hex digits and a blank
constexpr qsizetype BytesPerLine = 16;
const QString CrLf = QStringLiteral("\r\n");

ColouredText SuppressedStar(DisplayCase displayCase)
{
    return {QStringLiteral("*"),
            displayCase == DisplayCase::HeldBack ? FrameColour::Green : FrameColour::Black};
}

} // namespace

QString OffsetToHex(qint64 offset)
{
    // Field width 4 padded with "0" in base 16, then uppercased, so 255 gives "00FF".
    return QStringLiteral("%1").arg(offset, 4, 16, QLatin1Char('0')).toUpper();
}

QString HexDumpLines(const QString &hexDump)
{
    // 48 characters per dump line.
    const qsizetype lineChars = BytesPerLine * CharsPerByte;
    QString lines;
    for (qsizetype start = 0; start < hexDump.size(); start += lineChars) {
        // The character position divided by three is the byte offset: the second line starts at
        // character 48, byte 16, "0010".
        lines += OffsetToHex(start / CharsPerByte);
        lines += QStringLiteral(": ");
        // The last line takes whatever is left, which may be shorter than 16 bytes.
        lines += QStringView(hexDump).mid(start, lineChars);
        lines += CrLf;
    }
    return lines;
}

QString AsciiLine(const QString &hexDump)
{
    QString line;
    line.reserve(hexDump.size() / CharsPerByte);
    // A final lone character, not a whole two-digit byte, is skipped.
    for (qsizetype start = 0; start + 1 < hexDump.size(); start += CharsPerByte) {
        // Text that does not parse as hex gives 0 and so shows as ".".
        const int byte = QStringView(hexDump).mid(start, 2).toInt(nullptr, 16);
        line += byte < 32 ? QChar(u'.') : QChar(byte);
    }
    return line;
}

QList<ColouredText> FrameBlock(DisplayCase displayCase, const QString &hexDump, qint64 packets,
                               bool suppressOutput, const QString &timestampText)
{
    if (suppressOutput)
        return {SuppressedStar(displayCase)};

    const bool heldBack = displayCase == DisplayCase::HeldBack;
    const quint32 text = heldBack ? FrameColour::Silver : FrameColour::Black;
    // A held-back frame is all silver; otherwise the text is black and the character line teal.
    const quint32 chars = heldBack ? FrameColour::Silver : FrameColour::Teal;
    QList<ColouredText> block = {
        {timestampText + CrLf, text},
        {QStringLiteral("Packet number ") + QString::number(packets) + CrLf, text},
        {HexDumpLines(hexDump) + CrLf, text},
        {AsciiLine(hexDump) + CrLf, chars},
    };
    // Only a filtered frame, visible or held back, ends with the 58-star separator and a blank
    // line.
    if (displayCase != DisplayCase::Plain)
        block.append({QString(58, u'*') + CrLf + CrLf, FrameColour::Silver});
    return block;
}

QString ShortenedHex(const QString &hex, qsizetype charsPerByte, qsizetype keepBytes)
{
    // Bytes are counted rounding up, so a 3-per-byte dump without its final blank still counts its
    // last byte.
    const qsizetype bytes = (hex.size() + charsPerByte - 1) / charsPerByte;
    if (bytes <= keepBytes)
        return hex;
    const qsizetype headBytes = keepBytes / 2;
    const qsizetype tailBytes = keepBytes - headBytes;
    // For 600 bytes at 3 characters each and keepBytes 512: the first 256 bytes (768 characters,
    // trailing blank trimmed), then " … (88 bytes) ", then everything from character 1032 (byte
    // 344) on.
    return QStringView(hex).left(headBytes * charsPerByte).trimmed().toString()
        + QStringLiteral(" \u2026 (%1 bytes) ").arg(bytes - keepBytes)
        + QStringView(hex).mid((bytes - tailBytes) * charsPerByte).toString();
}
