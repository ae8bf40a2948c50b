/*
 * Builds the Sun's and the Moon's contributions for deep-space orbits from one element set, then
 * applies them at any later moment. The constructor describes the satellite's epoch orbit and each
 * body's orbit relative to the satellite's node. BodyTermsOf reduces each pair to
 * disturbing-function coefficients. From these it keeps per-body periodic coefficients and the
 * summed secular rates, and passes those rates to the resonance. ApplySecular works on the mean
 * elements during the secular step; ApplyPeriodics works later on the drag-corrected elements.
 * Both read only state fixed at construction.
 */
#include "track/sgp4deepspace.h"
#include "track/anglemath.h"

#include <cmath>
#include <numbers>

namespace {

// The Sun's and the Moon's mean motions (radians per minute) and orbital eccentricities.
constexpr double SunMeanMotion = 1.19459e-5;
constexpr double SunEccentricity = 0.01675;
constexpr double MoonMeanMotion = 1.5835218e-4;
constexpr double MoonEccentricity = 0.05490;
// Their strength on the orbit (the body's mass over the cube of its distance, in the model's units).
constexpr double SunStrength = 2.9864797e-6;
constexpr double MoonStrength = 4.7968065e-7;
// The ecliptic's inclination to the equator, and the Sun's perigee, as cosine and sine.
constexpr double SunCosInclination = 0.91744867;
constexpr double SunSinInclination = 0.39785416;
constexpr double SunCosPerigee = 0.1945905;
constexpr double SunSinPerigee = -0.98088458;
// Below 3 degrees of inclination (or above 177) the node's terms are left out.
constexpr double SmallInclination = 5.2359877e-2;

// Where the satellite's orbit stands, as the third-body terms need it.
struct SatelliteOrbit {
    // beta2 is 1 - e² and beta its square root. inverseMeanMotion uses the Brouwer mean motion
    // from the near-Earth part.
    double cosI, sinI;      // inclination
    double cosW, sinW;      // argument of perigee
    double e, e2, beta2, beta;
    double inverseMeanMotion;
};

// The third body's orbit seen from the satellite's node.
struct BodyOrbit {
    double cosG, sinG;  // argument of perigee
    double cosI, sinI;  // inclination to the equator
    // For the Sun this is the satellite's own node. For the Moon it is the satellite's node minus
    // the lunar node angle.
    double cosH, sinH;  // node, from the satellite's node
    double strength;
};

// The coefficients of one body's disturbing function on the orbit.
struct BodyTerms {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

BodyTerms BodyTermsOf(const BodyOrbit &b, const SatelliteOrbit &o)
{
    // a1 to a10 are direction cosines from the body's perigee, inclination and relative node. a2,
    // a4, a5 and a6 also rotate by the satellite's inclination; x1 to x8 then rotate by the
    // satellite's argument of perigee.
    const double a1 = b.cosG * b.cosH + b.sinG * b.cosI * b.sinH;
    const double a3 = -b.sinG * b.cosH + b.cosG * b.cosI * b.sinH;
    const double a7 = -b.cosG * b.sinH + b.sinG * b.cosI * b.cosH;
    const double a8 = b.sinG * b.sinI;
    const double a9 = b.sinG * b.sinH + b.cosG * b.cosI * b.cosH;
    const double a10 = b.cosG * b.sinI;
    const double a2 = o.cosI * a7 + o.sinI * a8;
    const double a4 = o.cosI * a9 + o.sinI * a10;
    const double a5 = -o.sinI * a7 + o.cosI * a8;
    const double a6 = -o.sinI * a9 + o.cosI * a10;

    const double x1 = a1 * o.cosW + a2 * o.sinW;
    const double x2 = a3 * o.cosW + a4 * o.sinW;
    const double x3 = -a1 * o.sinW + a2 * o.cosW;
    const double x4 = -a3 * o.sinW + a4 * o.cosW;
    const double x5 = a5 * o.sinW;
    const double x6 = a6 * o.sinW;
    const double x7 = a5 * o.cosW;
    const double x8 = a6 * o.cosW;

    BodyTerms t{};
    const double e2 = o.e2;
    t.z31 = 12 * x1 * x1 - 3 * x3 * x3;
    t.z32 = 24 * x1 * x2 - 6 * x3 * x4;
    t.z33 = 12 * x2 * x2 - 3 * x4 * x4;
    t.z1 = 3 * (a1 * a1 + a2 * a2) + t.z31 * e2;
    t.z2 = 6 * (a1 * a3 + a2 * a4) + t.z32 * e2;
    t.z3 = 3 * (a3 * a3 + a4 * a4) + t.z33 * e2;
    t.z11 = -6 * a1 * a5 + e2 * (-24 * x1 * x7 - 6 * x3 * x5);
    t.z12 = -6 * (a1 * a6 + a3 * a5) + e2 * (-24 * (x2 * x7 + x1 * x8) - 6 * (x3 * x6 + x4 * x5));
    t.z13 = -6 * a3 * a6 + e2 * (-24 * x2 * x8 - 6 * x4 * x6);
    t.z21 = 6 * a2 * a5 + e2 * (24 * x1 * x5 - 6 * x3 * x7);
    t.z22 = 6 * (a4 * a5 + a2 * a6) + e2 * (24 * (x2 * x5 + x1 * x6) - 6 * (x4 * x7 + x3 * x8));
    t.z23 = 6 * a4 * a6 + e2 * (24 * x2 * x6 - 6 * x4 * x8);
    // Each z1 to z3 is first built with e² terms, then doubled with β² times z31 to z33 added; the
    // order of these steps matters.
    t.z1 = t.z1 + t.z1 + o.beta2 * t.z31;
    t.z2 = t.z2 + t.z2 + o.beta2 * t.z32;
    t.z3 = t.z3 + t.z3 + o.beta2 * t.z33;
    // s1 is proportional to e, so a circular orbit gets zero e2, e3 and eccentricity-rate terms.
    t.s3 = b.strength * o.inverseMeanMotion;
    t.s2 = -0.5 * t.s3 / o.beta;
    t.s4 = t.s3 * o.beta;
    t.s1 = -15 * o.e * t.s4;
    t.s5 = x1 * x3 + x2 * x4;
    t.s6 = x2 * x3 + x1 * x4;
    t.s7 = x2 * x4 - x1 * x3;
    return t;
}

// Coefficients of f2 and f3 from AddPeriodics; l4 and gh4 multiply sin f directly. The caller sets
// meanAnomalyAtEpoch and meanMotion.
ThirdBodyPeriodics PeriodicsOf(const BodyTerms &t, double bodyEccentricity, double e2)
{
    ThirdBodyPeriodics p;
    p.e2 = 2 * t.s1 * t.s6;
    p.e3 = 2 * t.s1 * t.s7;
    p.i2 = 2 * t.s2 * t.z12;
    p.i3 = 2 * t.s2 * (t.z13 - t.z11);
    p.l2 = -2 * t.s3 * t.z2;
    p.l3 = -2 * t.s3 * (t.z3 - t.z1);
    p.l4 = -2 * t.s3 * (-21 - 9 * e2) * bodyEccentricity;
    p.gh2 = 2 * t.s4 * t.z32;
    p.gh3 = 2 * t.s4 * (t.z33 - t.z31);
    p.gh4 = -18 * t.s4 * bodyEccentricity;
    p.h2 = -2 * t.s2 * t.z22;
    p.h3 = -2 * t.s2 * (t.z23 - t.z21);
    p.eccentricity = bodyEccentricity;
    return p;
}

// The secular rates one body gives; the node's rate is still to be divided by sin i.
ThirdBodyRates RatesOf(const BodyTerms &t, double bodyMeanMotion, double e2, bool nodeTerms)
{
    ThirdBodyRates r;
    r.eccentricity = t.s1 * bodyMeanMotion * t.s5;
    r.inclination = t.s2 * bodyMeanMotion * (t.z11 + t.z13);
    r.meanAnomaly = -bodyMeanMotion * t.s3 * (t.z1 + t.z3 - 14 - 6 * e2);
    r.argPerigee = t.s4 * bodyMeanMotion * (t.z31 + t.z33 - 6);
    // nodeTerms false gives a node rate of 0. The constructor then divides the node rate by sin i.
    r.node = nodeTerms ? -bodyMeanMotion * t.s2 * (t.z21 + t.z23) : 0;
    return r;
}

struct PeriodicSums {
    // Each call of AddPeriodics adds into these, so every sum must start at 0.
    double e = 0, i = 0, l = 0, gh = 0, h = 0;
};

void AddPeriodics(const ThirdBodyPeriodics &p, double minutes, PeriodicSums &sums)
{
    // f approximates the true anomaly with the first-order equation of the centre, m + 2e sin m.
    // Example: f = 0 gives f2 = -0.25 and f3 = 0, so the eccentricity change is -0.25·e2.
    const double m = p.meanAnomalyAtEpoch + p.meanMotion * minutes;
    const double f = m + 2 * p.eccentricity * std::sin(m);
    const double sinf = std::sin(f);
    const double f2 = 0.5 * sinf * sinf - 0.25;
    const double f3 = -0.5 * sinf * std::cos(f);
    sums.e += p.e2 * f2 + p.e3 * f3;
    sums.i += p.i2 * f2 + p.i3 * f3;
    sums.l += p.l2 * f2 + p.l3 * f3 + p.l4 * sinf;
    sums.gh += p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinf;
    sums.h += p.h2 * f2 + p.h3 * f3;
}

// Near zero inclination the node is ill defined: the terms go to the components of the
// inclination vector instead (Lyddane's form).
void ApplyNearEquatorial(const PeriodicSums &p, double sinI, double cosI, Sgp4MeanState &s)
{
    // The inclination vector (sin i sin Ω, sin i cos Ω) takes the h and i changes; its angle gives
    // the new node. The longitude is formed with the old, wrapped node.
    const double sinNode = std::sin(s.Node), cosNode = std::cos(s.Node);
    double alpha = sinI * sinNode;
    double beta = sinI * cosNode;
    alpha += p.h * cosNode + p.i * cosI * sinNode;
    beta += -p.h * sinNode + p.i * cosI * cosNode;
    const double node = std::fmod(s.Node, TwoPi);
    const double longitude = s.MeanAnomaly + s.ArgPerigee + cosI * node + (p.l + p.gh - p.i * node * sinI);
    double newNode = std::atan2(alpha, beta);
    // atan2 returns a value in (-π, π]; a jump of more than π is undone by 2π. Example: old node
    // 6.2 and atan2 result -0.08 differ by 6.28, so the new node becomes about 6.20.
    if (std::fabs(node - newNode) > Pi)
        newNode += newNode < node ? TwoPi : -TwoPi;
    s.Node = newNode;
    s.MeanAnomaly += p.l;
    // ω is chosen so that M + ω + cos i·Ω equals the longitude formed above.
    s.ArgPerigee = longitude - s.MeanAnomaly - cosI * s.Node;
}

} // namespace

Sgp4DeepSpace::Sgp4DeepSpace(const Sgp4Elements &elements, const Sgp4NearRates &near)
{
    SatelliteOrbit o;
    o.cosI = std::cos(elements.Inclination);
    o.sinI = std::sin(elements.Inclination);
    o.cosW = std::cos(elements.ArgPerigee);
    o.sinW = std::sin(elements.ArgPerigee);
    o.e = elements.Eccentricity;
    o.e2 = o.e * o.e;
    o.beta2 = 1 - o.e2;
    o.beta = std::sqrt(o.beta2);
    o.inverseMeanMotion = 1 / near.MeanMotion;

    // The Moon's node and the lunar orbit's place on the day of the epoch.
    const double day = elements.EpochDays + 18261.5;
    const double cosNode = std::cos(elements.Node), sinNode = std::sin(elements.Node);
    const double moonNode = std::fmod(4.5236020 - 9.2422029e-4 * day, TwoPi);
    const double stem = std::sin(moonNode), ctem = std::cos(moonNode);
    const double moonCosI = 0.91375164 - 0.03568096 * ctem;
    const double moonSinI = std::sqrt(1 - moonCosI * moonCosI);
    const double moonSinH = 0.089683511 * stem / moonSinI;
    const double moonCosH = std::sqrt(1 - moonSinH * moonSinH);
    const double gamma = 5.8351514 + 0.0019443680 * day;
    const double moonPerigee = gamma + std::atan2(0.39785416 * stem / moonSinI, moonCosH * ctem + 0.91744867 * moonSinH * stem) - moonNode;

    const BodyOrbit sunOrbit{SunCosPerigee, SunSinPerigee, SunCosInclination, SunSinInclination, cosNode, sinNode, SunStrength};
    // cos and sin of the satellite's node minus the lunar node angle, by the angle-difference
    // identities.
    const BodyOrbit moonOrbit{std::cos(moonPerigee), std::sin(moonPerigee), moonCosI, moonSinI,
                              moonCosH * cosNode + moonSinH * sinNode, sinNode * moonCosH - cosNode * moonSinH,
                              MoonStrength};
    const BodyTerms sun = BodyTermsOf(sunOrbit, o);
    const BodyTerms moon = BodyTermsOf(moonOrbit, o);

    sun_ = PeriodicsOf(sun, SunEccentricity, o.e2);
    sun_.meanAnomalyAtEpoch = std::fmod(6.2565837 + 0.017201977 * day, TwoPi);
    sun_.meanMotion = SunMeanMotion;
    moon_ = PeriodicsOf(moon, MoonEccentricity, o.e2);
    moon_.meanAnomalyAtEpoch = std::fmod(4.7199672 + 0.22997150 * day - gamma, TwoPi);
    moon_.meanMotion = MoonMeanMotion;

    // Between 3° and 177° of inclination; outside that range the per-body node rates are 0.
    const bool nodeTerms = elements.Inclination >= SmallInclination && elements.Inclination <= Pi - SmallInclination;
    const ThirdBodyRates s = RatesOf(sun, SunMeanMotion, o.e2, nodeTerms);
    const ThirdBodyRates m = RatesOf(moon, MoonMeanMotion, o.e2, nodeTerms);
    // The Sun's node rate is divided by sin i unless sin i is exactly 0. The argument of perigee
    // rate then loses cos i times that node rate. The Moon's node share enters only when sin i is
    // nonzero.
    const double sunNode = o.sinI != 0 ? s.node / o.sinI : s.node;
    rates_.eccentricity = s.eccentricity + m.eccentricity;
    rates_.inclination = s.inclination + m.inclination;
    rates_.meanAnomaly = s.meanAnomaly + m.meanAnomaly;
    rates_.argPerigee = s.argPerigee - o.cosI * sunNode + m.argPerigee;
    rates_.node = sunNode;
    if (o.sinI != 0) {
        rates_.argPerigee -= o.cosI / o.sinI * m.node;
        rates_.node += m.node / o.sinI;
    }
    // The resonance is built last, because it takes the summed third-body rates.
    resonance_ = Sgp4Resonance(elements, near, rates_);
}

// Rates are linear in minutes from the epoch. The resonance then acts on the state already moved
// by these rates.
void Sgp4DeepSpace::ApplySecular(double minutes, Sgp4MeanState &mean) const
{
    mean.Eccentricity += rates_.eccentricity * minutes;
    mean.Inclination += rates_.inclination * minutes;
    mean.ArgPerigee += rates_.argPerigee * minutes;
    mean.Node += rates_.node * minutes;
    mean.MeanAnomaly += rates_.meanAnomaly * minutes;
    resonance_.Apply(minutes, mean);
}

// Sums both bodies first. The inclination and eccentricity changes are applied before sin i and
// cos i are taken, so the node split uses the perturbed inclination.
void Sgp4DeepSpace::ApplyPeriodics(double minutes, Sgp4MeanState &s) const
{
    PeriodicSums p;
    AddPeriodics(sun_, minutes, p);
    PeriodicSums moon;
    AddPeriodics(moon_, minutes, moon);
    p.e += moon.e;
    p.i += moon.i;
    p.l += moon.l;
    p.gh += moon.gh;
    p.h += moon.h;

    s.Inclination += p.i;
    s.Eccentricity += p.e;
    const double sinI = std::sin(s.Inclination), cosI = std::cos(s.Inclination);
    // From 0.2 rad (about 11.5°) up, the node change is h / sin i and ω absorbs gh minus cos i
    // times that change. Below 0.2 rad the near-equatorial form avoids dividing by a small sin i.
    if (s.Inclination >= 0.2) {
        const double h = p.h / sinI;
        s.ArgPerigee += p.gh - cosI * h;
        s.Node += h;
        s.MeanAnomaly += p.l;
    } else {
        ApplyNearEquatorial(p, sinI, cosI, s);
    }
}
