// The log reader on any bytes, and the writer-to-reader round trip: the frames of the input,
// each written as a record by the writer to a real file, are read back in order with their times.
#include "kiss/kissdeframer.h"
#include "kiss/kissframe.h"
#include "kiss/kisslog.h"
#include "kiss/kisslogreader.h"
#include "timeutil/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

void ReadAnything(const QByteArray &bytes)
{
    const KissLogContents contents = ReadKissLog(bytes);
    if (contents.error.isEmpty() != (contents.errorOffset < 0))
        std::abort();
    for (const KissLogRecord &record : contents.records) {
        if (!IsKissDataFrame(record.frame) || !record.frame.endsWith(Kiss::Fend))
            std::abort();
    }
}

void RoundTrip(const QByteArray &bytes)
{
    static QTemporaryDir root;
    ManualClock clock(QDateTime(QDate(2022, 9, 19), QTime(12, 34, 56, 789), QTimeZone::utc()));
    QList<KissLogRecord> expected;
    QString path;
    for (const QByteArray &frame : KissDeframer().feed(bytes).frames) {
        const KissLogWrite write = AppendToKissLog(root.path() + u'/', QStringLiteral("SAT"),
                                                   QStringLiteral("N0CALL"), frame, clock.now());
        if (!write.error.isEmpty())
            std::abort();
        path = write.path;
        if (IsKissDataFrame(frame))
            expected.append({quint64(clock.now().toMSecsSinceEpoch()), frame});
        clock.advanceMs(frame.size() % 3 == 0 ? 0 : 43); // 43 ms brings a C0 into the time now and then
    }
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const KissLogContents contents = ReadKissLog(file.readAll());
    file.close();
    file.remove();
    if (!contents.error.isEmpty() || contents.records.size() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (contents.records[i].frame != expected[i].frame || contents.records[i].unixMs != expected[i].unixMs)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ReadAnything(bytes);
    RoundTrip(bytes);
    return 0;
}
