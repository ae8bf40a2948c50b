#include "track/anglemath.h"
#include "track/orbit.h"

#include <cmath>

namespace {

// Newton's method from E = M is chaotic for some eccentricities near 1 and may never settle;
// after this many steps the root is found by bisection instead.
constexpr int MaxNewtonSteps = 1000;

// E - e sin E is increasing, and the root lies within e of M.
double BisectKepler(double m, double e)
{
    double low = m - e;
    double high = m + e;
    for (int step = 0; step < 200 && low < high; ++step) {
        const double mid = (low + high) / 2;
        if (mid <= low || mid >= high)
            break;
        if (mid - e * std::sin(mid) < m)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

} // namespace

double KeplerSolve(double meanAnomaly, double eccentricity)
{
    const double m = meanAnomaly / DegreesPerRadian;
    const double e = eccentricity;
    double ea = m;
    for (int step = 0; step < MaxNewtonSteps; ++step) {
        const double d = (ea - e * std::sin(ea) - m) / (1 - e * std::cos(ea));
        ea -= d;
        if (std::fabs(d) < 0.0001)
            return ea * DegreesPerRadian;
    }
    return BisectKepler(m, e) * DegreesPerRadian;
}
