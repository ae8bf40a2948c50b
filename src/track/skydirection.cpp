#include "track/skydirection.h"

#include "track/anglemath.h"
#include "track/vec3.h"

#include <algorithm>
#include <cmath>

namespace {

// North, east, up: the unit vector of a direction, whatever the range of its angles.
Vec3 UnitOf(const AzEl &d)
{
    const double ce = DegCos(d.elevation);
    return {ce * DegCos(d.azimuth), ce * DegSin(d.azimuth), DegSin(d.elevation)};
}

} // namespace

double SkySeparation(const AzEl &a, const AzEl &b)
{
    const Vec3 u = UnitOf(a), v = UnitOf(b);
    // The sine from the cross product keeps small angles exact, where the cosine alone would not.
    const Vec3 cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double sine = std::sqrt(Dot(cross, cross));
    return std::atan2(sine, std::clamp(Dot(u, v), -1.0, 1.0)) * 57.29577951309679;
}
