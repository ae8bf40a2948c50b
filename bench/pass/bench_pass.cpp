// Runs a whole pass of the sample ISS elements against Debian's rotctld and two rigctld with their
// dummy models, the station's antenna and radio controls driven by a clock set before AOS, and
// prints how closely the antenna and the dials followed the satellite: the figures the tests check
// over three minutes, here from pre-positioning to LOS. First it measures the dummy rotator's speed.
#include "equipment/hamlibpass.h"
#include "equipment/doppler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>

namespace {

struct Options {
    // A clock speed multiplier; periods are divided by it.
    double rate = 1;
    double threshold = 5;
    double period = 1;
    qint64 step = 10;
    // Passed to SamplePass to pick the pass.
    double lowest = 50, highest = 70;
};

// The dial frequencies the Doppler report compares each F command against.
constexpr qint64 DownlinkHz = 437'800'000;
constexpr qint64 UplinkHz = 145'990'000;
constexpr AzEl SpeedTarget{60, 60};

struct Spread {
    double p50 = 0, p95 = 0, max = 0;
};

// Takes a copy, so sorting leaves the caller's values alone. With 200 values it returns v[100],
// v[190] and v[199]; an empty vector gives all zeros.
Spread SpreadOf(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 95 / 100], v.back()};
}

void PrintSpread(const char *what, const Spread &s)
{
    std::printf("%s p50 %.2f  p95 %.2f  max %.2f deg", what, s.p50, s.p95, s.max);
}

class PassBench : public QObject {
public:
    explicit PassBench(const Options &o) : options_(o) {}

    void start()
    {
        // measureSpeed runs once, when the third daemon reports listening.
        for (HamlibDaemon *d : {&rotctld_, &rig_, &rigTx_}) {
            connect(d, &HamlibDaemon::listening, this, [this] {
                if (++listening_ == 3)
                    measureSpeed();
            });
            d->start();
        }
    }

private:
    // The dummy turns at a finite speed: from 0 0 to SpeedTarget, read back every 100 ms.
    void measureSpeed()
    {
        speedLink_.setRemote(QStringLiteral("127.0.0.1"), rotctld_.port());
        speedLink_.setPollInterval(100);
        connect(&speedLink_, &RotatorLink::positionRead, this, [this](const AzEl &p) {
            // The timer starts at the first read-back with azimuth above 0, so time spent before
            // the rotator moves is left out.
            if (!moving_.isValid() && p.azimuth > 0)
                moving_.start();
            // Needs an exact match with the target. The check on passRun_ stops a later read-back
            // from starting the pass a second time.
            if (p == SpeedTarget && moving_.isValid() && !passRun_) {
                const double seconds = moving_.elapsed() / 1000.0;
                // The speed is computed from azimuth alone and printed for both axes.
                std::printf("dummy rotator: about %.1f deg/s in azimuth and in elevation (0 0 to %.0f %.0f in %.1f s)\n",
                            SpeedTarget.azimuth / seconds, SpeedTarget.azimuth, SpeedTarget.elevation, seconds);
                speedLink_.stop();
                runPass();
            }
        });
        speedLink_.start();
        speedLink_.point(SpeedTarget);
    }

    void runPass()
    {
        pass_ = SamplePass(options_.lowest, options_.highest);
        const auto t0 = std::chrono::steady_clock::now();
        // Searches from an hour before AOS to 12 h after. Only the time taken and the number of
        // passes are used.
        const std::vector<Pass> passes = FindPasses(IssElements(), Munich, pass_.Aos - 3600, pass_.Aos + 12 * 3600);
        std::vector<TimedDirection> samples;
        // One sample per second from AOS to LOS inclusive.
        for (UtcSeconds t = pass_.Aos; t <= pass_.Los; ++t)
            samples.push_back({double(t), IssAt(t)});
        const auto t1 = std::chrono::steady_clock::now();
        // The plan's result is discarded; only its duration is measured.
        PlanPass(samples, {-180, 450, 90}, options_.threshold, std::nullopt);
        const auto t2 = std::chrono::steady_clock::now();
        std::printf("pass search over 13 h: %.1f ms (%zu passes); plan of the pass: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(t1 - t0).count(), passes.size(),
                    std::chrono::duration<double, std::milli>(t2 - t1).count());

        RotatorSettings rotator;
        rotator.address = Loopback(rotctld_);
        rotator.threshold = options_.threshold;
        // Dividing by the rate keeps a period the same length on the pass clock: at a rate of 2, a
        // 1 s period becomes 0.5.
        rotator.period = options_.period / options_.rate;
        rotator.limits = {-180, 450, 90};
        rotator.lead = 120;
        RigSettings radio;
        radio.receiver = Loopback(rig_);
        radio.transmitter = Loopback(rigTx_);
        radio.period = options_.period / options_.rate;
        radio.step = options_.step;
        // The clock starts lead + 10 s before AOS, so the 120 s of pre-positioning is part of the
        // run.
        passRun_ = std::make_unique<HamlibPass>(pass_.Aos - rotator.lead - 10, options_.rate, rotator, radio);
        passRun_->start(RadioPlan{"ISS (ZARYA)", DownlinkHz, "FM", 15000, UplinkHz, "FM"});
        const QDateTime aos = QDateTime::fromSecsSinceEpoch(pass_.Aos, QTimeZone::utc());
        std::printf("pass: AOS %s, LOS %s UTC, highest %.1f deg; clock at %gx real time\n",
                    qPrintable(aos.toString("yyyy-MM-dd HH:mm:ss")),
                    qPrintable(aos.addSecs(pass_.Los - pass_.Aos).toString("HH:mm:ss")), pass_.MaxElevation, options_.rate);
        std::fflush(stdout);
        endCheck_.setInterval(200);
        connect(&endCheck_, &QTimer::timeout, this, [this] {
            // Ends 5 s after LOS by the pass clock, not by real time.
            if (passRun_->now() > pass_.Los + 5) {
                endCheck_.stop();
                report();
                QCoreApplication::exit(0);
            }
        });
        endCheck_.start();
    }

    void reportPointing(double halfSpan, const char *label)
    {
        std::vector<double> commanded, readBack;
        for (const auto &[t, position] : passRun_->readBacks) {
            // Read-backs outside AOS to LOS are skipped. A positive halfSpan also drops those
            // further than halfSpan seconds from the peak.
            if (t < pass_.Aos || t > pass_.Los || (halfSpan > 0 && std::abs(t - pass_.MaxElevationTime) > halfSpan))
                continue;
            // The latest P command at or before the read-back time is the position commanded at
            // that moment.
            const auto last = std::find_if(passRun_->rotatorCommands.rbegin(), passRun_->rotatorCommands.rend(),
                                           [t = t](const Logged &c) { return c.time <= t && c.name == "P"; });
            if (last == passRun_->rotatorCommands.rend())
                continue;
            // Compares how far the commanded position and the reported position each were from the
            // satellite.
            commanded.push_back(SkySeparation(PositionOf(*last), IssAt(t)));
            readBack.push_back(SkySeparation(position, IssAt(t)));
        }
        std::printf("  %-22s %4zu read-backs: ", label, readBack.size());
        PrintSpread("commanded", SpreadOf(commanded));
        PrintSpread("; read back", SpreadOf(readBack));
        std::printf("\n");
    }

    void reportDial(const char *what, const std::vector<Logged> &log, qint64 hz, double (*shifted)(double, double))
    {
        int sent = 0;
        double worst = 0, worstAllowed = 1e9, shortestGap = 1e9;
        qint64 smallestChange = std::numeric_limits<qint64>::max();
        const Logged *previous = nullptr;
        for (const Logged &c : log) {
            if (c.name != "F")
                continue;
            ++sent;
            const auto expected = [&](double t) { return shifted(double(hz), SatViewAt(IssElements(), Munich, t).RangeRate); };
            // The allowance is 1 Hz plus half of what the expected dial moves over one period. If
            // it moves 200 Hz across that second and the period is 1 s, the allowance is 1 + 100 =
            // 101 Hz.
            const double allowed = 1 + std::abs(expected(c.time + 0.5) - expected(c.time - 0.5)) * options_.period / 2;
            const double error = std::abs(c.arguments.toLongLong() - expected(c.time));
            // Tracks the largest excess over the allowance, not the largest error. The starting
            // worstAllowed of 1e9 lets the first F command win.
            if (error - allowed > worst - worstAllowed) {
                worst = error;
                worstAllowed = allowed;
            }
            if (previous) {
                // The gap and the change are measured between consecutive F commands only.
                shortestGap = std::min(shortestGap, c.time - previous->time);
                smallestChange = std::min(smallestChange, std::llabs(c.arguments.toLongLong() - previous->arguments.toLongLong()));
            }
            previous = &c;
        }
        // The sign printed in the formula follows which shift function was passed in.
        std::printf("%s %lld Hz: %d F sent; worst |F - f(1 %c rdot/c)| %.1f Hz where %.1f Hz allowed; "
                    "shortest gap %.2f s; smallest change %lld Hz\n",
                    what, hz, sent, shifted == &DownlinkDial ? '-' : '+', worst, worstAllowed, shortestGap, smallestChange);
    }

    void report()
    {
        const long moves = std::count_if(passRun_->rotatorCommands.begin(), passRun_->rotatorCommands.end(),
                                         [](const Logged &c) { return c.name == "P"; });
        std::printf("rotator (threshold %.1f deg, period %.1f s): %ld positions sent, AOS to LOS\n",
                    options_.threshold, options_.period, moves);
        reportPointing(0, "whole pass:");
        reportPointing(95, "+-95 s around the peak:");
        std::printf("radio (step %lld Hz, period %.1f s):\n", options_.step, options_.period);
        reportDial("  downlink", passRun_->downlink, DownlinkHz, &DownlinkDial);
        reportDial("  uplink  ", passRun_->uplink, UplinkHz, &UplinkDial);
    }

    Options options_;
    HamlibDaemon rotctld_{HamlibDaemon::Kind::Rotator};
    HamlibDaemon rig_{HamlibDaemon::Kind::Rig};
    HamlibDaemon rigTx_{HamlibDaemon::Kind::Rig};
    int listening_ = 0;
    RotatorLink speedLink_;
    QElapsedTimer moving_;
    Pass pass_;
    std::unique_ptr<HamlibPass> passRun_;
    QTimer endCheck_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Faster than real time the periods shrink with the clock, but the dummy rotator still turns at
    // its own speed: the read-back figures then show it falling behind.
    const QCommandLineOption rate("rate", "Clock speed, times real time (default 1).", "R", "1");
    const QCommandLineOption threshold("threshold", "ROTATOR_THRESHOLD, degrees (default 5).", "DEG", "5");
    const QCommandLineOption period("period", "ROTATOR_PERIOD and RIG_PERIOD, seconds (default 1).", "S", "1");
    const QCommandLineOption step("step", "RIG_STEP, Hz (default 10).", "HZ", "10");
    parser.addOptions({rate, threshold, period, step});
    parser.process(app);
    // Checked after parsing, so --help still works where hamlib is absent.
    if (!HamlibDaemon::Installed()) {
        std::fprintf(stderr, "bench_pass: rotctld and rigctld are not installed (libhamlib-utils)\n");
        return 2;
    }
    Options o;
    // Each value is clamped to 0.1 or more, and the step to 1 or more, so text that is not a
    // number (read as 0) becomes the minimum.
    o.rate = std::max(0.1, parser.value(rate).toDouble());
    o.threshold = std::max(0.1, parser.value(threshold).toDouble());
    o.period = std::max(0.1, parser.value(period).toDouble());
    o.step = std::max<qint64>(1, parser.value(step).toLongLong());
    PassBench bench(o);
    bench.start();
    return app.exec();
}
