#pragma once

#include "track/vec3.h"

// Low-precision Sun direction, the Earth's shadow cylinder and the illumination figure.

// Unit vector towards the Sun in celestial coordinates.
Vec3 SunVectorAt(int dayNumber, double dayFraction);

// Inside the cylinder of the Earth's equatorial radius on the side away from the Sun.
bool IsEclipsed(const Vec3 &sunVector, const Vec3 &satCelestial, double satDistance);

// 100 times the sine of the angle between the antenna axis and the Sun, 0 when eclipsed. The axis
// is given in orbit-plane coordinates by a longitude from perigee and a latitude out of the plane.
double IlluminationOf(double attitudeLon, double attitudeLat, const Matrix3 &orbitMatrix,
                      const Vec3 &sunVector, bool eclipsed);
