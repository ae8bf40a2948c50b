#include "equipment/antennacontrol.h"

#include "common/displaytext.h"
#include "hamlib/rotatorlink.h"
#include "timeutil/clock.h"
#include "track/anglemath.h"
#include "track/satview.h"


#include <cmath>

namespace {

constexpr double SearchBack = 3600;        // seconds: a pass in progress is found whole
constexpr double SearchAhead = 12 * 3600;
constexpr double SearchAgain = 600;        // no pass found: look again after
constexpr double LongestLead = 120;        // seconds ahead at most
constexpr double MostSamples = 3000;       // of a pass, for its plan
// The antenna leads the satellite by a little less than the threshold, so that a new position
// starts within the threshold even after the rounding and the moment it takes to go out.
constexpr double LeadShare = 0.9;

QString UtcTime(double utcSeconds)
{
    return UtcTimeText(std::llround(utcSeconds * 1000) / 1000) + QStringLiteral(" UTC");
}

QString PositionText(const AzEl &p)
{
    return QStringLiteral("az %1 el %2").arg(DecimalText(p.azimuth), DecimalText(p.elevation));
}

} // namespace

AntennaControl::AntennaControl(const Clock &clock, const RotatorSettings &settings, QObject *parent)
    : QObject(parent), clock_(clock), settings_(settings), link_(new RotatorLink(this))
{
    const int periodMs = static_cast<int>(std::lround(settings_.period * 1000));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, &AntennaControl::tick);
    connect(link_, &DaemonLink::notice, this, &AntennaControl::notice);
    connect(link_, &DaemonLink::changed, this, &AntennaControl::changed);
    connect(link_, &DaemonLink::closed, this, &AntennaControl::closed);
    if (settings_.address)
        link_->setRemote(settings_.address->host, settings_.address->port);
    link_->setPollInterval(periodMs);
}

AntennaControl::~AntennaControl() = default;

void AntennaControl::setSite(const StationSite &site)
{
    site_ = site;
    pass_.reset();
    nextSearch_ = 0;
}

void AntennaControl::follow(const QString &name, const OrbitalElements &elements)
{
    if (name == name_ && elements == elements_)
        return;
    name_ = name;
    elements_ = elements;
    pass_.reset();
    nextSearch_ = 0;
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
    timer_.stop();
    link_->close(settings_.park);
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

void AntennaControl::tick()
{
    const double now = utcNow();
    // The next check comes a period from now, or as long after as the last one took.
    const double horizon = std::max(settings_.period, lastTick_ > 0 && now > lastTick_ ? now - lastTick_ : 0.0);
    lastTick_ = now;
    if (elements_.MeanMotion == 0) {
        setPhase(Phase::Idle, {});
        return;
    }
    if (pass_ && now > pass_->Los)
        passEnded();
    if (!pass_ && now >= nextSearch_)
        planPass(now);
    if (!pass_)
        return;
    if (now < pass_->Aos - settings_.lead) {
        if (phase_ != Phase::Parked)
            setPhase(Phase::Waiting, {});
        return;
    }
    if (now < pass_->Aos) {
        const AzEl start = RotatorPositionFor(plan_, settings_.limits, {pass_->AosAzimuth, 0});
        setPhase(Phase::PrePositioning, QStringLiteral("to %1 for the pass of %2 at %3")
                                            .arg(PositionText(start), name_, UtcTime(pass_->Aos)));
        command(start);
        return;
    }
    setPhase(Phase::Tracking, QStringLiteral("tracking ") + name_);
    const SkyTrack track = [this](double t) { return satelliteAt(t); };
    if (NeedsNewPosition(track, now, horizon, commanded_, settings_.threshold))
        command(RotatorPositionFor(plan_, settings_.limits,
                                   LeadDirection(track, now, LeadShare * settings_.threshold, LongestLead)));
}

void AntennaControl::planPass(double now)
{
    const auto from = static_cast<UtcSeconds>(std::floor(now));
    const std::vector<Pass> passes = FindPasses(elements_, site_, 0, 0, from - SearchBack, from + SearchAhead);
    for (const Pass &p : passes) {
        if (p.Los < now)
            continue;
        pass_ = p;
        const double step = std::max(1.0, std::ceil((p.Los - p.Aos) / MostSamples));
        std::vector<TimedDirection> samples;
        for (double t = p.Aos; t <= p.Los; t += step)
            samples.push_back({t, satelliteAt(t)});
        plan_ = PlanPass(samples, settings_.limits, settings_.threshold, link_->position());
        // A pass cut by the search (a satellite that stays up) has no AOS to name.
        const QString which = p.Partial() ? name_ + QStringLiteral(" stays up")
                                        : QStringLiteral("pass of %1 at %2").arg(name_, UtcTime(p.Aos));
        emit notice(QStringLiteral("Rotator: %1, highest %2: %3").arg(which, DegreesText(p.MaxElevation), planText(plan_)));
        return;
    }
    nextSearch_ = now + SearchAgain;
}

QString AntennaControl::planText(const PassPlan &plan) const
{
    const RotatorLimits &limits = settings_.limits;
    if (!plan.fits)
        return QStringLiteral("the rotator's stop lies inside the pass, it turns round at ")
               + (plan.turnAt ? UtcTime(*plan.turnAt) : QStringLiteral("its edge"));
    const double from = RotatorPositionFor(plan, limits, {pass_->AosAzimuth, 0}).azimuth;
    const double to = RotatorPositionFor(plan, limits, {pass_->LosAzimuth, 0}).azimuth;
    switch (plan.side) {
    case PassPlan::Side::Direct:
        return QStringLiteral("azimuth %1 to %2").arg(DecimalText(from), DecimalText(to));
    case PassPlan::Side::Flipped:
        return QStringLiteral("flipped, azimuth %1 to %2").arg(DecimalText(from), DecimalText(to));
    case PassPlan::Side::Over:
        return QStringLiteral("over the zenith, azimuth %1 to %2").arg(DecimalText(from), DecimalText(to));
    }
    return {};
}

void AntennaControl::passEnded()
{
    const QString los = QStringLiteral("LOS of ") + name_;
    pass_.reset();
    nextSearch_ = 0;
    if (!settings_.park) {
        setPhase(Phase::Waiting, los);
        return;
    }
    setPhase(Phase::Parked, los + QStringLiteral(", parking at ") + PositionText(*settings_.park));
    command(*settings_.park);
}

void AntennaControl::setPhase(Phase phase, const QString &why)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    if (!why.isEmpty())
        emit notice(QStringLiteral("Rotator: ") + why);
    emit changed();
}

void AntennaControl::command(const AzEl &position)
{
    commanded_ = position;
    link_->point(position);
}

std::optional<AzEl> AntennaControl::lookingAt() const
{
    const std::optional<AzEl> p = link_->position();
    if (!p)
        return std::nullopt;
    if (p->elevation > 90)
        return AzEl{Wrap360(p->azimuth + 180), 180 - p->elevation};
    return AzEl{Wrap360(p->azimuth), p->elevation};
}

QString AntennaControl::statusLine() const
{
    const std::optional<AzEl> read = link_->position();
    QString line = QStringLiteral("Rotator %1: %2").arg(link_->remote(), read ? PositionText(*read) : QStringLiteral("position not known"));
    if (commanded_)
        line += QStringLiteral(" -> ") + PositionText(*commanded_);
    switch (phase_) {
    case Phase::Idle: line += QStringLiteral(", no satellite"); break;
    case Phase::Waiting:
        line += pass_ ? QStringLiteral(", next pass of %1 at %2").arg(name_, UtcTime(pass_->Aos))
                      : QStringLiteral(", no pass of %1 within 12 h").arg(name_);
        break;
    case Phase::PrePositioning: line += QStringLiteral(", ready for ") + name_; break;
    case Phase::Tracking: line += QStringLiteral(", tracking ") + name_; break;
    case Phase::Parked: line += QStringLiteral(", parked"); break;
    }
    line += QStringLiteral("; ") + link_->conditionText();
    if (link_->errorCount() > 0)
        line += QStringLiteral("; %1 errors, last: %2").arg(link_->errorCount()).arg(link_->lastError());
    return line;
}
