#pragma once

// A direction in the station's sky, or where an antenna points: azimuth from north through east,
// elevation above the horizon, both in degrees. An antenna's azimuth may lie outside 0..360 (a
// rotator that turns further than one circle) and its elevation above 90 (one that tilts over the
// zenith, looking back to the other side); the direction is the same either way.
struct AzEl {
    double azimuth = 0;
    double elevation = 0;

    bool operator==(const AzEl &) const = default;
};

// The angle between two directions on the sky, 0 to 180 degrees.
double SkySeparation(const AzEl &a, const AzEl &b);
