/*
 * Sets up and runs the deep-space resonance terms. The constructor picks a kind from the
 * near-Earth mean motion and the eccentricity, fills either the three synchronous terms or the ten
 * half-day terms, and fixes the resonant longitude and its rate at the epoch. Apply then
 * integrates the mean motion and that longitude from the epoch to the moment, asking RatesAt for
 * their derivatives after each step. It turns the longitude back into a mean anomaly with the node
 * and argument of perigee already in the mean state. A default-built object has kind None, and
 * Apply leaves the state untouched.
 */
#include "track/sgp4resonance.h"
#include "track/anglemath.h"

#include "track/sgp4elements.h"
#include "track/sgp4meanstate.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double EarthTurnRate = 4.37526908801129966e-3;  // radians per minute against the stars
// A whole step covers 720 minutes; HalfStepSquared is the h²/2 factor of the second-order steps in
// Apply.
constexpr double Step = 720;                               // minutes
constexpr double HalfStepSquared = Step * Step / 2;

// Band of mean motions (radians per minute) with each kind of resonance.
constexpr double SynchronousLow = 0.0034906585;
constexpr double SynchronousHigh = 0.0052359877;
constexpr double HalfDayLow = 8.26e-3;
constexpr double HalfDayHigh = 9.24e-3;
constexpr double HalfDayMinEccentricity = 0.5;

// Geopotential coefficients of the synchronous resonance.
constexpr double Q22 = 1.7891679e-6;
constexpr double Q31 = 2.1460748e-6;
constexpr double Q33 = 2.2123015e-7;
// ... and of the half-day one.
constexpr double Root22 = 1.7891679e-6;
constexpr double Root32 = 3.7393792e-7;
constexpr double Root44 = 7.3636953e-9;
constexpr double Root52 = 1.1428639e-7;
constexpr double Root54 = 2.1765803e-9;

// Phases of the harmonics.
constexpr double Fasx2 = 0.13130908;
constexpr double Fasx4 = 2.8843198;
constexpr double Fasx6 = 0.37448087;
constexpr double G22 = 5.7686396;
constexpr double G32 = 0.95240898;
constexpr double G44 = 1.8014998;
constexpr double G52 = 1.0508330;
constexpr double G54 = 4.4108898;

Sgp4Resonance::Kind KindOf(double meanMotion, double eccentricity)
{
    // The synchronous band is open at both ends and ignores eccentricity. The half-day band is
    // closed and also needs an eccentricity of at least 0.5, so a mean motion inside it with e =
    // 0.3 gets no resonance.
    if (meanMotion > SynchronousLow && meanMotion < SynchronousHigh)
        return Sgp4Resonance::Kind::Synchronous;
    if (meanMotion >= HalfDayLow && meanMotion <= HalfDayHigh && eccentricity >= HalfDayMinEccentricity)
        return Sgp4Resonance::Kind::HalfDay;
    return Sgp4Resonance::Kind::None;
}

// Eccentricity functions of the half-day resonance (polynomial fits in e, two ranges each).
struct HalfDayEccentricityFunctions {
    double g201, g211, g310, g322, g410, g422, g520, g521, g532, g533;
};

// Each function switches polynomial at its own threshold: e ≤ 0.65 for g211 to g422, 0.715 within
// the upper branch for g520, and 0.7 for g533, g521 and g532. For e = 0.68, g211 to g422 take the
// upper polynomials, g520 takes the quadratic, and g533, g521 and g532 take the lower ones.
HalfDayEccentricityFunctions HalfDayFunctionsOf(double e)
{
    const double e2 = e * e;
    const double e3 = e * e2;
    HalfDayEccentricityFunctions g{};
    g.g201 = -0.306 - (e - 0.64) * 0.440;
    if (e <= 0.65) {
        g.g211 = 3.616 - 13.2470 * e + 16.2900 * e2;
        g.g310 = -19.302 + 117.3900 * e - 228.4190 * e2 + 156.5910 * e3;
        g.g322 = -18.9068 + 109.7927 * e - 214.6334 * e2 + 146.5816 * e3;
        g.g410 = -41.122 + 242.6940 * e - 471.0940 * e2 + 313.9530 * e3;
        g.g422 = -146.407 + 841.8800 * e - 1629.014 * e2 + 1083.4350 * e3;
        g.g520 = -532.114 + 3017.977 * e - 5740.032 * e2 + 3708.2760 * e3;
    } else {
        g.g211 = -72.099 + 331.819 * e - 508.738 * e2 + 266.724 * e3;
        g.g310 = -346.844 + 1582.851 * e - 2415.925 * e2 + 1246.113 * e3;
        g.g322 = -342.585 + 1554.908 * e - 2366.899 * e2 + 1215.972 * e3;
        g.g410 = -1052.797 + 4758.686 * e - 7193.992 * e2 + 3651.957 * e3;
        g.g422 = -3581.690 + 16178.110 * e - 24462.770 * e2 + 12422.520 * e3;
        if (e > 0.715)
            g.g520 = -5149.66 + 29936.92 * e - 54087.36 * e2 + 31324.56 * e3;
        else
            g.g520 = 1464.74 - 4664.75 * e + 3763.64 * e2;
    }
    if (e < 0.7) {
        g.g533 = -919.22770 + 4988.6100 * e - 9064.7700 * e2 + 5542.21 * e3;
        g.g521 = -822.71072 + 4568.6173 * e - 8491.4146 * e2 + 5337.524 * e3;
        g.g532 = -853.66600 + 4690.2500 * e - 8624.7700 * e2 + 5341.4 * e3;
    } else {
        g.g533 = -37995.780 + 161616.52 * e - 229838.20 * e2 + 109377.94 * e3;
        g.g521 = -51752.104 + 218913.95 * e - 309468.16 * e2 + 146349.42 * e3;
        g.g532 = -40023.880 + 170470.89 * e - 242699.48 * e2 + 115605.82 * e3;
    }
    return g;
}

} // namespace

Sgp4Resonance::Sgp4Resonance(const Sgp4Elements &elements, const Sgp4NearRates &near, const ThirdBodyRates &rates)
    : kind_(KindOf(near.MeanMotion, elements.Eccentricity)),
      meanMotion_(near.MeanMotion),
      argPerigee_(elements.ArgPerigee),
      argPerigeeRate_(near.ArgPerigeeRate),
      siderealAtEpoch_(near.SiderealAtEpoch)
{
    const double theta = std::fmod(siderealAtEpoch_, TwoPi);
    if (kind_ == Kind::HalfDay) {
        InitHalfDay(elements, near.MeanMotion);
        // The half-day longitude is M + 2Ω − 2θ, and Apply inverts this same form, so the two must
        // change together.
        longitudeAtEpoch_ = std::fmod(elements.MeanAnomaly + elements.Node + elements.Node - theta - theta, TwoPi);
        // The near mean motion is subtracted because RatesAt adds the integrated mean motion back.
        // At the epoch the longitude's rate is therefore the rates of M and Ω, near and
        // third-body, less twice the Earth's turn.
        longitudeRate_ = near.MeanAnomalyRate + rates.meanAnomaly
                         + 2 * (near.NodeRate + rates.node - EarthTurnRate) - near.MeanMotion;
    } else if (kind_ == Kind::Synchronous) {
        InitSynchronous(elements, near.MeanMotion);
        // The synchronous longitude is M + Ω + ω − θ, so its rate also counts both perigee rates
        // and one Earth turn.
        longitudeAtEpoch_ = std::fmod(elements.MeanAnomaly + elements.Node + elements.ArgPerigee - theta, TwoPi);
        longitudeRate_ = near.MeanAnomalyRate + (near.ArgPerigeeRate + near.NodeRate) - EarthTurnRate
                         + rates.meanAnomaly + rates.argPerigee + rates.node - near.MeanMotion;
    }
}

void Sgp4Resonance::InitSynchronous(const Sgp4Elements &elements, double meanMotion)
{
    const double e2 = elements.Eccentricity * elements.Eccentricity;
    const double ci = std::cos(elements.Inclination), si = std::sin(elements.Inclination);
    // aonv is (n / Xke)^(2/3), the inverse semi-major axis in Earth radii by Kepler's law in the
    // model's units.
    const double aonv = std::pow(meanMotion / Sgp4Units::Xke, 2.0 / 3.0);
    const double g200 = 1 + e2 * (-2.5 + 0.8125 * e2);
    const double g310 = 1 + 2 * e2;
    const double g300 = 1 + e2 * (-6 + 6.60937 * e2);
    const double f220 = 0.75 * (1 + ci) * (1 + ci);
    const double f311 = 0.9375 * si * si * (1 + 3 * ci) - 0.75 * (1 + ci);
    double f330 = 1 + ci;
    f330 = 1.875 * f330 * f330 * f330;
    // del2 carries one fewer factor of aonv than del1 and del3. Each term multiplies an
    // inclination function f, an eccentricity function g and a geopotential coefficient.
    const double base = 3 * meanMotion * meanMotion * aonv * aonv;
    del2_ = 2 * base * f220 * g200 * Q22;
    del3_ = 3 * base * f330 * g300 * Q33 * aonv;
    del1_ = base * f311 * g310 * Q31 * aonv;
}

void Sgp4Resonance::InitHalfDay(const Sgp4Elements &elements, double meanMotion)
{
    const HalfDayEccentricityFunctions g = HalfDayFunctionsOf(elements.Eccentricity);
    const double ci = std::cos(elements.Inclination), si = std::sin(elements.Inclination);
    const double ci2 = ci * ci;
    const double si2 = si * si;
    const double f220 = 0.75 * (1 + 2 * ci + ci2);
    const double f221 = 1.5 * si2;
    const double f321 = 1.875 * si * (1 - 2 * ci - 3 * ci2);
    const double f322 = -1.875 * si * (1 + 2 * ci - 3 * ci2);
    const double f441 = 35 * si2 * f220;
    const double f442 = 39.3750 * si2 * si2;
    const double f522 = 9.84375 * si * (si2 * (1 - 2 * ci - 5 * ci2) + 0.33333333 * (-2 + 4 * ci + 6 * ci2));
    const double f523 = si * (4.92187512 * si2 * (-2 - 4 * ci + 10 * ci2) + 6.56250012 * (1 + 2 * ci - 3 * ci2));
    const double f542 = 29.53125 * si * (2 - 8 * ci + ci2 * (-12 + 8 * ci + 10 * ci2));
    const double f543 = 29.53125 * si * (-2 - 8 * ci + ci2 * (12 + 8 * ci - 10 * ci2));

    const double aonv = std::pow(meanMotion / Sgp4Units::Xke, 2.0 / 3.0);
    // scale gains one factor of aonv for each degree from 2 to 5. The degree-4 pair and the
    // order-4 pair of degree 5 also take a factor 2.
    double scale = 3 * meanMotion * meanMotion * aonv * aonv;
    double term = scale * Root22;
    d2201_ = term * f220 * g.g201;
    d2211_ = term * f221 * g.g211;
    scale *= aonv;
    term = scale * Root32;
    d3210_ = term * f321 * g.g310;
    d3222_ = term * f322 * g.g322;
    scale *= aonv;
    term = 2 * scale * Root44;
    d4410_ = term * f441 * g.g410;
    d4422_ = term * f442 * g.g422;
    scale *= aonv;
    term = scale * Root52;
    d5220_ = term * f522 * g.g520;
    d5232_ = term * f523 * g.g532;
    term = 2 * scale * Root54;
    d5421_ = term * f542 * g.g521;
    d5433_ = term * f543 * g.g533;
}

Sgp4Resonance::Rates Sgp4Resonance::RatesAt(const Integrated &s) const
{
    Rates r;
    // The longitude's rate is the integrated mean motion plus the fixed remainder set at
    // construction.
    r.longitudeDot = s.meanMotion + longitudeRate_;
    const double l = s.longitude;
    if (kind_ == Kind::Synchronous) {
        // Synchronous terms depend on the longitude alone. The second derivative is the chain
        // rule: k·cos(k(l − F)) times the longitude's rate for the kth harmonic.
        r.meanMotionDot = del1_ * std::sin(l - Fasx2) + del2_ * std::sin(2 * (l - Fasx4))
                          + del3_ * std::sin(3 * (l - Fasx6));
        r.meanMotionDotDot = (del1_ * std::cos(l - Fasx2) + 2 * del2_ * std::cos(2 * (l - Fasx4))
                              + 3 * del3_ * std::cos(3 * (l - Fasx6)))
                             * r.longitudeDot;
        return r;
    }
    // Half-day terms also depend on the argument of perigee, which advances linearly from the
    // epoch at the near-Earth rate alone.
    const double w = argPerigee_ + argPerigeeRate_ * s.time;
    const double w2 = w + w;
    const double l2 = l + l;
    r.meanMotionDot = d2201_ * std::sin(w2 + l - G22) + d2211_ * std::sin(l - G22) + d3210_ * std::sin(w + l - G32)
                      + d3222_ * std::sin(-w + l - G32) + d4410_ * std::sin(w2 + l2 - G44)
                      + d4422_ * std::sin(l2 - G44) + d5220_ * std::sin(w + l - G52)
                      + d5232_ * std::sin(-w + l - G52) + d5421_ * std::sin(w + l2 - G54)
                      + d5433_ * std::sin(-w + l2 - G54);
    // Only the longitude's rate enters here: terms in l take it once, and terms in 2l take it
    // twice.
    r.meanMotionDotDot = (d2201_ * std::cos(w2 + l - G22) + d2211_ * std::cos(l - G22)
                          + d3210_ * std::cos(w + l - G32) + d3222_ * std::cos(-w + l - G32)
                          + d5220_ * std::cos(w + l - G52) + d5232_ * std::cos(-w + l - G52)
                          + 2 * (d4410_ * std::cos(w2 + l2 - G44) + d4422_ * std::cos(l2 - G44)
                                 + d5421_ * std::cos(w + l2 - G54) + d5433_ * std::cos(-w + l2 - G54)))
                         * r.longitudeDot;
    return r;
}

double Sgp4Resonance::SiderealAt(double minutes) const
{
    // fmod keeps the sign, so a moment before the epoch can give a negative angle.
    return std::fmod(siderealAtEpoch_ + minutes * EarthTurnRate, TwoPi);
}

void Sgp4Resonance::Apply(double minutes, Sgp4MeanState &mean) const
{
    if (kind_ == Kind::None)
        return;
    // Whole steps from the epoch towards the moment, then a second-order step for the rest.
    const double step = minutes > 0 ? Step : -Step;
    // Integration always restarts from the epoch, so the work grows with |minutes| / 720.
    Integrated s{longitudeAtEpoch_, meanMotion_, 0};
    Rates r = RatesAt(s);
    // For minutes = 1500, steps reach 720 and 1440, then stop since 60 < 720. For minutes = −1000,
    // one step reaches −720 and leaves −280. At 0, no step runs.
    while (std::fabs(minutes - s.time) >= Step) {
        // The longitude's second derivative is the mean motion's first, so both advance by h·rate
        // + (h²/2)·next derivative, using rates from the step's start.
        s.longitude += r.longitudeDot * step + r.meanMotionDot * HalfStepSquared;
        s.meanMotion += r.meanMotionDot * step + r.meanMotionDotDot * HalfStepSquared;
        s.time += step;
        r = RatesAt(s);
    }
    const double rest = minutes - s.time;
    // The remainder uses the same second-order form, with the rates at the last whole step.
    const double meanMotion = s.meanMotion + r.meanMotionDot * rest + r.meanMotionDotDot * rest * rest * 0.5;
    const double longitude = s.longitude + r.longitudeDot * rest + r.meanMotionDot * rest * rest * 0.5;
    const double theta = SiderealAt(minutes);
    // Inverts the constructor's longitude using the sidereal angle at the moment and the mean
    // state's current node and perigee.
    if (kind_ == Kind::HalfDay)
        mean.MeanAnomaly = longitude - 2 * mean.Node + 2 * theta;
    else
        mean.MeanAnomaly = longitude - mean.Node - mean.ArgPerigee + theta;
    mean.MeanMotion = meanMotion_ + (meanMotion - meanMotion_);
}
