#include "upload/uploadpipeline.h"

#include "timeutil/timestamps.h"
#include "upload/httpanswer.h"

#include <QTimer>

namespace {

constexpr int SendTickMs = 50;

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
    });
    connect(dispatcher_, &UploadDispatcher::answered, this, &UploadPipeline::onAnswer);
    connect(dispatcher_, &UploadDispatcher::eventLine, this, &UploadPipeline::notice);
    connect(dispatcher_, &UploadDispatcher::queueChanged, this, &UploadPipeline::requestFinished);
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

void UploadPipeline::enqueue(const QString &body)
{
    if (const int dropped = dispatcher_->enqueue(body, selectedNorad_))
        tellDrops(dropped);
    counters_.HttpPosts += 1;
}

// A flood into a full queue drops a request per frame: the first drop is told, then at most one line
// a minute with the number dropped since.
void UploadPipeline::tellDrops(int dropped)
{
    dropsUntold_ += dropped;
    const QDateTime now = UtcNow(clock_);
    if (dropsTold_.isValid() && dropsTold_.secsTo(now) < 60)
        return;
    emit notice(dropsTold_.isValid()
                    ? QueueFullLogText() + QStringLiteral("; %1 dropped since the last report").arg(dropsUntold_)
                    : QueueFullLogText());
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
    if (OutcomeOf(answer) == DeliveryOutcome::Transient)
        counters_.retries += 1;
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

