// The 50 ms tick: one queued request at a time, newest first, to the telemetry server and, for some
// satellites, to their team's report endpoint. The cycle goes on from each answer.
#include "app/station.h"

#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "app/programstate.h"
#include "upload/reportendpoints.h"

#include <QTimer>
#include <QUrl>

struct Station::SendRun {
    quint64 id;       // the queue entry being sent, removed by its id at the end
    QByteArray body;
    bool extraPosted = false;
};

void Station::onSendTick()
{
    ProgramState &s = *state_;
    if (s.config.ServerUrl.isEmpty() || s.uploadQueue.count() == 0)
        return;
    timer2_->stop();
    const UploadQueue::Entry &newest = s.uploadQueue.top();
    sendRun_ = std::make_shared<SendRun>(SendRun{newest.id, newest.body.toUtf8()});
    display_.Label9 = QStringLiteral("waiting");
    uploader_->post(s.config.ServerUrl, sendRun_->body, HeaderBlockA);
    emit changed();
}

// Counts and logs every answer, then moves the running cycle on.
void Station::onAnswer(const HttpAnswer &answer)
{
    RunCounters &c = state_->counters;
    if (answer.state == HttpAnswer::State::Complete) {
        switch (VerdictOf(answer.status)) {
        case UploadVerdict::Ok: c.HttpPostOk += 1; break;
        case UploadVerdict::Fail: c.HttpPostFail += 1; break;
        case UploadVerdict::Neither: break;
        }
    }
    addTimestampedEventLog(AnswerLogText(answer));
    if (const std::shared_ptr<SendRun> run = sendRun_) {
        if (run->extraPosted)
            finishSendCycle(run);
        else
            postExtraReport(run);
    }
    emit changed();
}

// The satellite selected now decides, not the one the request was queued for.
void Station::postExtraReport(const std::shared_ptr<SendRun> &run)
{
    const ProgramState &s = *state_;
    const std::optional<ReportEndpoint> endpoint =
        ReportEndpointFor(s.satellite.NoradId, s.config.ReportUrls);
    if (!endpoint) {
        finishSendCycle(run);
        return;
    }
    run->extraPosted = true;
    display_.Label9 = endpoint->waitText;
    uploader_->post(endpoint->url, run->body, endpoint->headerBlock);
}

void Station::finishSendCycle(const std::shared_ptr<SendRun> &run)
{
    sendRun_.reset();
    display_.Label9.clear();
    state_->uploadQueue.removeId(run->id);
    refreshStatusLine();
    updateChart();
    timer2_->start();
}
