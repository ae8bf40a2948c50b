#pragma once

// Angle and number routines of the tracking code: angles in degrees, 64-bit reals throughout.
// Positions are compared with other stations', so these keep their exact definitions (including
// the clamping of DegAsin/DegAcos and the fixed value of DegTan at 90 and 270 degrees).

#include <numbers>

inline constexpr double DegreesPerRadian = 57.29577951309679;
inline constexpr double Pi = std::numbers::pi;
inline constexpr double TwoPi = 2 * Pi;
inline constexpr double RadiansPerDegree = Pi / 180;
inline constexpr double SecondsPerDay = 86400;

double DegSin(double a);
double DegCos(double a);
// 5729578 at exactly 90 or 270 degrees instead of a division by a near-zero cosine.
double DegTan(double a);
double DegAtan(double x);
// 90 for x >= 1 and -90 for x <= -1: never the square root of a negative number.
double DegAsin(double x);
// 0 for x >= 1 and 180 for x <= -1.
double DegAcos(double x);
// Full-circle arctangent of y / x, 0 up to under 360; a zero x gives 90 or 270 (0 when y is 0).
double DegAtan2(double y, double x);
// a - 360 * floor(a / 360): 0 up to under 360.
double Wrap360(double a);
// Floor and what is left above it; callers use them on non-negative values.
double WholePart(double x);
double FractionPart(double x);
