#include "upload/uploadpipeline.h"

#include "upload/headerblocks.h"
#include "upload/httpanswer.h"
#include "upload/httpuploader.h"
#include "upload/uploadlogging.h"

#include <QTimer>

namespace {

constexpr int SendTickMs = 50;

} // namespace

struct UploadPipeline::SendRun {
    quint64 id; // the queue entry being sent, removed by its id at the end
    QByteArray body;
    bool teamPosted = false;
};

UploadPipeline::UploadPipeline(QObject *parent)
    : QObject(parent),
      uploader_(new HttpUploader(HttpUploader::DefaultTimeoutMs, this)),
      sendTimer_(new QTimer(this))
{
    sendTimer_->setInterval(SendTickMs);
    connect(sendTimer_, &QTimer::timeout, this, &UploadPipeline::onSendTick);
    connect(uploader_, &HttpUploader::answered, this, &UploadPipeline::onAnswer);
}

// The uploader goes first, while the pipeline it answers to is still whole.
UploadPipeline::~UploadPipeline()
{
    delete uploader_;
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
    if (queue_.push(body).droppedOldest)
        emit notice(QueueFullLogText());
    counters_.HttpPosts += 1;
}

void UploadPipeline::onSendTick()
{
    if (serverUrl_.isEmpty() || queue_.count() == 0)
        return;
    sendTimer_->stop();
    const UploadQueue::Entry &newest = queue_.top();
    run_ = std::make_shared<SendRun>(SendRun{newest.id, newest.body.toUtf8()});
    qCDebug(lcUpload) << "posting request" << newest.id << "to" << serverUrl_;
    emit waitTextChanged(QStringLiteral("waiting"));
    uploader_->post(serverUrl_, run_->body, TelemetryServerHeaders);
}

// Counts and logs every answer, then moves the running cycle on.
void UploadPipeline::onAnswer(const HttpAnswer &answer)
{
    if (answer.state == HttpAnswer::Complete) {
        switch (VerdictOf(answer.status)) {
        case UploadVerdict::Ok: counters_.HttpPostOk += 1; break;
        case UploadVerdict::Fail: counters_.HttpPostFail += 1; break;
        case UploadVerdict::Neither: break;
        }
    }
    emit notice(AnswerLogText(answer));
    if (const std::shared_ptr<SendRun> run = run_) {
        if (run->teamPosted)
            finishRun(run);
        else
            postTeamCopy(run);
    }
}

// The satellite selected now decides, not the one the request was queued for.
void UploadPipeline::postTeamCopy(const std::shared_ptr<SendRun> &run)
{
    const std::optional<ReportEndpoint> endpoint = ReportEndpointFor(selectedNorad_, reportUrls_);
    if (!endpoint) {
        finishRun(run);
        return;
    }
    run->teamPosted = true;
    emit waitTextChanged(endpoint->waitText);
    uploader_->post(endpoint->url, run->body, endpoint->headerBlock);
}

void UploadPipeline::finishRun(const std::shared_ptr<SendRun> &run)
{
    run_.reset();
    queue_.removeId(run->id);
    emit waitTextChanged(QString());
    emit requestFinished();
    sendTimer_->start();
}
