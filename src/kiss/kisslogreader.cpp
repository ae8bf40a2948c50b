#include "kiss/kisslogreader.h"

#include "kiss/kissframe.h"
#include "kiss/kisslog.h"

#include <optional>

namespace {

constexpr char TimestampCommand = 0x09;
constexpr int TimestampBytes = 8;

struct LogReader {
    KissLogContents contents;
    bool haveTime = false;
    quint64 unixMs = 0;

    void fail(qint64 offset, const QString &reason)
    {
        contents.error = reason;
        contents.errorOffset = offset;
    }

    // Takes one frame (both FENDs included) starting at `offset`; returns false on damage.
    bool take(const QByteArray &frame, qint64 offset)
    {
        if (const std::optional<quint64> time = TimestampOf(frame)) {
            unixMs = *time;
            haveTime = true;
            return true;
        }
        if (!haveTime) {
            fail(offset, QStringLiteral("frame without a timestamp record before it"));
            return false;
        }
        if (IsKissDataFrame(frame))
            contents.records.append({unixMs, frame});
        return true;
    }

    // The time of a timestamp record: command 0x09 and exactly what the writer makes of 8 time
    // bytes. A received frame may start with 0x09 too; anything else is such a frame.
    static std::optional<quint64> TimestampOf(const QByteArray &frame)
    {
        if (frame[1] != TimestampCommand || frame.size() > 2 + 2 * TimestampBytes + 1)
            return std::nullopt;
        const QByteArray time = KissUnescape(frame.mid(2, frame.size() - 3));
        if (time.size() != TimestampBytes)
            return std::nullopt;
        quint64 value = 0;
        for (const char byte : time)
            value = (value << 8) | static_cast<quint8>(byte);
        if (TimestampFrame(value) != frame)
            return std::nullopt;
        return value;
    }
};

} // namespace

KissLogContents ReadKissLog(const QByteArray &log)
{
    LogReader reader;
    if (!log.isEmpty() && log[0] != Kiss::Fend) {
        reader.fail(0, QStringLiteral("the log does not start with FEND"));
        return reader.contents;
    }
    qsizetype start = 0; // the FEND that opens the current frame
    while (start < log.size()) {
        const qsizetype end = log.indexOf(Kiss::Fend, start + 1);
        if (end < 0) {
            if (start + 1 < log.size())
                reader.fail(start, QStringLiteral("the log ends inside a frame"));
            break;
        }
        // A FEND right after a FEND is a delimiter, not an empty frame.
        if (end > start + 1 && !reader.take(log.mid(start, end - start + 1), start))
            break;
        start = end;
    }
    return reader.contents;
}
