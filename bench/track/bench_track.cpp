// Prints the time of one tracking cycle (everything the 1 s tick computes) and of a 24-hour pass
// search, for a low orbit and a geostationary one, and of the passes table of 100 low orbits, with
// each orbit model; and the time of one SGP4 step (the model alone) near the Earth and in deep
// space. Runs in a few seconds.
#include "track/passsearch.h"
#include "track/passtable.h"
#include "track/samplesets.h"
#include "track/sgp4.h"
#include "track/trackingcycle.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr UtcSeconds Start = 1663574709;  // 2022-09-19 08:05:09 UTC

OrbitalElements Geostationary()
{
    OrbitalElements e;
    e.Epoch = 22262.0;
    e.MeanMotion = 1.00273791;
    e.MeanAnomalyAtEpoch = 100;
    return e;
}

// The ISS set with its drag term, which SGP4 reads and Plan 13 does not.
OrbitalElements LowOrbit()
{
    OrbitalElements e = IssElements();
    e.Bstar = 0.46269e-4;
    return e;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Successive seconds, as the program runs it; the sum keeps the work from being optimised away.
double MicrosecondsPerCycle(const OrbitalElements &elements, const StationSite &site, int cycles, double &sum)
{
    TrackState state;
    const auto start = Clock::now();
    for (int i = 0; i < cycles; ++i) {
        TrackingCycle(elements, site, CycleTimeAt(Start + i), state);
        sum += state.SatElevation;
    }
    return SecondsSince(start) / cycles * 1e6;
}

double MillisecondsPerDaySearch(const OrbitalElements &elements, const StationSite &site, int searches,
                                std::size_t &passes)
{
    const auto start = Clock::now();
    for (int i = 0; i < searches; ++i)
        passes = FindPasses(elements, site, Start + i * 3600, Start + i * 3600 + 86400).size();
    return SecondsSince(start) / searches * 1e3;
}

void Report(const char *name, const OrbitalElements &elements, const StationSite &site)
{
    double sum = 0;
    MicrosecondsPerCycle(elements, site, 20000, sum);  // warm up
    const double cycle = MicrosecondsPerCycle(elements, site, 300000, sum);
    std::size_t passes = 0;
    const double search = MillisecondsPerDaySearch(elements, site, 10, passes);
    std::printf("%s, %s\n", name, TrackModelName(site.Model));
    std::printf("  tracking cycle:         %8.3f us  (limit 10 us: %s)\n", cycle, cycle < 10 ? "met" : "NOT MET");
    std::printf("  24 h pass search:       %8.3f ms  (%zu passes; every second would take %.1f ms)\n", search,
                passes, cycle * 86400 / 1e3);
    std::printf("  (checksum %.3f)\n", sum);
}

// Low orbits of many kinds: planes spread round the Earth, heights from 400 to 1400 km.
std::vector<NamedElements> ManyLowOrbits(int count)
{
    std::vector<NamedElements> satellites;
    for (int i = 0; i < count; ++i) {
        OrbitalElements e = LowOrbit();
        e.Inclination = 45 + (i * 7) % 54;
        e.RaanAtEpoch = (i * 37) % 360;
        e.MeanAnomalyAtEpoch = (i * 83) % 360;
        e.MeanMotion = 12.5 + (i % 13) * 0.25;
        satellites.push_back({"SAT-" + std::to_string(i), e});
    }
    return satellites;
}

void ReportPassTable(int count, TrackModel model)
{
    const std::vector<NamedElements> satellites = ManyLowOrbits(count);
    StationSite site = Munich;
    site.Model = model;
    const auto start = Clock::now();
    const std::size_t rows = FindPassesOfAll(satellites, site, Start, Start + 86400).size();
    const double seconds = SecondsSince(start);
    std::printf("passes table, %d low orbits over 24 h, %s\n", count, TrackModelName(model));
    std::printf("  search:                 %8.3f s   (%zu passes; goal 1 s: %s)\n", seconds, rows,
                seconds < 1 ? "met" : "NOT MET");
}

// One step of the model alone, a minute apart, a day from the epoch.
void ReportSgp4Step(const char *name, const OrbitalElements &elements)
{
    const Sgp4Orbit orbit(Sgp4ElementsOf(elements));
    constexpr int Steps = 300000;
    double sum = 0;
    const auto start = Clock::now();
    for (int i = 0; i < Steps; ++i)
        sum += orbit.At(1440 + i / 60.0).Position.x;
    const double step = SecondsSince(start) / Steps * 1e6;
    std::printf("SGP4 step, %s: %8.3f us  (checksum %.3f)\n", name, step, sum);
}

} // namespace

int main()
{
    ReportSgp4Step("near Earth (ISS)", LowOrbit());
    ReportSgp4Step("deep space, 24 h resonance", Geostationary());
    // A station under the geostationary satellite: always in view, the slowest search.
    TrackState geo;
    TrackingCycle(Geostationary(), Munich, CycleTimeAt(Start), geo);
    for (const TrackModel model : {TrackModel::Plan13, TrackModel::Sgp4}) {
        Report("low orbit (15.5 revolutions a day)", LowOrbit(), StationSite{Munich.QthLat, Munich.QthLong, Munich.QthHeight, model});
        Report("geostationary, in view", Geostationary(), StationSite{0, geo.SubSatLon, 0, model});
        ReportPassTable(100, model);
    }
    return 0;
}
