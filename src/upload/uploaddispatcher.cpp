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

int UploadDispatcher::mendBodies(const std::function<std::optional<QString>(const QString &body)> &mend)
{
    int mended = 0;
    for (const UploadQueue::Entry &entry : QList<UploadQueue::Entry>(queue_.entries())) {
        if (const std::optional<QString> body = mend(entry.body))
            mended += queue_.setBody(entry.id, *body);
    }
    if (mended > 0 && journal_)
        journal_->rewrite(queue_.entries());
    return mended;
}

void UploadDispatcher::pump()
{
    if (settings_.serverUrl.isEmpty() || !held_.isEmpty())
        return;
    startPosts(lanes_[0], Route::Server);
    for (qsizetype i = 1; i < lanes_.size(); ++i)
        startPosts(lanes_[i], Route::Team);
}

void UploadDispatcher::startPosts(EndpointLane &lane, Route route)
{
    if (lane.paused() || !lane.movedTo.isEmpty())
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

QStringList UploadDispatcher::statusLines() const
{
    QStringList lines;
    for (qsizetype i = 0; i < lanes_.size(); ++i) {
        const EndpointLane &lane = lanes_[i];
        const Route route = i == 0 ? Route::Server : Route::Team;
        const auto queued = std::count_if(queue_.entries().cbegin(), queue_.entries().cend(), [&](const UploadQueue::Entry &e) {
            return e.goesTo(route) && (route == Route::Server || e.teamUrl == lane.url) && !Settled(e.delivery(route));
        });
        lines.append(LaneStatusText(lane, int(queued)) + (held_.isEmpty() ? QString() : QStringLiteral(", held: ") + held_));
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
        noteRefusal(lane, answer);
        break;
    case DeliveryOutcome::Moved:
        queue_.setDelivery(post.entryId, post.route, Delivery::Pending);
        noteMove(lane, post.route, answer);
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

// Every request given up is told; the server's reason the first time it gives it.
void UploadDispatcher::noteRefusal(EndpointLane &lane, const HttpAnswer &answer)
{
    constexpr int MaxToldReasons = 100;
    QString reason;
    if (!answer.reason.isEmpty() && !lane.toldReasons.contains(answer.reason)) {
        if (lane.toldReasons.size() >= MaxToldReasons)
            lane.toldReasons.clear();
        lane.toldReasons.insert(answer.reason);
        reason = QStringLiteral(": ") + answer.reason;
    }
    emit eventLine(QStringLiteral("upload given up: %1 refused it with status %2%3; it is not sent again")
                       .arg(lane.url)
                       .arg(answer.status)
                       .arg(reason));
}

// The endpoint's requests wait, and the new address is told once.
void UploadDispatcher::noteMove(EndpointLane &lane, Route route, const HttpAnswer &answer)
{
    if (!lane.movedTo.isEmpty())
        return;
    lane.movedTo = answer.location.isEmpty() ? QStringLiteral("an address it did not give") : answer.location;
    const QString who = route == Route::Server ? QStringLiteral("the server") : lane.url;
    const QString setting = route == Route::Server ? QStringLiteral("SERVER") : QStringLiteral("its REPORT_URL_ line");
    QString line = answer.notFollowed.isEmpty()
        ? QStringLiteral("%1 moved to %2: set %3 to it").arg(who, lane.movedTo, setting)
        : QStringLiteral("%1 redirects to %2, which is not followed (%3): set %4 to the address that takes the posts")
              .arg(who, lane.movedTo, answer.notFollowed, setting);
    emit eventLine(line + QStringLiteral("; its uploads wait in the queue"));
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
