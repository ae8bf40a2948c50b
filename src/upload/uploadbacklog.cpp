#include "upload/uploadbacklog.h"

#include "upload/journalrecords.h"
#include "upload/uploadjournal.h"
#include "upload/uploadlogging.h"

#include <QTimer>

#include <algorithm>

namespace {

// Which endpoints a stored request still goes to.
struct Waiting {
    QString teamUrl;
    bool server = false;
    bool team = false;

    bool any() const { return server || team; }
    bool on(const QString &laneKey) const { return laneKey.isEmpty() ? server : team && teamUrl == laneKey; }
};

Waiting WaitingOf(const StoredRequest &request, const UploadBacklog::TeamOf &teamOf)
{
    Waiting waiting;
    if (request.left)
        return waiting;
    waiting.teamUrl = teamOf(NoradOf(request));
    waiting.server = !request.serverSettled;
    waiting.team = !waiting.teamUrl.isEmpty() && !request.teamSettled;
    return waiting;
}

} // namespace

void IdSpan::include(quint64 id)
{
    if (empty()) {
        lo = hi = id;
        return;
    }
    lo = std::min(lo, id);
    hi = std::max(hi, id);
}

QString LaneKey(UploadRoute route, const QString &teamUrl)
{
    return route == UploadRoute::Server ? QString() : teamUrl;
}

UploadBacklog::UploadBacklog(TeamOf teamOf, SendableNow sendable, QObject *parent)
    : QObject(parent), teamOf_(std::move(teamOf)), sendable_(std::move(sendable))
{
}

UploadBacklog::~UploadBacklog() = default;

void UploadBacklog::open(const QString &stationDir)
{
    journal_ = std::make_unique<UploadJournal>(stationDir);
    if (!journal_->open(SegmentBytesFor(capBytes_))) {
        takeJournalProblem();
        return;
    }
    freshFrom_ = journal_->nextId();
    const auto &segments = journal_->segments();
    if (segments.isEmpty()) {
        censusNext_ = freshFrom_;
        return;
    }
    spans_[QString()] = IdSpan{segments.first().firstId, freshFrom_ - 1};
    QTimer::singleShot(0, this, &UploadBacklog::census);
}

bool UploadBacklog::onDisk() const
{
    return journal_ && journal_->working();
}

qint64 UploadBacklog::diskBytes() const
{
    return journal_ ? journal_->bytes() : 0;
}

int UploadBacklog::mendBodies(Mend mend)
{
    mend_ = std::move(mend);
    int changed = 0;
    for (const UploadQueue::Entry &entry : QList<UploadQueue::Entry>(memory_.entries())) {
        if (const std::optional<QString> body = mend_(entry.body))
            changed += memory_.setBody(entry.id, *body);
    }
    return changed;
}

int UploadBacklog::add(UploadQueue::Entry entry)
{
    if (onDisk()) {
        entry.id = journal_->nextId();
        entry.onDisk = journal_->append(entry);
        takeJournalProblem();
        makeRoom(1, entry.body.size(), false);
    }
    total_ += 1;
    countIn(QString(), 1);
    if (!entry.teamUrl.isEmpty())
        countIn(entry.teamUrl, 1);
    int dropped = 0;
    for (const UploadQueue::Entry &old : memory_.push(std::move(entry)).dropped)
        dropped += toDisk(old) ? 0 : 1;
    return dropped + (onDisk() ? enforceCap() : 0);
}

bool UploadBacklog::settle(quint64 id, UploadRoute route, Delivery delivery)
{
    const UploadQueue::Entry *entry = memory_.find(id);
    if (!entry) // dropped while it was on its way
        return false;
    const bool onDisk = entry->onDisk;
    countIn(LaneKey(route, entry->teamUrl), -1);
    const bool left = memory_.setDelivery(id, route, delivery);
    if (left) {
        total_ -= 1;
        tidyDue_ = true;
    }
    if (onDisk && journal_) {
        journal_->settle(id, left ? 'A' : route == UploadRoute::Server ? 'S' : 'T');
        takeJournalProblem();
    }
    return left;
}

void UploadBacklog::refill(const QString &laneKey)
{
    const auto found = spans_.find(laneKey);
    if (found == spans_.end() || found->second.empty() || !onDisk())
        return;
    const auto &entries = memory_.entries();
    const auto inMemory = std::count_if(entries.cbegin(), entries.cend(), [&laneKey](const UploadQueue::Entry &e) {
        return laneKey.isEmpty() ? !Settled(e.server) : e.teamUrl == laneKey && !Settled(e.team);
    });
    if (inMemory >= LowWater)
        return;

    IdSpan &span = found->second;
    const qsizetype segment = std::max<qsizetype>(journal_->segmentOf(span.lo), 0);
    if (journal_->segments().isEmpty() || journal_->segments()[segment].firstId > span.hi) {
        span = IdSpan{};
        return;
    }
    // The census gets there first; and a segment is read for a batch, not for a request or two.
    if (!censused(segment) || !makeRoom(MinBatch, 0, true))
        return;
    const quint64 end = journal_->endOf(segment);
    const JournalContents contents = journal_->read(segment);
    tidyDue_ = true;
    for (const StoredRequest &request : contents.requests) {
        if (request.id < span.lo)
            continue;
        if (request.id > span.hi)
            break;
        if (memory_.contains(request.id))
            continue;
        const Waiting waiting = WaitingOf(request, teamOf_);
        if (!waiting.on(laneKey))
            continue;
        std::optional<UploadQueue::Entry> entry = EntryOf(request);
        if (!entry) {
            qCWarning(lcUpload) << "request" << request.id << "cannot be decoded; it is left out";
            total_ -= 1;
            countIn(QString(), waiting.server ? -1 : 0);
            countIn(waiting.teamUrl, waiting.team ? -1 : 0);
            continue;
        }
        if (!makeRoom(1, entry->body.size(), true)) {
            span.lo = request.id;
            return;
        }
        entry->teamUrl = waiting.teamUrl;
        if (const std::optional<QString> body = mend_ ? mend_(entry->body) : std::nullopt)
            entry->body = *body;
        memory_.insert(std::move(*entry));
    }
    span.lo = end;
}

void UploadBacklog::tidy()
{
    if (!tidyDue_ || !onDisk())
        return;
    tidyDue_ = false;
    // Once all is counted, an endpoint that nothing waits for needs nothing read back.
    if (censusNext_ >= freshFrom_) {
        for (auto &[key, span] : spans_) {
            if (pending_.value(key) == 0)
                span = IdSpan{};
        }
    }
    for (qsizetype i = 0; i < journal_->segments().size();) {
        const quint64 from = journal_->segments()[i].firstId;
        const quint64 to = journal_->endOf(i);
        const bool needed = journal_->isCurrent(i) || !censused(i) || memory_.holdsIdsIn(from, to)
            || std::any_of(spans_.cbegin(), spans_.cend(), [&](const auto &s) { return s.second.meets(from, to); });
        if (needed)
            ++i;
        else
            journal_->remove(i);
    }
}

// One segment a turn: what it still holds is counted, and its team requests are marked for
// reading back.
void UploadBacklog::census()
{
    const auto &segments = journal_->segments();
    const auto next = std::find_if(segments.cbegin(), segments.cend(), [this](const UploadJournal::Segment &s) {
        return s.firstId >= censusNext_;
    });
    if (next == segments.cend() || next->firstId >= freshFrom_) {
        censusNext_ = freshFrom_;
        if (damaged_ > 0)
            emit eventLine(QStringLiteral("%1: %2 damaged record(s) skipped (first in %3)")
                               .arg(QLatin1String(UploadJournal::FolderName)).arg(damaged_).arg(firstDamaged_));
        if (restored_ > 0)
            emit eventLine(QStringLiteral("%1 queued upload(s) restored from %2").arg(restored_).arg(QLatin1String(UploadJournal::FolderName)));
        if (mendable_ > 0)
            emit mended(mendable_);
        return;
    }
    const qsizetype index = next - segments.cbegin();
    const JournalContents contents = journal_->read(index);
    if (!contents.error.isEmpty())
        emit eventLine(QStringLiteral("%1 cannot be read (%2): its queued uploads wait there").arg(next->path, contents.error));
    if (contents.damaged > 0 && damaged_ == 0)
        firstDamaged_ = QStringLiteral("line %1 of %2").arg(contents.firstDamagedLine).arg(next->path);
    damaged_ += contents.damaged;
    for (const StoredRequest &request : contents.requests) {
        const Waiting waiting = WaitingOf(request, teamOf_);
        if (!waiting.any())
            continue;
        total_ += 1;
        restored_ += 1;
        if (mend_) {
            const std::optional<UploadQueue::Entry> entry = EntryOf(request);
            mendable_ += entry && mend_(entry->body) ? 1 : 0;
        }
        countIn(QString(), waiting.server ? 1 : 0);
        if (waiting.team) {
            countIn(waiting.teamUrl, 1);
            spans_[waiting.teamUrl].include(request.id);
        }
    }
    censusNext_ = journal_->endOf(index);
    tidyDue_ = true;
    emit countsChanged();
    QTimer::singleShot(0, this, &UploadBacklog::census);
}

// Segments started by this run need no counting.
bool UploadBacklog::censused(qsizetype segment) const
{
    const quint64 firstId = journal_->segments()[segment].firstId;
    return firstId < censusNext_ || firstId >= freshFrom_;
}

void UploadBacklog::countIn(const QString &laneKey, qint64 delta)
{
    if (delta != 0)
        pending_[laneKey] += delta;
}

// A request is gone from memory and disk: it no longer counts.
void UploadBacklog::forget(const UploadQueue::Entry &entry)
{
    total_ -= 1;
    countIn(QString(), Settled(entry.server) ? 0 : -1);
    if (!entry.teamUrl.isEmpty())
        countIn(entry.teamUrl, Settled(entry.team) ? 0 : -1);
}

// A request that left memory waits on disk for each endpoint it still goes to; without a copy on
// disk it is lost. Returns whether it waits.
bool UploadBacklog::toDisk(const UploadQueue::Entry &entry)
{
    if (!entry.onDisk) {
        forget(entry);
        return false;
    }
    if (!Settled(entry.server))
        spans_[QString()].include(entry.id);
    if (!entry.teamUrl.isEmpty() && !Settled(entry.team))
        spans_[entry.teamUrl].include(entry.id);
    return true;
}

// Moves requests to disk until `requests` more requests of `bytes` in all fit: the oldest that no
// endpoint could take now, then (unless `stuckOnly`) the oldest of all. False when nothing could go.
bool UploadBacklog::makeRoom(int requests, qsizetype bytes, bool stuckOnly)
{
    while (memory_.count() + requests > UploadQueue::Capacity || memory_.bytes() + bytes > UploadQueue::ByteCapacity) {
        const UploadQueue::Entry *victim = memory_.oldest([this](const UploadQueue::Entry &e) {
            return e.onDisk && !e.inFlight() && !sendable_(e);
        });
        if (!victim && !stuckOnly)
            victim = memory_.oldest([](const UploadQueue::Entry &e) { return e.onDisk && !e.inFlight(); });
        if (!victim)
            return false;
        const UploadQueue::Entry leaving = *victim;
        memory_.removeId(leaving.id);
        toDisk(leaving);
    }
    return true;
}

int UploadBacklog::enforceCap()
{
    int dropped = 0;
    while (journal_->bytes() > capBytes_ && !journal_->segments().isEmpty()) {
        if (journal_->isCurrent(0))
            journal_->startNewSegment();
        const quint64 from = journal_->segments().first().firstId;
        const quint64 to = journal_->endOf(0);
        // Requests on their way are answered first.
        const auto &entries = memory_.entries();
        if (std::any_of(entries.cbegin(), entries.cend(), [&](const auto &e) { return e.id >= from && e.id < to && e.inFlight(); }))
            break;
        dropped += dropOldestSegment();
    }
    return dropped;
}

// The oldest segment goes with everything it still held, in memory or not.
int UploadBacklog::dropOldestSegment()
{
    const JournalContents contents = journal_->read(0);
    const bool counted = censused(0);
    const quint64 end = journal_->endOf(0);
    int dropped = 0;
    for (const StoredRequest &request : contents.requests) {
        if (const UploadQueue::Entry *entry = memory_.find(request.id)) {
            const UploadQueue::Entry gone = *entry;
            memory_.removeId(gone.id);
            forget(gone);
            ++dropped;
            continue;
        }
        const Waiting waiting = WaitingOf(request, teamOf_);
        if (!waiting.any())
            continue;
        ++dropped;
        if (!counted)
            continue;
        total_ -= 1;
        countIn(QString(), waiting.server ? -1 : 0);
        countIn(waiting.teamUrl, waiting.team ? -1 : 0);
    }
    for (auto &[key, span] : spans_)
        span.lo = std::max(span.lo, end);
    journal_->remove(0);
    qCDebug(lcUpload) << "disk bound reached:" << dropped << "requests dropped";
    return dropped;
}

void UploadBacklog::takeJournalProblem()
{
    const QString problem = journal_->takeProblem();
    if (!problem.isEmpty())
        emit eventLine(problem);
}
