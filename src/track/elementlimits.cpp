#include "track/elementlimits.h"

#include "track/earth.h"

#include <cmath>
#include <numbers>

namespace {

// The perigee of an orbit with this mean motion (revolutions a day) and eccentricity, above the
// Earth's equatorial radius, in km.
double PerigeeHeight(double meanMotion, double eccentricity)
{
    const double radiansPerSecond = meanMotion * 2 * std::numbers::pi / 86400;
    const double semiMajorAxis = std::cbrt(Wgs84::Gravity / (radiansPerSecond * radiansPerSecond));
    return semiMajorAxis * (1 - eccentricity) - Wgs84::EquatorialRadius;
}

} // namespace

std::optional<std::string> OrbitFault(const OrbitalElements &e)
{
    if (e.MeanMotion == 0)
        return "mean motion is 0";
    if (!(e.Eccentricity >= 0 && e.Eccentricity < 1))
        return "eccentricity " + std::to_string(e.Eccentricity) + " is out of range (0 to below 1)";
    const double perigee = PerigeeHeight(e.MeanMotion, e.Eccentricity);
    if (perigee < 0)
        return "perigee " + std::to_string(static_cast<long>(std::lround(-perigee))) + " km below the Earth's surface";
    return std::nullopt;
}
