#include "kiss/kisslogreader.h"

#include "kiss/kissframe.h"
#include "kiss/kisslog.h"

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
        if (frame[1] == TimestampCommand)
            return takeTimestamp(frame, offset);
        if (!haveTime) {
            fail(offset, QStringLiteral("frame without a timestamp record before it"));
            return false;
        }
        if (IsKissDataFrame(frame))
            contents.records.append({unixMs, frame});
        return true;
    }

    bool takeTimestamp(const QByteArray &frame, qint64 offset)
    {
        const QByteArray time = KissUnescape(frame.mid(2, frame.size() - 3));
        quint64 value = 0;
        for (const char byte : time)
            value = (value << 8) | static_cast<quint8>(byte);
        // Valid exactly when it is what the writer makes of that time (8 bytes, proper stuffing).
        if (time.size() != TimestampBytes || TimestampFrame(value) != frame) {
            fail(offset, QStringLiteral("timestamp record does not hold 8 well-stuffed time bytes"));
            return false;
        }
        unixMs = value;
        haveTime = true;
        return true;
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
