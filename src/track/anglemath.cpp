/*
 * Implements degree-based trigonometry with fixed edge cases, full-circle wrapping and floor
 * splitting on top of the standard radian functions.
 */
#include "track/anglemath.h"

#include <cmath>

double DegSin(double a)
{
    return std::sin(a / DegreesPerRadian);
}

double DegCos(double a)
{
    return std::cos(a / DegreesPerRadian);
}

double DegTan(double a)
{
    if (a == 90 || a == 270)
        return 5729578;
    return std::sin(a / DegreesPerRadian) / std::cos(a / DegreesPerRadian);
}

double DegAtan(double x)
{
    return std::atan(x) * DegreesPerRadian;
}

double DegAsin(double x)
{
    if (x >= 1)
        return 90;
    if (x <= -1)
        return -90;
    // Arcsine through the arctangent of x / sqrt(1 - x²); for example x = 0.5 gives atan(0.577…) =
    // 30.
    return DegAtan(x / std::sqrt(1 - x * x));
}

double DegAcos(double x)
{
    if (x >= 1)
        return 0;
    if (x <= -1)
        return 180;
    return 90 - DegAtan(x / std::sqrt(1 - x * x));
}

double DegAtan2(double y, double x)
{
    double a;
    // Quadrant fix: for x < 0, adding 180 moves atan's -90..90 range to the left half-plane, so y
    // = 1, x = -1 gives -45 + 180 = 135.
    if (x != 0)
        a = DegAtan(y / x);
    else
        a = y > 0 ? 90 : (y < 0 ? -90 : 0);
    if (x < 0)
        a += 180;
    if (a < 0)
        a += 360;
    return a;
}

double Wrap360(double a)
{
    return a - 360 * std::floor(a / 360);
}

double WholePart(double x)
{
    return std::floor(x);
}

double FractionPart(double x)
{
    return x - std::floor(x);
}
