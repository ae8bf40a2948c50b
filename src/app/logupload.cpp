/*
 * Uploads the frames of KISS log files through an UploadPipeline, using the settings in a station
 * folder's conf.ini. start reads the server and identity, finds each file's NORAD number, queues
 * every record not yet handed over, then starts the pipeline and a one-second ticker. tick reports
 * progress and calls stop once the backlog is empty; stop emits finished with a summary. Each
 * log's progress lives in a file named after it with .uploaded appended, so a later run skips
 * records already queued.
 */
#include "app/logupload.h"

#include "common/files.h"
#include "common/text.h"
#include "kiss/kissframe.h"
#include "kiss/kisslog.h"
#include "kiss/kisslogreader.h"
#include "station/programstate.h"
#include "station/stationconfig.h"
#include "station/stationdir.h"
#include "station/uploadidentity.h"
#include "station/uploadsettings.h"
#include "timeutil/clock.h"
#include "timeutil/timestamps.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "upload/requestbody.h"
#include "upload/uploadpipeline.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QTimeZone>

namespace {

// How many records of a log earlier runs handed over.
qint64 RecordsSent(const QString &logFile)
{
    const FileRead read = ReadWholeFile(UploadProgressPath(logFile));
    // A missing progress file counts as 0, and so do a negative and an unparsable number, since
    // toLongLong gives 0 when it fails; "42\n" gives 42.
    return read.ok() ? std::max<qint64>(0, read.bytes.trimmed().toLongLong()) : 0;
}

// Element-set names with the NORAD number of each, read as start-up reads them.
QList<std::pair<QString, QString>> Satellites(const QString &tleFile)
{
    const FileRead file = ReadWholeFile(tleFile);
    ElementTable table;
    const ElementReadResult read = file.ok() ? ReadElementSets(file.bytes.toStdString(), table) : ElementReadResult{};
    QList<std::pair<QString, QString>> satellites;
    for (const std::string &name : read.Names) {
        // A name whose set cannot be selected is left out.
        if (const auto chosen = SelectElementSet(table, name))
            satellites.append({EightBitText(name), EightBitText(chosen->NoradId)});
    }
    return satellites;
}

} // namespace

QString UploadProgressPath(const QString &logFile)
{
    return logFile + QStringLiteral(".uploaded");
}

LogUpload::LogUpload(const QString &stationDir, const Clock &clock, LogUploadOptions options, QObject *parent)
    : QObject(parent),
      stationDir_(stationDir),
      clock_(clock),
      options_(std::move(options)),
      pipeline_(new UploadPipeline(clock, this)),
      ticker_(new QTimer(this))
{
    ticker_->setInterval(1000);
    connect(ticker_, &QTimer::timeout, this, &LogUpload::tick);
    connect(pipeline_, &UploadPipeline::requestFinished, this, &LogUpload::finishWhenSent);
    connect(pipeline_, &UploadPipeline::notice, this, &LogUpload::progress);
}

LogUpload::~LogUpload() = default;

// Every failure is returned as text; the pipeline and ticker start only when everything before
// them succeeded.
QString LogUpload::start()
{
    const FileRead conf = ReadWholeFile(QDir(stationDir_).filePath(QStringLiteral("conf.ini")));
    if (!conf.ok())
        return conf.error;
    const SettingsFromFile s = ReadStationConfig(conf.bytes);
    // An absent SERVER and an empty one are refused alike.
    if (s.ServerUrl.value_or(QString()).isEmpty())
        return QStringLiteral("conf.ini has no SERVER: set it first");
    SettingsInUse identity;
    identity.MyCall = s.MyCall.value_or(QString());
    TakePosition(s, identity);
    if (const QStringList problems = UploadIdentityProblems(identity); !problems.isEmpty())
        return problems.join(QStringLiteral("; "));
    const UploadIdentity who = UploadIdentityOf(identity);
    source_ = who.source;
    longitude_ = who.longitude;
    latitude_ = who.latitude;
    if (s.TleFilePath)
        tleFile_ = StationFilePath(stationDir_, *s.TleFilePath);

    pipeline_->setServerUrl(*s.ServerUrl);
    ApplyUploadSettings(s, *pipeline_);
    // Requests still queued at the end stay in the station folder for the next start, as summary
    // reports.
    pipeline_->keepQueueIn(stationDir_);

    // Every file's satellite first, so that nothing is queued when one of them is not known.
    QStringList norads;
    for (const QString &file : options_.files) {
        const QString norad = noradFor(file);
        if (norad.isEmpty())
            return QStringLiteral("%1: which satellite's frames are these? give --satellite NAME or --norad N").arg(file);
        norads.append(norad);
    }
    // Files are queued in the order given, each with its own number; the first failure ends start,
    // leaving earlier files queued with their progress written.
    for (qsizetype i = 0; i < options_.files.size(); ++i) {
        if (const QString error = queueFile(options_.files[i], norads[i]); !error.isEmpty())
            return error;
    }
    emit progress(QStringLiteral("%1 frame(s) queued for %2%3")
                      .arg(queued_)
                      .arg(*s.ServerUrl,
                           alreadySent_ > 0 ? QStringLiteral("; %1 sent by an earlier run are left out").arg(alreadySent_) : QString()));
    pipeline_->start();
    ticker_->start();
    return {};
}

QString LogUpload::noradFor(const QString &file) const
{
    // A given NORAD number is used for every file without reading the element sets.
    if (!options_.norad.isEmpty())
        return options_.norad;
    // The log folder of a satellite is its name made fit for a file name.
    const QString wanted = options_.satellite;
    const QString folder = QFileInfo(file).absoluteDir().dirName();
    for (const auto &[name, norad] : Satellites(tleFile_)) {
        const QString satName = QString(name).remove(u' ');
        // Without a satellite name, the set name with its spaces removed and made fit for a file
        // name must equal the log's folder name; with one, the set name must equal it exactly,
        // spaces included. The first match wins.
        if (wanted.isEmpty() ? SafeFileName(satName) == folder : name == wanted)
            return norad;
    }
    // An empty result means no set matched, which start reports as an unknown satellite.
    return {};
}

// Hands each new record to the backlog, then counts it in the file's progress: a record is never
// counted before the backlog holds it.
QString LogUpload::queueFile(const QString &path, const QString &norad)
{
    const FileRead file = ReadWholeFile(path);
    if (!file.ok())
        return file.error;
    const KissLogContents log = ReadKissLog(file.bytes);
    if (!log.error.isEmpty())
        emit progress(QStringLiteral("%1: %2 at byte %3; the records before it are sent").arg(path, log.error).arg(log.errorOffset));
    const qint64 sent = RecordsSent(path);
    // Only records the log still holds count as already sent, so a progress of 9 on a 5-record log
    // adds 5.
    alreadySent_ += std::min<qint64>(sent, log.records.size());
    pipeline_->setSelectedNorad(norad);
    // With a progress of 3 and 5 records, records 3 and 4 (counting from 0) are handled and the
    // progress ends at 5.
    for (qint64 i = sent; i < log.records.size(); ++i) {
        const KissLogRecord &record = log.records[i];
        const QString frameHex = FrameHexOf(KissUnescape(record.frame));
        // A record that is not a data frame, or whose hex is empty, is not queued but still counts
        // toward progress, so it is not read again.
        if (IsKissDataFrame(record.frame) && !frameHex.isEmpty()) {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(record.unixMs), QTimeZone::utc());
            const UploadFields fields{norad, source_, longitude_, latitude_, frameHex};
            pipeline_->enqueue(BuildRequestBody(fields, IsoTimestampOf(TimestampTextOf(when))));
            queued_ += 1;
        }
        // Progress is rewritten after every record, so a run stopped midway resumes after the last
        // record the backlog holds.
        if (const QString error = WriteWholeFile(UploadProgressPath(path), QByteArray::number(i + 1) + '\n'); !error.isEmpty())
            return error;
    }
    return {};
}

// Done once nothing waits any more, counting what earlier runs left in the backlog.
void LogUpload::finishWhenSent()
{
    // Stopping waits for queueCounted, so requests earlier runs left in the backlog are counted
    // before an empty queue with nothing in flight is taken as done.
    if (pipeline_->queueCounted() && pipeline_->queued() == 0 && !pipeline_->sending())
        stop();
}

void LogUpload::tick()
{
    finishWhenSent();
    // finishWhenSent may just have stopped the ticker; then no progress line follows the finished
    // signal.
    if (!ticker_->isActive())
        return;
    const qint64 accepted = pipeline_->counters().HttpPostOk;
    // The rate is the growth of the accepted count since the last tick, one second earlier, so 120
    // then 135 shows 15/s.
    emit progress(QStringLiteral("accepted %1, %2 waiting (%3/s)")
                      .arg(accepted)
                      .arg(pipeline_->queued())
                      .arg(accepted - lastAccepted_));
    lastAccepted_ = accepted;
}

void LogUpload::stop()
{
    // A second call returns at once, so finished is emitted only once per run.
    if (!ticker_->isActive())
        return;
    ticker_->stop();
    pipeline_->stop();
    pipeline_->tellUntoldDrops();
    // The second argument is true only when nothing remains queued.
    emit finished(summary(), pipeline_->queued() == 0);
}

QString LogUpload::summary() const
{
    const UploadCounters &c = pipeline_->counters();
    QString text = QStringLiteral("%1 frame(s) queued, %2 accepted, %3 refused").arg(queued_).arg(c.HttpPostOk).arg(c.HttpPostFail);
    if (pipeline_->refusedKept() > 0)
        text += QStringLiteral(" (%1 kept in upload-refused for tellwick --resend-refused)").arg(pipeline_->refusedKept());
    if (pipeline_->queued() > 0)
        text += QStringLiteral("; %1 wait in the upload queue and go out at the next start").arg(pipeline_->queued());
    return text;
}
