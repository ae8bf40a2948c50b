#include "equipment/radiocontrol.h"

#include "common/displaytext.h"
#include "hamlib/riglink.h"
#include "equipment/doppler.h"
#include "timeutil/clock.h"
#include "track/passsearch.h"
#include "track/satview.h"

#include <cmath>

// One radio's dial: the receiver's for the downlink, the transmitter's for the uplink.
struct RadioControl::Dial {
    RigLink *link = nullptr;
    bool uplink = false;
    std::optional<qint64> baseHz;  // the satellite's own frequency
    QString mode;                  // empty: left as it is
    qint64 passbandHz = 0;
    std::optional<qint64> sentHz;
    double sentAt = 0;
    std::optional<qint64> knownHz;  // where the dial stands: set by us, or found turned and kept
    qint64 offsetHz = 0;           // the operator's turn of the dial
    qint64 loHz = 0;               // the converter's oscillator between it and the antenna
};

namespace {

constexpr double NextAosWithin = 24 * 3600;  // seconds: the next AOS within
// Before AOS by this much a lost connection is tried again in a hurry.
constexpr double HurryBeforeAos = 120;


QString Signed(qint64 hz)
{
    return (hz > 0 ? QStringLiteral("+") : QString()) + QString::number(hz);
}

} // namespace

RadioControl::RadioControl(const Clock &clock, const RigSettings &settings, QObject *parent)
    : QObject(parent), clock_(clock), settings_(settings), down_(std::make_unique<Dial>())
{
    const int periodMs = static_cast<int>(std::lround(settings_.period * 1000));
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, &RadioControl::tick);
    const auto wire = [this, periodMs](Dial &dial, const QString &what, const std::optional<DaemonAddress> &address) {
        dial.link = new RigLink(what, this);
        if (address)
            dial.link->setRemote(address->host, address->port);
        dial.link->setPollInterval(periodMs);
        connect(dial.link, &DaemonLink::notice, this, &RadioControl::notice);
        connect(dial.link, &DaemonLink::changed, this, &RadioControl::changed);
        connect(dial.link, &RigLink::frequencyRead, this, [this, &dial](qint64 hz) { takeReading(dial, hz); });
        connect(dial.link, &DaemonLink::renewed, this, [&dial] { dial.knownHz.reset(); });  // it may have started over
        connect(dial.link, &DaemonLink::exchanged, this, [&dial](const DaemonCommand &c, const DaemonReply &r) {
            if (c.name == "F" && r.code == 0)
                dial.knownHz = c.arguments.toLongLong();
        });
        connect(dial.link, &DaemonLink::closed, this, [this] {
            if (--open_ == 0)
                emit closed();
        });
    };
    wire(*down_, QStringLiteral("Radio"), settings_.receiver);
    down_->loHz = settings_.downlinkLoHz;
    if (settings_.transmitter) {
        up_ = std::make_unique<Dial>();
        up_->uplink = true;
        up_->loHz = settings_.uplinkLoHz;
        wire(*up_, QStringLiteral("Uplink radio"), settings_.transmitter);
    }
}

RadioControl::~RadioControl() = default;

RigLink &RadioControl::receiver()
{
    return *down_->link;
}

RigLink *RadioControl::transmitter()
{
    return up_ ? up_->link : nullptr;
}

qint64 RadioControl::dialOffset(bool uplink) const
{
    const Dial *dial = uplink ? up_.get() : down_.get();
    return dial ? dial->offsetHz : 0;
}

void RadioControl::setSite(const StationSite &site)
{
    site_ = site;
}

double RadioControl::utcNow() const
{
    return clock_.now().toMSecsSinceEpoch() / 1000.0;
}

void RadioControl::follow(const QString &name, const OrbitalElements &elements, const std::optional<RadioPlan> &plan)
{
    name_ = name;
    elements_ = elements;
    for (Dial *dial : {down_.get(), up_.get()}) {
        if (!dial)
            continue;
        dial->baseHz = plan ? (dial->uplink ? plan->uplinkHz : std::optional<qint64>(plan->downlinkHz)) : std::nullopt;
        dial->mode = plan ? (dial->uplink ? plan->uplinkMode : plan->mode) : QString();
        dial->passbandHz = plan && !dial->uplink ? plan->passbandHz : 0;
        dial->offsetHz = 0;
        dial->sentHz.reset();
        dial->knownHz.reset();
    }
    if (timer_.isActive())
        tuneFromScratch();
}

// The mode and the dial at once, whether the satellite is up or not.
void RadioControl::tuneFromScratch()
{
    if (elements_.MeanMotion == 0)
        return;
    const double now = utcNow();
    above_ = SatViewAt(elements_, site_, now).Elevation > 0;
    findNextAos(now);
    for (Dial *dial : {down_.get(), up_.get()}) {
        if (dial) {
            setModeOf(*dial);
            tune(*dial, now, true);
        }
    }
}

void RadioControl::start()
{
    if (!settings_.receiver)
        return;
    down_->link->start();
    if (up_)
        up_->link->start();
    timer_.start();
    tuneFromScratch();
}

void RadioControl::close()
{
    timer_.stop();
    open_ = up_ ? 2 : 1;
    down_->link->close();
    if (up_)
        up_->link->close();
}

void RadioControl::tick()
{
    if (elements_.MeanMotion == 0)
        return;
    const double now = utcNow();
    const bool above = SatViewAt(elements_, site_, now).Elevation > 0;
    const bool aos = above && !above_;
    const bool los = !above && above_;
    above_ = above;
    if (los) {
        findNextAos(now);
        emit changed();
    }
    const bool hurried = above || (nextAos_ && *nextAos_ - now < HurryBeforeAos);
    for (Dial *dial : {down_.get(), up_.get()}) {
        if (dial)
            dial->link->setHurried(hurried);
    }
    if (!above)
        return;  // between passes the dial is the operator's
    for (Dial *dial : {down_.get(), up_.get()}) {
        if (!dial)
            continue;
        if (aos)
            setModeOf(*dial);
        tune(*dial, now, false);
    }
}

void RadioControl::setModeOf(Dial &dial)
{
    if (dial.baseHz && !dial.mode.isEmpty())
        dial.link->setMode(dial.mode, dial.passbandHz);
}

// The satellite's frequency shifted by the Doppler effect at `time`, less its own.
double RadioControl::dopplerAt(const Dial &dial, double time) const
{
    const double rangeRate = SatViewAt(elements_, site_, time).RangeRate;
    return (dial.uplink ? UplinkDial(*dial.baseHz, rangeRate) : DownlinkDial(*dial.baseHz, rangeRate)) - *dial.baseHz;
}

// The shift while the satellite is heard; nothing between passes or without a frequency.
std::optional<double> RadioControl::dopplerNow(const Dial &dial) const
{
    if (!above_ || !dial.baseHz || elements_.MeanMotion == 0)
        return std::nullopt;
    return dopplerAt(dial, utcNow());
}

// The dial for the moment `time`: the shifted frequency through the converter, plus the
// operator's offset.
qint64 RadioControl::dialAt(const Dial &dial, double time) const
{
    return std::llround(ConvertedDial(*dial.baseHz + dopplerAt(dial, time), dial.loHz)) + dial.offsetHz;
}

// A dial set now stands for a period: set for its middle, it is never off by more than half the
// period's change. Between passes it waits for the next AOS.
double RadioControl::dialMoment(double now) const
{
    if (!above_ && nextAos_)
        return *nextAos_;
    return now + settings_.period / 2;
}

void RadioControl::findNextAos(double now)
{
    nextAos_.reset();
    const auto from = static_cast<UtcSeconds>(std::floor(now));
    for (const Pass &p : FindPasses(elements_, site_, from, from + static_cast<UtcSeconds>(NextAosWithin))) {
        if (p.Aos > now && !p.UpAtStart) {
            nextAos_ = double(p.Aos);
            return;
        }
    }
}

void RadioControl::tune(Dial &dial, double now, bool force)
{
    if (!dial.baseHz)
        return;
    const qint64 hz = dialAt(dial, dialMoment(now));
    if (!force && !DialChangeDue(dial.sentHz, hz, settings_.step, now - dial.sentAt, settings_.period))
        return;
    if (dial.link->setFrequency(hz)) {
        dial.sentHz = hz;
        dial.sentAt = now;
    }
}

// The dial is read before each change: a turn by the operator is found here. A change waiting for
// this reading then goes out worked out for now, the moment it takes effect, offset and all.
void RadioControl::takeReading(Dial &dial, qint64 hz)
{
    if (!dial.baseHz)
        return;
    const qint64 offset = DialOffsetAfterReading(dial.offsetHz, dial.knownHz, hz, settings_.step);
    if (offset != dial.offsetHz && !settings_.keepDialOffset) {
        dial.sentHz.reset();  // the next check tunes it back
    } else if (offset != dial.offsetHz) {
        dial.offsetHz = offset;
        dial.sentHz = hz;
        dial.knownHz = hz;
        emit notice(QStringLiteral("%1: the dial was turned to %2 Hz, offset %3 Hz kept")
                        .arg(dial.uplink ? QStringLiteral("Uplink radio") : QStringLiteral("Radio"),
                             QString::number(hz), Signed(offset)));
        emit changed();
    }
    if (dial.link->frequencyPending()) {
        const qint64 dialNow = dialAt(dial, dialMoment(utcNow()));
        if (dial.link->setFrequency(dialNow))
            dial.sentHz = dialNow;
    }
}

std::optional<RadioFigures> RadioControl::figures(bool uplink) const
{
    const Dial *dial = uplink ? up_.get() : down_.get();
    if (!dial)
        return std::nullopt;
    return RadioFigures{uplink, dial->link->isAnswering(), dial->link->frequency(), dopplerNow(*dial), dial->link->errorCount()};
}

QString RadioControl::statusLine(bool uplink) const
{
    const Dial *dial = uplink ? up_.get() : down_.get();
    if (!dial)
        return {};
    const std::optional<qint64> read = dial->link->frequency();
    QString line = (uplink ? QStringLiteral("Uplink radio ") : QStringLiteral("Radio ")) + dial->link->remote()
                   + QStringLiteral(": dial ") + (read ? QString::number(*read) + QStringLiteral(" Hz") : QStringLiteral("not known"));
    if (dial->sentHz)
        line += QStringLiteral(" -> %1 Hz").arg(*dial->sentHz);
    if (dial->baseHz && elements_.MeanMotion != 0) {
        // The shift only while it is heard; between passes the one it will start with.
        if (const std::optional<double> doppler = dopplerNow(*dial))
            line += QStringLiteral(", Doppler %1 Hz").arg(Signed(std::llround(*doppler)));
        else if (nextAos_)
            line += QStringLiteral(", Doppler at AOS %1: %2 Hz").arg(UtcClockText(std::round(*nextAos_)), Signed(std::llround(dopplerAt(*dial, *nextAos_))));
        else
            line += QStringLiteral(", no pass within 24 h");
        if (dial->offsetHz != 0)
            line += QStringLiteral(", offset %1 Hz").arg(Signed(dial->offsetHz));
        if (!dial->mode.isEmpty())
            line += QStringLiteral(", ") + dial->mode;
        line += QStringLiteral(" for ") + name_;
    } else if (!dial->baseHz) {
        line += QStringLiteral(", no frequency for ") + (name_.isEmpty() ? QStringLiteral("the satellite") : name_);
    }
    line += QStringLiteral("; ") + dial->link->conditionText();
    if (dial->link->errorCount() > 0)
        line += QStringLiteral("; %1 errors, last: %2").arg(dial->link->errorCount()).arg(dial->link->lastError());
    return line;
}
