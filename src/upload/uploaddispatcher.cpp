#include "upload/uploaddispatcher.h"

#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "upload/uploadlogging.h"
#include "timeutil/clock.h"

#include <algorithm>

namespace {

QString StatusOf(const HttpAnswer &answer)
{
    return answer.state == HttpAnswer::State::Complete ? QString::number(answer.status) : AnswerLogText(answer).trimmed();
}

} // namespace

UploadDispatcher::UploadDispatcher(const Clock &clock, DispatchSettings settings, RetryPolicy policy, QObject *parent)
    : QObject(parent),
      clock_(clock),
      settings_(std::move(settings)),
      policy_(std::move(policy)),
      backlog_(new UploadBacklog([this](const QString &norad) { return teamUrlOf(norad); },
                                 [this](const UploadQueue::Entry &e) { return sendableNow(e); }, this)),
      uploader_(new HttpUploader(settings_.timeoutMs, this))
{
    settings_.parallel = std::max(1, settings_.parallel);
    laneFor(settings_.serverUrl, TelemetryServerHeaders, QStringLiteral("waiting"));
    connect(uploader_, &HttpUploader::answered, this, &UploadDispatcher::onAnswer);
    connect(backlog_, &UploadBacklog::eventLine, this, &UploadDispatcher::eventLine);
    connect(backlog_, &UploadBacklog::countsChanged, this, &UploadDispatcher::queueChanged);
}

UploadDispatcher::~UploadDispatcher() = default;

void UploadDispatcher::setServerUrl(const QString &url)
{
    settings_.serverUrl = url;
    lanes_[0].url = url;
}

bool UploadDispatcher::journalled() const
{
    return backlog_->onDisk();
}

void UploadDispatcher::restore(const QString &stationDir)
{
    backlog_->open(stationDir);
}

int UploadDispatcher::enqueue(const QString &body, const QString &noradId)
{
    UploadQueue::Entry entry;
    entry.body = body;
    entry.noradId = noradId;
    entry.queuedAt = clock_.now();
    entry.teamUrl = teamUrlOf(noradId);
    return backlog_->add(std::move(entry));
}

void UploadDispatcher::pump()
{
    if (settings_.serverUrl.isEmpty())
        return;
    // Reading back may add a team lane: lanes are taken by index.
    for (qsizetype i = 0; i < lanes_.size(); ++i) {
        const Route route = i == 0 ? Route::Server : Route::Team;
        if (!lanes_[i].paused())
            backlog_->refill(LaneKey(route, lanes_[i].url));
        startPosts(lanes_[i], route);
    }
    backlog_->tidy();
}

void UploadDispatcher::startPosts(EndpointLane &lane, Route route)
{
    if (lane.paused())
        return;
    const auto forLane = [&lane, route](const UploadQueue::Entry &e) {
        return route == Route::Server || e.teamUrl == lane.url;
    };
    UploadQueue &queue = backlog_->memory();
    while (lane.inFlight < settings_.parallel) {
        const UploadQueue::Entry *entry = queue.newestPending(route, forLane);
        if (!entry)
            return;
        const quint64 tag = nextTag_++;
        posts_.insert(tag, Post{entry->id, route, lane.url});
        ++lane.inFlight;
        const QByteArray body = entry->body.toUtf8();
        queue.setDelivery(entry->id, route, Delivery::InFlight);
        uploader_->post(lane.url, body, lane.headerBlock, tag);
    }
}

bool UploadDispatcher::busy() const
{
    return uploader_->busy();
}

QString UploadDispatcher::waitText() const
{
    const auto busyLane = std::find_if(lanes_.cbegin(), lanes_.cend(), [](const EndpointLane &l) { return l.inFlight > 0; });
    return busyLane == lanes_.cend() ? QString() : busyLane->waitText;
}

qint64 UploadDispatcher::retried() const
{
    qint64 total = 0;
    for (const EndpointLane &lane : lanes_)
        total += lane.retried;
    return total;
}

QStringList UploadDispatcher::statusLines() const
{
    QStringList lines;
    for (qsizetype i = 0; i < lanes_.size(); ++i) {
        const Route route = i == 0 ? Route::Server : Route::Team;
        lines.append(LaneStatusText(lanes_[i], backlog_->pendingFor(LaneKey(route, lanes_[i].url))));
    }
    return lines;
}

EndpointLane &UploadDispatcher::laneFor(const QString &url, const QString &headerBlock, const QString &waitText)
{
    // Team lanes come after the server's, even for a team URL that is the server's own.
    const auto it = std::find_if(lanes_.begin() + std::min<qsizetype>(1, lanes_.size()), lanes_.end(),
                                 [&url](const EndpointLane &l) { return l.url == url; });
    if (it != lanes_.end())
        return *it;
    EndpointLane lane;
    lane.url = url;
    lane.headerBlock = headerBlock;
    lane.waitText = waitText;
    lanes_.append(lane);
    return lanes_.last();
}

// The team endpoint is fixed by the satellite a request was queued for.
QString UploadDispatcher::teamUrlOf(const QString &noradId)
{
    const std::optional<ReportEndpoint> endpoint = ReportEndpointFor(noradId, settings_.reportUrls);
    if (!endpoint || endpoint->url.isEmpty())
        return {};
    laneFor(endpoint->url, endpoint->headerBlock, endpoint->waitText);
    return endpoint->url;
}

// Whether an endpoint the request still goes to is not pausing.
bool UploadDispatcher::sendableNow(const UploadQueue::Entry &entry) const
{
    if (settings_.serverUrl.isEmpty())
        return false;
    if (entry.server == Delivery::Pending && !lanes_[0].paused())
        return true;
    if (entry.teamUrl.isEmpty() || entry.team != Delivery::Pending)
        return false;
    const auto lane = std::find_if(lanes_.cbegin() + 1, lanes_.cend(), [&entry](const EndpointLane &l) { return l.url == entry.teamUrl; });
    return lane != lanes_.cend() && !lane->paused();
}

void UploadDispatcher::onAnswer(const HttpAnswer &answer)
{
    const auto found = posts_.constFind(answer.tag);
    if (found == posts_.cend())
        return;
    const Post post = *found;
    posts_.erase(found);
    const auto it = std::find_if(lanes_.begin() + (post.route == Route::Server ? 0 : 1), lanes_.end(),
                                 [&post](const EndpointLane &l) { return l.url == post.laneUrl; });
    EndpointLane &lane = *it;
    --lane.inFlight;
    lane.lastStatus = StatusOf(answer);
    lane.lastWhen = clock_.now();
    emit answered(answer);

    switch (OutcomeOf(answer)) {
    case DeliveryOutcome::Delivered:
        lane.accepted += 1;
        lane.failuresInRow = 0;
        settle(post, Delivery::Done);
        noteAnswered(lane, post.route);
        break;
    case DeliveryOutcome::Refused:
        lane.refused += 1;
        settle(post, Delivery::GivenUp);
        noteAnswered(lane, post.route);
        emit eventLine(QStringLiteral("upload given up: %1 refused it with status %2; it is not sent again")
                           .arg(lane.url)
                           .arg(answer.status));
        break;
    case DeliveryOutcome::Transient:
        lane.retried += 1;
        backlog_->memory().setDelivery(post.entryId, post.route, Delivery::Pending);
        noteFailure(lane, answer);
        break;
    }
    pump();
}

// Failures of posts that were already on their way when the endpoint paused do not lengthen the
// pause. The first failure of an outage is told, the others only counted.
void UploadDispatcher::noteFailure(EndpointLane &lane, const HttpAnswer &answer)
{
    if (lane.outageAttempts++ == 0) {
        lane.outageSince = clock_.now();
        emit eventLine(OutageStartText(lane, answer));
    }
    if (lane.paused())
        return;
    lane.failuresInRow += 1;
    lane.pauseMs = policy_.pauseMs(lane.failuresInRow, answer.retryAfter, clock_.now().toUTC());
    lane.resumeAt = QDeadlineTimer(lane.pauseMs);
    qCDebug(lcUpload) << lane.url << "pauses for" << lane.pauseMs << "ms after" << lane.failuresInRow << "failure(s)";
}

// An endpoint that answers again after an outage says so once, with what waits for it.
void UploadDispatcher::noteAnswered(EndpointLane &lane, Route route)
{
    if (lane.outageAttempts == 0)
        return;
    emit eventLine(OutageEndText(lane, backlog_->pendingFor(LaneKey(route, lane.url))));
    lane.outageAttempts = 0;
}

void UploadDispatcher::settle(const Post &post, Delivery delivery)
{
    if (backlog_->settle(post.entryId, post.route, delivery))
        emit queueChanged();
}
