/*
 * Drives the uploads: enqueue() stores a request in the backlog with its team URL fixed at that
 * moment, pump() refills each lane's memory from disk and starts posts, and each answer settles
 * the request or puts it back to pending, then pumps again. lanes_ holds the server's lane at
 * index 0 and team lanes after it, which teamUrlOf() adds the first time a team URL is seen. The
 * backlog calls back into teamUrlOf() and sendableNow() to learn where a request goes and what to
 * keep in memory. posts_ maps each uploader tag to its request, route and lane URL, so an answer
 * finds its lane by URL rather than by index.
 */
#include "upload/uploaddispatcher.h"

#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "upload/uploadlogging.h"
#include "timeutil/clock.h"

#include <algorithm>

namespace {

// A completed answer shows its HTTP status number; any other state shows the answer's trimmed log
// text.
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
    // Clamped to at least 1, because with 0 the loop in startPosts() would never post.
    settings_.parallel = std::max(1, settings_.parallel);
    // Made first so that it sits at index 0, the place every other method expects the server's
    // lane; laneFor() searches from index 1, so it never hands this lane back.
    laneFor(settings_.serverUrl, TelemetryServerHeaders, QStringLiteral("waiting"));
    connect(uploader_, &HttpUploader::answered, this, &UploadDispatcher::onAnswer);
    connect(backlog_, &UploadBacklog::eventLine, this, &UploadDispatcher::eventLine);
    connect(backlog_, &UploadBacklog::countsChanged, this, &UploadDispatcher::queueChanged);
    connect(backlog_, &UploadBacklog::mended, this, &UploadDispatcher::mended);
}

UploadDispatcher::~UploadDispatcher() = default;

void UploadDispatcher::setServerUrl(const QString &url)
{
    settings_.serverUrl = url;
    // The server's lane is renamed in place, so its counters carry over. Its pending count does
    // not move, because the server's LaneKey is empty whatever the URL.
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
    // teamUrlOf() also creates the team's lane, so the lane exists before any post for it.
    entry.teamUrl = teamUrlOf(noradId);
    return backlog_->add(std::move(entry));
}

int UploadDispatcher::mendBodies(const std::function<std::optional<QString>(const QString &body)> &mend)
{
    return backlog_->mendBodies(mend);
}

void UploadDispatcher::pump()
{
    // With no server URL, or while held, nothing is read back or posted and requests stay queued.
    if (settings_.serverUrl.isEmpty() || !held_.isEmpty())
        return;
    // Reading back may add a team lane: lanes are taken by index.
    for (qsizetype i = 0; i < lanes_.size(); ++i) {
        const UploadRoute route = i == 0 ? UploadRoute::Server : UploadRoute::Team;
        // Only a lane that can send gets requests read back; a paused or moved lane would fill
        // memory with requests it cannot post.
        if (!lanes_[i].paused() && lanes_[i].movedTo.isEmpty())
            backlog_->refill(LaneKey(route, lanes_[i].url));
        startPosts(lanes_[i], route);
    }
    // Runs after every pump, so segments whose requests have all been settled are deleted soon
    // after.
    backlog_->tidy();
}

void UploadDispatcher::startPosts(EndpointLane &lane, UploadRoute route)
{
    if (lane.paused() || !lane.movedTo.isEmpty())
        return;
    // The server's lane takes every request; a team lane takes only requests whose teamUrl is its
    // own, because one queue holds the requests of every team.
    const auto forLane = [&lane, route](const UploadQueue::Entry &e) {
        return route == UploadRoute::Server || e.teamUrl == lane.url;
    };
    UploadQueue &queue = backlog_->memory();
    // Fills the free slots: with parallel 4 and 1 post in flight, up to 3 more start, fewer if the
    // queue runs out first.
    while (lane.inFlight < settings_.parallel) {
        const UploadQueue::Entry *entry = queue.newestPending(route, forLane);
        if (!entry)
            return;
        // The tag from a rising counter is how onAnswer() finds this post again.
        const quint64 tag = nextTag_++;
        posts_.insert(tag, Post{entry->id, route, lane.url});
        ++lane.inFlight;
        const QByteArray body = entry->body.toUtf8();
        // Marked InFlight before the next loop pass, so newestPending() does not pick the same
        // request twice.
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
    // Lanes are searched in order, so the server's wait text wins whenever the server has a post
    // in flight.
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
        const UploadRoute route = i == 0 ? UploadRoute::Server : UploadRoute::Team;
        // Each lane's pending count comes from the backlog under its LaneKey. While held, the
        // reason is added to every endpoint's status.
        EndpointStatus status = StatusOf(lanes_[i], backlog_->pendingFor(LaneKey(route, lanes_[i].url)));
        if (!held_.isEmpty())
            status.held.append(held_);
        states.append(status);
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
    // A lane already known is returned as it is; the header block and wait text from its first
    // sighting stay. The reference is only valid until the next append to lanes_.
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
    // No endpoint, or one with an empty URL, means the request has no team copy.
    if (!endpoint || endpoint->url.isEmpty())
        return {};
    laneFor(endpoint->url, endpoint->headerBlock, endpoint->waitText);
    return endpoint->url;
}

// Whether an endpoint the request still goes to is neither pausing nor held.
bool UploadDispatcher::sendableNow(const UploadQueue::Entry &entry) const
{
    const auto open = [](const EndpointLane &lane) { return !lane.paused() && lane.movedTo.isEmpty(); };
    // Matches pump(): while nothing is posted anywhere, no request counts as sendable.
    if (settings_.serverUrl.isEmpty() || !held_.isEmpty())
        return false;
    // The server counts only while its route is still Pending. The team counts only while its
    // route is Pending and its lane exists and is open.
    if (entry.server == Delivery::Pending && open(lanes_[0]))
        return true;
    if (entry.teamUrl.isEmpty() || entry.team != Delivery::Pending)
        return false;
    const auto lane = std::find_if(lanes_.cbegin() + 1, lanes_.cend(), [&entry](const EndpointLane &l) { return l.url == entry.teamUrl; });
    return lane != lanes_.cend() && open(*lane);
}

void UploadDispatcher::onAnswer(const HttpAnswer &answer)
{
    const auto found = posts_.constFind(answer.tag);
    // An answer whose tag is not in posts_ is ignored.
    if (found == posts_.cend())
        return;
    const Post post = *found;
    posts_.erase(found);
    // Server posts are looked up from index 0 and team posts from index 1, so a team lane with the
    // server's own URL is not mistaken for the server's.
    const auto it = std::find_if(lanes_.begin() + (post.route == UploadRoute::Server ? 0 : 1), lanes_.end(),
                                 [&post](const EndpointLane &l) { return l.url == post.laneUrl; });
    EndpointLane &lane = *it;
    --lane.inFlight;
    lane.lastStatus = StatusOf(answer);
    lane.lastWhen = clock_.now();
    emit answered(answer);

    // Delivered and Refused settle the route, which may remove the request. Moved and Transient
    // set it back to Pending so it is posted again later. A refusal leaves failuresInRow as it
    // was.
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
        noteRefusal(lane, answer);
        break;
    case DeliveryOutcome::Moved:
        backlog_->memory().setDelivery(post.entryId, post.route, Delivery::Pending);
        noteMove(lane, post.route, answer);
        break;
    case DeliveryOutcome::Transient:
        lane.retried += 1;
        backlog_->memory().setDelivery(post.entryId, post.route, Delivery::Pending);
        noteFailure(lane, answer);
        break;
    }
    // Refills the slot this answer just freed.
    pump();
}

// Failures of posts that were already on their way when the endpoint paused do not lengthen the
// pause. The first failure of an outage is told, the others only counted.
void UploadDispatcher::noteFailure(EndpointLane &lane, const HttpAnswer &answer)
{
    // Every failure in an outage is counted, including those of posts already in flight when the
    // pause began, but only the first one emits a line.
    if (lane.outageAttempts++ == 0) {
        lane.outageSince = clock_.now();
        emit eventLine(OutageStartText(lane, answer));
    }
    if (lane.paused())
        return;
    lane.failuresInRow += 1;
    // The pause grows with failuresInRow and takes account of the answer's Retry-After, read
    // against the current UTC time. resumeAt is a deadline that starts now.
    lane.pauseMs = policy_.pauseMs(lane.failuresInRow, answer.retryAfter, clock_.now().toUTC());
    lane.resumeAt = QDeadlineTimer(lane.pauseMs);
    qCDebug(lcUpload) << lane.url << "pauses for" << lane.pauseMs << "ms after" << lane.failuresInRow << "failure(s)";
}

// An endpoint that answers again after an outage says so once, with what waits for it.
void UploadDispatcher::noteAnswered(EndpointLane &lane, UploadRoute route)
{
    // No failure since the last answer, so there is nothing to report; a refusal also ends an
    // outage.
    if (lane.outageAttempts == 0)
        return;
    emit eventLine(OutageEndText(lane, backlog_->pendingFor(LaneKey(route, lane.url))));
    lane.outageAttempts = 0;
}

// Every request given up is told; the server's reason the first time it gives it.
void UploadDispatcher::noteRefusal(EndpointLane &lane, const HttpAnswer &answer)
{
    // The set of reasons already told is cleared when it reaches 100, which keeps it small;
    // reasons told before the clear can be told again afterwards.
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
void UploadDispatcher::noteMove(EndpointLane &lane, UploadRoute route, const HttpAnswer &answer)
{
    // Only the first move is told. The lane stays stopped by movedTo, so later Moved answers do
    // nothing here.
    if (!lane.movedTo.isEmpty())
        return;
    // With no Location header, a fixed phrase takes the place of the address.
    lane.movedTo = answer.location.isEmpty() ? QStringLiteral("an address it did not give") : answer.location;
    const QString who = route == UploadRoute::Server ? QStringLiteral("the server") : lane.url;
    const QString setting =
        route == UploadRoute::Server ? QStringLiteral("SERVER") : QStringLiteral("its REPORT_URL_ line");
    QString line = answer.notFollowed.isEmpty()
        ? QStringLiteral("%1 moved to %2: set %3 to it").arg(who, lane.movedTo, setting)
        : QStringLiteral("%1 redirects to %2, which is not followed (%3): set %4 to the address that takes the posts")
              .arg(who, lane.movedTo, answer.notFollowed, setting);
    emit eventLine(line + QStringLiteral("; its uploads wait in the queue"));
}

void UploadDispatcher::settle(const Post &post, Delivery delivery)
{
    // queueChanged is emitted only when every route of the request is done; settling one route
    // while another is still pending emits nothing.
    if (backlog_->settle(post.entryId, post.route, delivery))
        emit queueChanged();
}
