#include "upload/uploaddispatcher.h"

#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "upload/uploadjournal.h"
#include "upload/uploadlogging.h"
#include "timeutil/clock.h"

#include <algorithm>

namespace {

bool Settled(Delivery delivery)
{
    return delivery == Delivery::Done || delivery == Delivery::GivenUp;
}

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
      uploader_(new HttpUploader(settings_.timeoutMs, this))
{
    settings_.parallel = std::max(1, settings_.parallel);
    laneFor(settings_.serverUrl, TelemetryServerHeaders, QStringLiteral("waiting"));
    connect(uploader_, &HttpUploader::answered, this, &UploadDispatcher::onAnswer);
}

UploadDispatcher::~UploadDispatcher() = default;

void UploadDispatcher::setServerUrl(const QString &url)
{
    settings_.serverUrl = url;
    lanes_[0].url = url;
}

bool UploadDispatcher::journalled() const
{
    return journal_ && journal_->working();
}

void UploadDispatcher::restore(const QString &path)
{
    journal_ = std::make_unique<UploadJournal>(path);
    UploadJournal::Loaded loaded = journal_->load();
    if (!loaded.problem.isEmpty())
        emit eventLine(loaded.problem);
    int restored = 0;
    for (UploadQueue::Entry &entry : loaded.entries) {
        entry.teamUrl = teamUrlOf(entry.noradId);
        if (entry.finished())
            continue;
        queue_.push(entry);
        ++restored;
    }
    journal_->rewrite(queue_.entries());
    journalNews();
    if (restored > 0) {
        emit eventLine(QStringLiteral("%1 queued upload(s) restored from %2").arg(restored).arg(UploadJournal::FileName));
        emit queueChanged();
    }
}

int UploadDispatcher::enqueue(const QString &body, const QString &noradId)
{
    UploadQueue::Entry entry;
    entry.body = body;
    entry.noradId = noradId;
    entry.queuedAt = clock_.now();
    entry.teamUrl = teamUrlOf(noradId);
    const UploadQueue::PushResult pushed = queue_.push(entry);
    if (journal_) {
        for (const quint64 id : pushed.dropped)
            journal_->recordLeft(id);
        entry.id = pushed.id;
        journal_->recordQueued(entry);
        journalNews();
    }
    return int(pushed.dropped.size());
}

void UploadDispatcher::pump()
{
    if (settings_.serverUrl.isEmpty())
        return;
    startPosts(lanes_[0], Route::Server);
    for (qsizetype i = 1; i < lanes_.size(); ++i)
        startPosts(lanes_[i], Route::Team);
}

void UploadDispatcher::startPosts(EndpointLane &lane, Route route)
{
    if (lane.paused())
        return;
    const auto forLane = [&lane, route](const UploadQueue::Entry &e) {
        return route == Route::Server || e.teamUrl == lane.url;
    };
    while (lane.inFlight < settings_.parallel) {
        const UploadQueue::Entry *entry = queue_.newestPending(route, forLane);
        if (!entry)
            return;
        const quint64 tag = nextTag_++;
        posts_.insert(tag, Post{entry->id, route, lane.url});
        ++lane.inFlight;
        const QByteArray body = entry->body.toUtf8();
        queue_.setDelivery(entry->id, route, Delivery::InFlight);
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

QList<EndpointStatus> UploadDispatcher::endpoints() const
{
    QList<EndpointStatus> states;
    for (qsizetype i = 0; i < lanes_.size(); ++i) {
        const EndpointLane &lane = lanes_[i];
        const Route route = i == 0 ? Route::Server : Route::Team;
        const auto queued = std::count_if(queue_.entries().cbegin(), queue_.entries().cend(), [&](const UploadQueue::Entry &e) {
            return e.goesTo(route) && (route == Route::Server || e.teamUrl == lane.url) && !Settled(e.delivery(route));
        });
        states.append(StatusOf(lane, int(queued)));
    }
    return states;
}

QStringList UploadDispatcher::statusLines() const
{
    QStringList lines;
    for (const EndpointStatus &status : endpoints())
        lines.append(EndpointStatusText(status));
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
        break;
    case DeliveryOutcome::Refused:
        lane.refused += 1;
        settle(post, Delivery::GivenUp);
        emit eventLine(QStringLiteral("upload given up: %1 refused it with status %2; it is not sent again")
                           .arg(lane.url)
                           .arg(answer.status));
        break;
    case DeliveryOutcome::Transient:
        lane.retried += 1;
        queue_.setDelivery(post.entryId, post.route, Delivery::Pending);
        noteFailure(lane, answer);
        break;
    }
    pump();
}

// Failures of posts that were already on their way when the endpoint paused do not lengthen the pause.
void UploadDispatcher::noteFailure(EndpointLane &lane, const HttpAnswer &answer)
{
    if (lane.paused())
        return;
    lane.failuresInRow += 1;
    lane.pauseMs = policy_.pauseMs(lane.failuresInRow, answer.retryAfter, clock_.now().toUTC());
    lane.resumeAt = QDeadlineTimer(lane.pauseMs);
    qCDebug(lcUpload) << lane.url << "pauses for" << lane.pauseMs << "ms after" << lane.failuresInRow << "failure(s)";
}

void UploadDispatcher::settle(const Post &post, Delivery delivery)
{
    const bool left = queue_.setDelivery(post.entryId, post.route, delivery);
    if (journal_) {
        if (left)
            journal_->recordLeft(post.entryId);
        else
            journal_->recordSettled(post.entryId, post.route);
        journalNews();
    }
    if (left)
        emit queueChanged();
}

// Compacts a journal that has grown and reports the first failure to write it.
void UploadDispatcher::journalNews()
{
    if (journal_->working() && journal_->needsRewrite())
        journal_->rewrite(queue_.entries());
    const QString problem = journal_->takeProblem();
    if (!problem.isEmpty())
        emit eventLine(problem);
}
