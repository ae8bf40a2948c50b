#pragma once

// Greenwich mean sidereal time by the IAU 1982 formula, in radians from 0 to under 2 pi, of a
// Julian date in UT1 (UTC serves: the difference is under a second).
double GmstIau82(double julianDate);
