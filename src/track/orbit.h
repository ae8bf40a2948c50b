#pragma once

#include "track/elements.h"
#include "track/vec3.h"

// Mean Keplerian orbit with secular J2 precession of node and perigee and a linear drag term.
// Lengths in km, angles in degrees, times in days.

struct OrbitConstants {
    double SemiMajorAxis0 = 0;   // from the mean motion alone
    double SemiMinorAxis0 = 0;
    double PrecessionConst = 0;  // degrees per day
    double NodeRate = 0;         // degrees per day
    double PerigeeRate = 0;      // degrees per day
};

struct OrbitState {
    double DragTerm = 0;
    double MeanAnomaly = 0;
    double Raan = 0;
    double ArgPerigee = 0;
    double SemiMajorAxis = 0;
    double SemiMinorAxis = 0;
    double EccentricAnomaly = 0;
    double SatDistance = 0;       // from the Earth's centre
    Matrix3 OrbitMatrix;          // orbit plane (x to perigee) to celestial coordinates
    Vec3 SatCelestial;            // x to the vernal equinox, z to the north celestial pole
    Vec3 SatGeocentric;           // Earth-fixed: x to latitude 0 longitude 0, z to the north pole
};

// Orbit plane (x to perigee) to celestial coordinates, from angles in degrees.
Matrix3 OrbitMatrixOf(double argPerigee, double raan, double inclination);

// Needs a MeanMotion other than 0.
OrbitConstants OrbitConstantsOf(const OrbitalElements &elements);

OrbitState PropagateOrbit(const OrbitalElements &elements, const OrbitConstants &constants,
                          double elapsedDays, double siderealAngle);

// Eccentric anomaly in degrees for a mean anomaly in degrees and an eccentricity below 1.
double KeplerSolve(double meanAnomaly, double eccentricity);
