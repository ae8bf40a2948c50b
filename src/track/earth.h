#pragma once

// Every figure of the Earth the tracking uses, once. Each orbit model keeps the Earth it was made
// with: published SGP4 element sets are fitted with WGS-72 and give other positions with any other
// constants; Plan 13 keeps its own rounded values so that its results stay what they were. The
// station stands on WGS-84, the ellipsoid of GPS receivers and maps.

// The Earth of the SGP4/SDP4 mean elements (WGS-72). Lengths in km, times in s.
namespace Wgs72 {
inline constexpr double Gravity = 398600.8;           // km^3 / s^2
inline constexpr double EquatorialRadius = 6378.135;  // km
inline constexpr double J2 = 0.001082616;
inline constexpr double J3 = -0.00000253881;
inline constexpr double J4 = -0.00000165597;
} // namespace Wgs72

// The station's ellipsoid (WGS-84) and the Earth's turning.
namespace Wgs84 {
inline constexpr double Gravity = 398600.4418;        // km^3 / s^2
inline constexpr double EquatorialRadius = 6378.137;  // km
inline constexpr double Flattening = 1 / 298.257223563;
inline constexpr double RotationRate = 7.2921159e-5;  // rad / s, against the stars
} // namespace Wgs84

// The Earth of Plan 13.
namespace Plan13Earth {
inline constexpr double Gravity = 398600;                           // km^3 / s^2
inline constexpr double J2 = 0.00108263;
inline constexpr double EquatorialRadius = Wgs84::EquatorialRadius;  // km
inline constexpr double PolarRadius = 6356.785;                      // km
// Divides the geocentric latitude of the sub-satellite point to make it geodetic.
inline constexpr double SubSatLatDivisor = 0.9993305525;
// The day-fraction term of its sidereal angle, degrees per day.
inline constexpr double SiderealDegreesPerDay = 360.98564736629;
} // namespace Plan13Earth
