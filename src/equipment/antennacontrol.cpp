/*
 * Drives the antenna rotator from a timer. Each `tick` reads the clock, ends a pass after LOS,
 * searches for the next pass when one is due, and then either waits, pre-positions at the AOS
 * direction or tracks the satellite. While tracking, a lead position goes out only when the
 * predicted direction drifts past the threshold from the one last commanded. The limits come from
 * conf.ini, narrowed by the reach the daemon reports and by a refused flip, and are shifted into
 * true azimuth. A change of limits re-plans the current pass and sends the position again.
 * Positions are kept in true azimuth throughout, and the azimuth offset is added only in
 * `command`.
 */
#include "equipment/antennacontrol.h"

#include "common/displaytext.h"
#include "hamlib/rotatorlink.h"
#include "timeutil/clock.h"
#include "track/anglemath.h"
#include "track/satview.h"


#include <algorithm>
#include <cmath>

namespace {

// The search window runs from floor(now) minus this to floor(now) plus SearchAhead; statusLine's
// "within 12 h" text states SearchAhead in words, so the two change together.
constexpr double SearchBack = 3600;        // seconds: a pass in progress is found whole
constexpr double SearchAhead = 12 * 3600;
// planPass sets nextSearch_ to now plus this when nothing is found, so an empty sky is searched
// again at most every ten minutes.
constexpr double SearchAgain = 600;        // no pass found: look again after
// If the satellite moves less than the lead threshold within this time, LeadDirection returns its
// position this far ahead.
constexpr double LongestLead = 120;        // seconds ahead at most
// makePlan's step is max(1, ceil(duration / 3000)) seconds: a 600 s pass is sampled every second,
// a 7200 s stretch every 3 s.
constexpr double MostSamples = 3000;       // of a pass, for its plan
// The antenna leads the satellite by a little less than the threshold, so that a new position
// starts within the threshold even after the rounding and the moment it takes to go out.
constexpr double LeadShare = 0.9;

QString PositionText(const AzEl &p)
{
    return QStringLiteral("az %1 el %2").arg(DecimalText(p.azimuth), DecimalText(p.elevation));
}

// Empty for None; PlanWay calls it only when the plan holds at a stop.
QString HoldText(PassPlan::Hold hold)
{
    switch (hold) {
    case PassPlan::Hold::Start: return QStringLiteral("the start");
    case PassPlan::Hold::End: return QStringLiteral("the end");
    case PassPlan::Hold::StartAndEnd: return QStringLiteral("the start and the end");
    case PassPlan::Hold::None: break;
    }
    return {};
}

// The way the rotator takes through the pass, and what it costs when its stop lies inside it.
QString PlanWay(const PassPlan &plan, const RotatorLimits &limits, const AzEl &aos, const AzEl &los)
{
    // Turning round is reported when a turn time was found, or when the pass does not fit and no
    // hold was chosen; in the second case there is no time to name, so the text says "its edge".
    if (plan.turnAt || (!plan.fits && plan.hold == PassPlan::Hold::None))
        return QStringLiteral("the rotator's stop lies inside the pass, it turns round at %1 (about %2 s lost)")
            .arg(plan.turnAt ? UtcClockText(*plan.turnAt) : QStringLiteral("its edge"))
            .arg(std::lround(plan.lostSeconds));
    // AOS and LOS directions mapped through the plan's window and limits_, so these are true
    // azimuths, as the limits are.
    const double from = RotatorPositionFor(plan, limits, aos).azimuth;
    const double to = RotatorPositionFor(plan, limits, los).azimuth;
    QString text = QStringLiteral("azimuth %1 to %2").arg(DecimalText(from), DecimalText(to));
    if (plan.side == PassPlan::Side::Flipped)
        text = QStringLiteral("flipped, ") + text;
    else if (plan.side == PassPlan::Side::Over)
        text = QStringLiteral("over the zenith, ") + text;
    if (plan.hold != PassPlan::Hold::None)
        text += QStringLiteral(", waiting at the stop for %1 of the pass rather than turning round: about %2 s lost, %3 off at most")
                    .arg(HoldText(plan.hold)).arg(std::lround(plan.lostSeconds)).arg(DegreesText(plan.lostDegrees));
    return text;
}

// A rotator position as a direction on the sky: past 90 degrees of elevation the antenna looks the
// other way, and overwound azimuths come back into 0 to 360.
std::optional<AzEl> OnTheSky(const std::optional<AzEl> &p)
{
    if (!p)
        return std::nullopt;
    // Example: rotator az 30, el 120 shows on the sky as az 210, el 60.
    if (p->elevation > 90)
        return AzEl{Wrap360(p->azimuth + 180), 180 - p->elevation};
    return AzEl{Wrap360(p->azimuth), p->elevation};
}

} // namespace

AntennaControl::AntennaControl(const Clock &clock, const RotatorSettings &settings, QObject *parent)
    : QObject(parent), clock_(clock), settings_(settings), link_(new RotatorLink(this))
{
    // The period in seconds becomes whole milliseconds (0.25 gives 250), used both for the timer
    // and for the link's polling.
    const int periodMs = static_cast<int>(std::lround(settings_.period * 1000));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, &AntennaControl::tick);
    connect(link_, &DaemonLink::notice, this, &AntennaControl::notice);
    connect(link_, &DaemonLink::changed, this, &AntennaControl::changed);
    connect(link_, &DaemonLink::closed, this, &AntennaControl::closed);
    // Every reach the daemon reports narrows the limits again, and every exchange is checked for a
    // refused flip.
    connect(link_, &RotatorLink::reachRead, this, &AntennaControl::takeReach);
    connect(link_, &DaemonLink::exchanged, this, &AntennaControl::takeRefusal);
    // Before any reach is read these are conf.ini's limits shifted by the azimuth offset.
    limits_ = reachableLimits();
    // Without ROTATOR the link gets no remote, and start returns early, so tick never runs.
    if (settings_.address)
        link_->setRemote(settings_.address->host, settings_.address->port);
    link_->setPollInterval(periodMs);
}

AntennaControl::~AntennaControl() = default;

void AntennaControl::setSite(const StationSite &site)
{
    site_ = site;
    // A new site invalidates the pass; nextSearch_ of 0 makes the next tick search at once.
    pass_.reset();
    nextSearch_ = 0;
}

void AntennaControl::follow(const QString &name, const OrbitalElements &elements)
{
    // The same name and elements keep the pass and plan already made.
    if (name == name_ && elements == elements_)
        return;
    name_ = name;
    elements_ = elements;
    pass_.reset();
    nextSearch_ = 0;
    // Only when started: tick at once, so the new satellite is searched now rather than a period
    // later.
    if (timer_.isActive())
        tick();
}

void AntennaControl::start()
{
    if (!settings_.address)
        return;
    link_->start();
    timer_.start();
    tick();
}

void AntennaControl::close()
{
    // The timer stops first, so no tick sends a position while the link closes.
    timer_.stop();
    link_->close(settings_.park);
}

void AntennaControl::halt()
{
    // With hand_ no longer Following, tick returns before commanding anything; clearing commanded_
    // leaves the status and figures without a target.
    setHand(Hand::Stopped, QStringLiteral("stopped by hand"));
    link_->halt();
    commanded_.reset();
}

void AntennaControl::park()
{
    const AzEl at = parkDirection();
    setHand(Hand::Parked, QStringLiteral("parked by hand at ") + PositionText(at));
    command(at);
}

void AntennaControl::followAgain()
{
    // commandAgain clears commanded_, so the next tick sends a position whatever the threshold
    // says.
    setHand(Hand::Following, QStringLiteral("following again"));
    commandAgain();
}

void AntennaControl::setHand(Hand hand, const QString &why)
{
    // The same hand again emits neither notice nor changed.
    if (hand == hand_)
        return;
    hand_ = hand;
    emit notice(QStringLiteral("Rotator: ") + why);
    emit changed();
}

// ROTATOR_PARK is the rotator's own position; without it, azimuth 0 on the horizon.
AzEl AntennaControl::parkDirection() const
{
    // The fallback is azimuth 0 clamped into conf.ini's range (azMin 90 gives 90). Subtracting the
    // offset gives a true azimuth that command turns back into the rotator's: park 180 with offset
    // 10 becomes 170 and goes out as 180.
    const AzEl rotator = settings_.park.value_or(AzEl{std::clamp(0.0, settings_.limits.azMin, settings_.limits.azMax), 0});
    return {rotator.azimuth - settings_.azimuthOffset, rotator.elevation};
}

// A new connection (the daemon may have started over) or new limits: the position for now goes
// out first, not the one wanted before.
void AntennaControl::commandAgain()
{
    commanded_.reset();
    if (timer_.isActive())
        tick();
}

// conf.ini's limits within what the daemon says the rotator reaches; each setting it cannot do
// named once.
RotatorLimits AntennaControl::reachableLimits()
{
    RotatorLimits l = settings_.limits;
    // `above` marks a maximum: it is kept while at most the reach and a minimum while at least it.
    // Example: ROTATOR_AZ_MAX 450 with reach 360 becomes 360.
    const auto narrow = [this](double &setting, double reach, bool above, const char *key) {
        if (above ? setting <= reach : setting >= reach)
            return;
        const QString line = QStringLiteral("Rotator: %1 %2 is beyond what the rotator reaches (%3): %3 taken")
                                 .arg(QLatin1String(key), DecimalText(setting), DecimalText(reach));
        // A key is named only once for the object's life, however often the reach is read again.
        if (!named_.contains(QLatin1String(key))) {
            named_ << QLatin1String(key);
            emit notice(line);
        }
        setting = reach;
    };
    // Until the daemon reports its reach, conf.ini's limits stand unnarrowed.
    if (const std::optional<RotatorReach> reach = link_->reach()) {
        narrow(l.azMin, reach->azMin, false, "ROTATOR_AZ_MIN");
        narrow(l.azMax, reach->azMax, true, "ROTATOR_AZ_MAX");
        narrow(l.elMax, reach->elMax, true, "ROTATOR_EL_MAX");
    }
    // After a refused flip, RotatorPositionFor clamps every elevation to 90 at most.
    if (flipRefused_)
        l.elMax = std::min(l.elMax, 90.0);
    // The limits become true azimuths like the plans: rotator 0 to 450 with offset 10 becomes -10
    // to 440.
    l.azMin -= settings_.azimuthOffset;
    l.azMax -= settings_.azimuthOffset;
    return l;
}

void AntennaControl::takeReach()
{
    const RotatorLimits limits = reachableLimits();
    // Only changed limits re-plan the pass; the position is sent again in either case.
    if (!(limits.azMin == limits_.azMin && limits.azMax == limits_.azMax && limits.elMax == limits_.elMax)) {
        limits_ = limits;
        if (pass_)
            makePlan();
    }
    commandAgain();
}

// A flip position the daemon refuses (it reaches no elevation over 90 whatever it says): the
// pass is planned again without.
void AntennaControl::takeRefusal(const DaemonCommand &command, const DaemonReply &reply)
{
    // Only a refused "P" (set position) matters, and only once, and only while the limits still
    // allow more than 90.
    if (command.name != "P" || !RefusesTheValue(reply.code) || flipRefused_ || limits_.elMax <= 90)
        return;
    // The arguments are "az el"; the second field is the elevation that was refused.
    const double elevation = command.arguments.split(' ').value(1).toDouble();
    if (elevation <= 90)
        return;
    flipRefused_ = true;
    emit notice(QStringLiteral("Rotator: elevation %1 refused, the rotator does not tilt over: no flip from now on")
                    .arg(DecimalText(elevation)));
    // reachableLimits now caps elMax at 90, so the pass is planned again on the direct side and
    // the position resent.
    limits_ = reachableLimits();
    if (pass_)
        makePlan();
    commandAgain();
}

double AntennaControl::utcNow() const
{
    return clock_.now().toMSecsSinceEpoch() / 1000.0;
}

AzEl AntennaControl::satelliteAt(double utcSeconds) const
{
    const SatView view = SatViewAt(elements_, site_, utcSeconds);
    return {view.Azimuth, view.Elevation};
}

// Where the antenna looks for the satellite: below ROTATOR_MIN_EL where it comes up or went down.
AzEl AntennaControl::antennaAt(double utcSeconds) const
{
    return AboveLowSky(low_, utcSeconds, satelliteAt(utcSeconds));
}

void AntennaControl::tick()
{
    const double now = utcNow();
    // The next check comes a period from now, or as long after as the last one took.
    const double horizon = std::max(settings_.period, lastTick_ > 0 && now > lastTick_ ? now - lastTick_ : 0.0);
    lastTick_ = now;
    // No satellite: phase Idle, and nothing is commanded.
    if (elements_.MeanMotion == 0) {
        setPhase(Phase::Idle, {});
        return;
    }
    // Stopped or parked by hand: the pass neither ends nor advances, and the phase stays as it
    // was.
    if (hand_ != Hand::Following)
        return;
    // passEnded resets nextSearch_ to 0, so the next pass is searched in this same tick.
    if (pass_ && now > pass_->Los)
        passEnded();
    if (!pass_ && now >= nextSearch_)
        planPass(now);
    if (!pass_)
        return;
    // Earlier than lead seconds before AOS (with lead 120 and AOS at 1000, before 880) it waits. A
    // Parked phase stays Parked, so the status keeps saying so until pre-positioning.
    if (now < pass_->Aos - settings_.lead) {
        if (phase_ != Phase::Parked)
            setPhase(Phase::Waiting, {});
        return;
    }
    // Within the lead time the start position is computed and sent on every tick; the phase notice
    // appears only once, since setPhase ignores an unchanged phase.
    if (now < pass_->Aos) {
        const AzEl start = RotatorPositionFor(plan_, limits_, AboveLowSky(low_, pass_->Aos, {pass_->AosAzimuth, 0}));
        setPhase(Phase::PrePositioning, QStringLiteral("to %1 for the pass of %2 at %3")
                                            .arg(PositionText(start), name_, UtcClockText(pass_->Aos)));
        command(start);
        return;
    }
    setPhase(Phase::Tracking, QStringLiteral("tracking ") + name_);
    // The track is the antenna's direction, including the low-sky waiting, so both the threshold
    // test and the lead use it.
    const SkyTrack track = [this](double t) { return antennaAt(t); };
    // A position goes out when nothing is commanded, or when the direction horizon seconds ahead
    // lies more than the threshold from the one commanded.
    if (!NeedsNewPosition(track, now, horizon, commanded_, settings_.threshold))
        return;
    // The lead stops at 0.9 of the threshold (4.5 degrees for 5) and at 120 s ahead, and is mapped
    // through the plan's side, window and limits.
    const AzEl next = RotatorPositionFor(plan_, limits_, LeadDirection(track, now, LeadShare * settings_.threshold, LongestLead));
    // A jump of more than 180 degrees in azimuth is the plan's turn round; its duration is the
    // jump divided by AssumedTurnRate.
    if (plan_.turnAt && commanded_ && std::abs(next.azimuth - commanded_->azimuth) > 180)
        emit notice(QStringLiteral("Rotator: turning round now (about %1 s)")
                        .arg(std::lround(std::abs(next.azimuth - commanded_->azimuth) / AssumedTurnRate)));
    command(next);
}

void AntennaControl::planPass(double now)
{
    const auto from = static_cast<UtcSeconds>(std::floor(now));
    const std::vector<Pass> passes = FindPasses(elements_, site_, from - SearchBack, from + SearchAhead);
    for (const Pass &p : passes) {
        // Passes already over are skipped, and the first one still running or ahead in the
        // returned order is taken; because the search starts an hour back, a pass under way keeps
        // its real AOS.
        if (p.Los < now)
            continue;
        pass_ = p;
        makePlan();
        return;
    }
    nextSearch_ = now + SearchAgain;
}

void AntennaControl::makePlan()
{
    const Pass &p = *pass_;
    const double step = std::max(1.0, std::ceil((p.Los - p.Aos) / MostSamples));
    std::vector<TimedDirection> samples;
    // Samples run from AOS in whole steps; LOS itself is sampled only when the duration is a
    // multiple of the step.
    for (double t = p.Aos; t <= p.Los; t += step)
        samples.push_back({t, satelliteAt(t)});
    // low_ is derived from the satellite's own directions before they are replaced by the
    // antenna's.
    low_ = LowSkyOf(samples, settings_.minElevation);
    for (TimedDirection &s : samples)
        s.direction = AboveLowSky(low_, s.time, s.direction);
    // The current reading, in true azimuth, lets the plan count the turn to the pass's start; when
    // it is unknown the plan has no starting point to count from.
    plan_ = PlanPass(samples, limits_, settings_.threshold, readPosition());
    // A pass cut by the search (a satellite that stays up) has no AOS to name.
    const QString which = p.Partial() ? name_ + QStringLiteral(" stays up")
                                    : QStringLiteral("pass of %1 at %2").arg(name_, UtcClockText(p.Aos));
    emit notice(QStringLiteral("Rotator: %1, highest %2: %3").arg(which, DegreesText(p.MaxElevation), planText(plan_)));
}

QString AntennaControl::planText(const PassPlan &plan) const
{
    // Uses pass_, so planText may only be called while a pass is held, as makePlan does.
    QString text = PlanWay(plan, limits_, AboveLowSky(low_, pass_->Aos, {pass_->AosAzimuth, 0}),
                           AboveLowSky(low_, pass_->Los, {pass_->LosAzimuth, 0}));
    // Noted when conf.ini allows a flip but the narrowed limits no longer do.
    if (settings_.limits.canFlip() && !limits_.canFlip())
        text += QStringLiteral("; no flip, the rotator reaches elevation %1 at most").arg(DecimalText(limits_.elMax));
    if (settings_.minElevation > 0)
        text += QStringLiteral("; below %1 it waits at azimuth %2").arg(DegreesText(settings_.minElevation), DecimalText(low_.entry.azimuth));
    return text;
}

void AntennaControl::passEnded()
{
    const QString los = QStringLiteral("LOS of ") + name_;
    pass_.reset();
    nextSearch_ = 0;
    // Without ROTATOR_PARK the antenna stays where the pass left it.
    if (!settings_.park) {
        setPhase(Phase::Waiting, los);
        return;
    }
    // The notice shows ROTATOR_PARK as written (the rotator's own azimuth), while the command is
    // the true-azimuth parkDirection.
    setPhase(Phase::Parked, los + QStringLiteral(", parking at ") + PositionText(*settings_.park));
    command(parkDirection());
}

void AntennaControl::setPhase(Phase phase, const QString &why)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    // The link is hurried only while pre-positioning or tracking, and this changes only with the
    // phase.
    link_->setHurried(phase == Phase::PrePositioning || phase == Phase::Tracking);
    if (!why.isEmpty())
        emit notice(QStringLiteral("Rotator: ") + why);
    emit changed();
}

void AntennaControl::command(const AzEl &position)
{
    // commanded_ stays in true azimuth; the offset is added only on the way out, so true 170 with
    // offset 10 goes out as 180.
    commanded_ = position;
    link_->point({position.azimuth + settings_.azimuthOffset, position.elevation});
}

// The rotator's reading as the antenna's true azimuth.
std::optional<AzEl> AntennaControl::readPosition() const
{
    const std::optional<AzEl> p = link_->position();
    if (!p)
        return std::nullopt;
    // The reverse of command: rotator 180 with offset 10 reads as true 170.
    return AzEl{p->azimuth - settings_.azimuthOffset, p->elevation};
}

std::optional<AzEl> AntennaControl::lookingAt() const
{
    return OnTheSky(readPosition());
}

RotatorFigures AntennaControl::figures() const
{
    const std::optional<AzEl> read = readPosition();
    // The pointing error compares reading and command, both in true azimuth, and is absent when
    // either is unknown.
    return {link_->isAnswering(), lookingAt(), OnTheSky(commanded_),
            read && commanded_ ? std::optional<double>(SkySeparation(*read, *commanded_)) : std::nullopt,
            link_->errorCount()};
}

QString AntennaControl::statusLine() const
{
    const std::optional<AzEl> read = readPosition();
    QString line = QStringLiteral("Rotator %1: %2").arg(link_->remote(), read ? PositionText(*read) : QStringLiteral("position not known"));
    if (commanded_)
        line += QStringLiteral(" -> ") + PositionText(*commanded_);
    switch (phase_) {
    case Phase::Idle: line += QStringLiteral(", no satellite"); break;
    case Phase::Waiting:
        // Waiting without a pass means the last search over the 12-hour window found none.
        line += pass_ ? QStringLiteral(", next pass of %1 at %2").arg(name_, UtcClockText(pass_->Aos))
                      : QStringLiteral(", no pass of %1 within 12 h").arg(name_);
        break;
    case Phase::PrePositioning: line += QStringLiteral(", ready for ") + name_; break;
    case Phase::Tracking: line += QStringLiteral(", tracking ") + name_; break;
    case Phase::Parked: line += QStringLiteral(", parked"); break;
    }
    if (hand_ == Hand::Stopped)
        line += QStringLiteral(", stopped by hand");
    else if (hand_ == Hand::Parked)
        line += QStringLiteral(", parked by hand");
    line += QStringLiteral("; ") + link_->conditionText();
    if (link_->errorCount() > 0)
        line += QStringLiteral("; %1 errors, last: %2").arg(link_->errorCount()).arg(link_->lastError());
    return line;
}
