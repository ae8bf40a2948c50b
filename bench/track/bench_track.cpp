// Prints the time of one tracking cycle (everything the 1 s tick computes) and of a 24-hour pass
// search, for a low orbit and a geostationary one, and of the passes table of 100 low orbits.
// Runs in a few seconds.
#include "track/passsearch.h"
#include "track/passtable.h"
#include "track/samplesets.h"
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

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Successive seconds, as the program runs it; the sum keeps the work from being optimised away.
double MicrosecondsPerCycle(const OrbitalElements &elements, const StationSite &site, int cycles,
                            double &sum)
{
    TrackState state;
    const auto start = Clock::now();
    for (int i = 0; i < cycles; ++i) {
        TrackingCycle(elements, site, 0, 0, CycleTimeAt(Start + i), state);
        sum += state.SatElevation;
    }
    return SecondsSince(start) / cycles * 1e6;
}

double MillisecondsPerDaySearch(const OrbitalElements &elements, const StationSite &site, int searches,
                                std::size_t &passes)
{
    const auto start = Clock::now();
    for (int i = 0; i < searches; ++i)
        passes = FindPasses(elements, site, 0, 0, Start + i * 3600, Start + i * 3600 + 86400).size();
    return SecondsSince(start) / searches * 1e3;
}

void Report(const char *name, const OrbitalElements &elements, const StationSite &site)
{
    double sum = 0;
    MicrosecondsPerCycle(elements, site, 20000, sum);  // warm up
    const double cycle = MicrosecondsPerCycle(elements, site, 300000, sum);
    std::size_t passes = 0;
    const double search = MillisecondsPerDaySearch(elements, site, 10, passes);
    std::printf("%s\n", name);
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
        OrbitalElements e = IssElements();
        e.Inclination = 45 + (i * 7) % 54;
        e.RaanAtEpoch = (i * 37) % 360;
        e.MeanAnomalyAtEpoch = (i * 83) % 360;
        e.MeanMotion = 12.5 + (i % 13) * 0.25;
        satellites.push_back({"SAT-" + std::to_string(i), e});
    }
    return satellites;
}

void ReportPassTable(int count)
{
    const std::vector<NamedElements> satellites = ManyLowOrbits(count);
    const auto start = Clock::now();
    const std::size_t rows = FindPassesOfAll(satellites, Munich, Start, Start + 86400).size();
    const double seconds = SecondsSince(start);
    std::printf("passes table, %d low orbits over 24 h\n", count);
    std::printf("  search:                 %8.3f s   (%zu passes; goal 1 s: %s)\n", seconds, rows,
                seconds < 1 ? "met" : "NOT MET");
}

} // namespace

int main()
{
    Report("low orbit (15.5 revolutions a day)", IssElements(), Munich);
    // A station under the geostationary satellite: always in view, the slowest search.
    TrackState geo;
    TrackingCycle(Geostationary(), Munich, 0, 0, CycleTimeAt(Start), geo);
    Report("geostationary, in view", Geostationary(), StationSite{0, geo.SubSatLon, 0});
    ReportPassTable(100);
    return 0;
}
