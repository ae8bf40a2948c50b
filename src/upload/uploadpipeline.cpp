#include "upload/uploadpipeline.h"

#include "timeutil/timestamps.h"
#include "upload/httpanswer.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int SendTickMs = 50;
constexpr double BytesPerMegabyte = 1024.0 * 1024.0;
constexpr qint64 MinBacklogBytes = 64 * 1024;

QString MegabytesText(qint64 bytes)
{
    const double megabytes = double(bytes) / BytesPerMegabyte;
    return QString::number(megabytes, 'f', megabytes < 10 ? 2 : 0);
}

QString BacklogFullLogText(qint64 capBytes)
{
    return QStringLiteral("upload backlog full (%1 MB on disk): oldest requests dropped").arg(MegabytesText(capBytes));
}

} // namespace

UploadPipeline::UploadPipeline(const Clock &clock, QObject *parent)
    : QObject(parent),
      dispatcher_(new UploadDispatcher(clock, {}, RetryPolicy(), this)),
      sendTimer_(new QTimer(this)),
      clock_(clock)
{
    sendTimer_->setInterval(SendTickMs);
    // The tick wakes an idle dispatcher and ends pauses; each answer starts the next post at once.
    connect(sendTimer_, &QTimer::timeout, this, [this] {
        dispatcher_->pump();
        showWaitText();
        // Drops after the last line about them are told a minute on, even when no more follow.
        if (dropsUntold_ > 0 && dropsTold_.secsTo(UtcNow(clock_)) >= 60)
            tellDropsLine();
    });
    connect(dispatcher_, &UploadDispatcher::answered, this, &UploadPipeline::onAnswer);
    connect(dispatcher_, &UploadDispatcher::eventLine, this, &UploadPipeline::notice);
    connect(dispatcher_, &UploadDispatcher::queueChanged, this, &UploadPipeline::requestFinished);
    connect(dispatcher_, &UploadDispatcher::mended, this, &UploadPipeline::queuedMended);
}

// The dispatcher and its uploader go first, while the pipeline they answer to is still whole.
UploadPipeline::~UploadPipeline()
{
    delete dispatcher_;
}

void UploadPipeline::start()
{
    sendTimer_->start();
}

void UploadPipeline::stop()
{
    sendTimer_->stop();
}

void UploadPipeline::setBacklogMegabytes(double megabytes)
{
    dispatcher_->setBacklogCapBytes(std::max<qint64>(qint64(megabytes * BytesPerMegabyte), MinBacklogBytes));
}

void UploadPipeline::enqueue(const QString &body)
{
    if (const int dropped = dispatcher_->enqueue(body, selectedNorad_))
        tellDrops(dropped);
    counters_.HttpPosts += 1;
}

QStringList UploadPipeline::endpointStatus() const
{
    const qint64 queued = dispatcher_->queued();
    const qint64 inMemory = dispatcher_->queue().count();
    QString where = QStringLiteral("%1 in memory").arg(inMemory);
    if (dispatcher_->journalled())
        where += QStringLiteral(", %1 on disk only, journal %2 of %3 MB")
                     .arg(queued - inMemory)
                     .arg(MegabytesText(dispatcher_->backlogBytes()), MegabytesText(dispatcher_->backlogCapBytes()));
    return dispatcher_->statusLines()
        << QStringLiteral("queue: %1 request(s) (%2), %3 dropped").arg(queued).arg(where).arg(counters_.dropped);
}

// A flood into a full queue drops requests frame after frame: the first drop is told, then at most
// one line a minute with the number dropped since, and the rest as the program ends.
void UploadPipeline::tellDrops(int dropped)
{
    counters_.dropped += dropped;
    dropsUntold_ += dropped;
    if (dropsTold_.isValid() && dropsTold_.secsTo(UtcNow(clock_)) < 60)
        return;
    tellDropsLine();
}

void UploadPipeline::tellUntoldDrops()
{
    if (dropsUntold_ > 0)
        tellDropsLine();
}

void UploadPipeline::tellDropsLine()
{
    const QDateTime now = UtcNow(clock_);
    const QString full = dispatcher_->journalled() ? BacklogFullLogText(dispatcher_->backlogCapBytes()) : QueueFullLogText();
    if (dropsTold_.isValid())
        emit notice(full + QStringLiteral("; %1 dropped since the last report").arg(dropsUntold_));
    else
        emit notice(dropsUntold_ > 1 ? full + QStringLiteral("; %1 dropped").arg(dropsUntold_) : full);
    dropsTold_ = now;
    dropsUntold_ = 0;
}

// Counts and logs every answer.
void UploadPipeline::onAnswer(const HttpAnswer &answer)
{
    if (answer.state == HttpAnswer::State::Complete) {
        switch (VerdictOf(answer.status)) {
        case UploadVerdict::Ok: counters_.HttpPostOk += 1; break;
        case UploadVerdict::Fail: counters_.HttpPostFail += 1; break;
        case UploadVerdict::Neither: break;
        }
    }
    // An endpoint's outage is told by the dispatcher as it starts and ends, not per attempt.
    if (OutcomeOf(answer) == DeliveryOutcome::Transient)
        counters_.retries += 1;
    else
        emit notice(AnswerLogText(answer));
    showWaitText();
}

void UploadPipeline::showWaitText()
{
    const QString text = dispatcher_->waitText();
    if (text == waitText_)
        return;
    waitText_ = text;
    emit waitTextChanged(text);
}

