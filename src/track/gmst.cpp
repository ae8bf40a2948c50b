#include "track/gmst.h"
#include "track/anglemath.h"

#include <cmath>
#include <numbers>

double GmstIau82(double julianDate)
{
    const double t = (julianDate - 2451545.0) / 36525;  // Julian centuries since J2000
    const double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t + (876600.0 * 3600 + 8640184.812866) * t
                           + 67310.54841;
    // 240 seconds of time to the degree.
    double angle = std::fmod(seconds * (std::numbers::pi / 180) / 240, TwoPi);
    if (angle < 0)
        angle += TwoPi;
    return angle;
}
