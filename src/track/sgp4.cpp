/*
 * Propagates one element set with the SGP4 model. The constructor turns the elements into fixed
 * coefficients once: the near-Earth drag terms, the J2 and J4 rates, and a deep-space part when
 * the period reaches 225 minutes. At maps minutes after the epoch to a state in three steps.
 * SecularAt advances the mean elements, with the deep-space secular and resonance terms when
 * present. At then checks and wraps them and adds the deep-space periodic terms. StateOf solves
 * Kepler's equation and adds the short-period terms. Failures come back in the state's Error
 * field; nothing here throws.
 */
#include "track/sgp4.h"
#include "track/anglemath.h"

#include "track/gmst.h"

#include <cmath>
#include <numbers>

namespace {
// Exponent of Kepler's third law, a = (Xke / n)^(2/3), in Earth radii.
constexpr double TwoThirds = 2.0 / 3.0;
constexpr double J2 = Wgs72::J2;
constexpr double J4 = Wgs72::J4;
// Shared by the long-period coefficients xlcof and aycof, both here and in At's deep-space branch.
constexpr double J3OverJ2 = Wgs72::J3 / Wgs72::J2;
// Compared with the period 2π/n in minutes; at or above it the deep-space part is built.
constexpr double DeepSpacePeriod = 225;  // minutes
// The atmosphere's density function: its reference height s and (q0 - s)^4, in Earth radii.
const double DensityHeight = 78 / Sgp4Units::Radius + 1;
// q0 is 120 km and s is 78 km, so this is (42 km / radius)^4.
const double DensityFactor = std::pow((120 - 78) / Sgp4Units::Radius, 4);
// Below this perigee the higher drag terms are left out.
const double SimplePerigee = 220 / Sgp4Units::Radius + 1;
// Keeps 1 + cos i away from 0 for retrograde equatorial orbits.
constexpr double SmallDivisor = 1.5e-12;
// At raises a smaller mean eccentricity to this floor; accepted values down to -0.001 land here
// too.
constexpr double MinEccentricity = 1e-6;
// The Kepler loop stops when one Newton correction falls below 1e-12 radians, or after 10 steps.
// Each step is clamped to ±0.95 radians.
constexpr double KeplerTolerance = 1e-12;
constexpr int KeplerMaxSteps = 10;
constexpr double KeplerMaxCorrection = 0.95;

// The long-period coefficient of the mean longitude, kept finite at i = 180 degrees.
double LongitudeCoefficient(double sinI, double cosI)
{
    // At i = 180° the sum 1 + cos i is 0. Any value within 1.5e-12 of 0 is replaced by +1.5e-12,
    // so the coefficient is large but finite. The sum is never negative, because cos i ≥ -1.
    const double divisor = std::fabs(cosI + 1) > SmallDivisor ? 1 + cosI : SmallDivisor;
    return -0.25 * J3OverJ2 * sinI * (3 + 5 * cosI) / divisor;
}

} // namespace

// Mean elements at the moment, plus three drag factors that At applies: a is scaled by tempa², e
// is reduced by tempe, and the mean anomaly grows by the Brouwer mean motion times templ.
struct Sgp4Orbit::Secular {
    Sgp4MeanState mean;
    double tempa = 0;  // semi-major axis factor of the drag
    double tempe = 0;  // eccentricity decrease by the drag
    double templ = 0;  // mean anomaly increase by the drag
};

// Returns a fixed string per enumerator. A value outside the enumerators gets "unknown error".
const char *Sgp4ErrorText(Sgp4Error error)
{
    switch (error) {
    case Sgp4Error::None:
        return "no error";
    case Sgp4Error::MeanEccentricity:
        return "mean eccentricity out of range";
    case Sgp4Error::MeanMotion:
        return "mean motion at or below 0";
    case Sgp4Error::PerturbedEccentricity:
        return "perturbed eccentricity out of range";
    case Sgp4Error::SemiLatusRectum:
        return "semi-latus rectum below 0";
    case Sgp4Error::Decayed:
        return "the satellite has decayed";
    }
    return "unknown error";
}

// elements_ is initialised before the body runs, and InitNearEarth reads it. InitNearEarth also
// creates the deep-space part when the period calls for it.
Sgp4Orbit::Sgp4Orbit(const Sgp4Elements &elements) : elements_(elements)
{
    InitNearEarth();
}

void Sgp4Orbit::InitNearEarth()
{
    const Sgp4Elements &el = elements_;
    NearEarth &k = near_;
    const double e = el.Eccentricity;
    const double e2 = e * e;
    const double beta2 = 1 - e2;
    const double beta = std::sqrt(beta2);
    k.cosI = std::cos(el.Inclination);
    k.sinI = std::sin(el.Inclination);
    const double cosI2 = k.cosI * k.cosI;

    // The element set's mean motion is in Kozai's form; the model wants Brouwer's.
    const double a1 = std::pow(Sgp4Units::Xke / el.MeanMotion, TwoThirds);
    const double d1 = 0.75 * J2 * (3 * cosI2 - 1) / (beta * beta2);
    double delta = d1 / (a1 * a1);
    const double a0 = a1 * (1 - delta * delta - delta * (1.0 / 3.0 + 134 * delta * delta / 81));
    delta = d1 / (a0 * a0);
    k.meanMotion = el.MeanMotion / (1 + delta);
    k.semiMajorAxis = std::pow(Sgp4Units::Xke / k.meanMotion, TwoThirds);

    const double ao = k.semiMajorAxis;
    const double no = k.meanMotion;
    const double p = ao * beta2;
    const double con42 = 1 - 5 * cosI2;
    // Evaluates to 3 cos² i - 1, the value the header names.
    k.con41 = -con42 - cosI2 - cosI2;
    const double perigee = ao * (1 - e);
    // Perigee below 220 km altitude, expressed in Earth radii as 1 + 220/R.
    k.simple = perigee < SimplePerigee;

    // The atmosphere's reference height follows a low perigee down.
    double sfour = DensityHeight;
    double qzms24 = DensityFactor;
    const double perigeeHeight = (perigee - 1) * Sgp4Units::Radius;
    // Example: a perigee at 120 km gives s = 42 km and (78 km / R)^4. Anything below 98 km uses s
    // = 20 km and (100 km / R)^4. s is then stored as 1 + s/R, like DensityHeight.
    if (perigeeHeight < 156) {
        sfour = perigeeHeight < 98 ? 20 : perigeeHeight - 78;
        qzms24 = std::pow((120 - sfour) / Sgp4Units::Radius, 4);
        sfour = sfour / Sgp4Units::Radius + 1;
    }
    const double pinvsq = 1 / (p * p);
    const double tsi = 1 / (ao - sfour);
    // tsi = 1/(a - s); eta is a·e·tsi.
    k.eta = ao * e * tsi;
    const double etasq = k.eta * k.eta;
    const double eeta = e * k.eta;
    // fabs keeps psisq positive if eta exceeds 1, so its 3.5 power stays real.
    const double psisq = std::fabs(1 - etasq);
    const double coef = qzms24 * std::pow(tsi, 4);
    const double coef1 = coef / std::pow(psisq, 3.5);
    const double cc2 = coef1 * no
                       * (ao * (1 + 1.5 * etasq + eeta * (4 + etasq))
                          + 0.375 * J2 * tsi / psisq * k.con41 * (8 + 3 * etasq * (8 + etasq)));
    // Every drag coefficient below scales with Bstar or with cc1; a Bstar of 0 removes all drag
    // terms.
    k.cc1 = el.Bstar * cc2;
    // Divides by e, so it is left at 0 for e ≤ 1e-4. xmcof below follows the same rule.
    const double cc3 = e > 1.0e-4 ? -2 * coef * tsi * J3OverJ2 * no * k.sinI / e : 0;
    k.x1mth2 = 1 - cosI2;
    k.cc4 = 2 * no * coef1 * ao * beta2
            * (k.eta * (2 + 0.5 * etasq) + e * (0.5 + 2 * etasq)
               - J2 * tsi / (ao * psisq)
                     * (-3 * k.con41 * (1 - 2 * eeta + etasq * (1.5 - 0.5 * eeta))
                        + 0.75 * k.x1mth2 * (2 * etasq - eeta * (1 + etasq)) * std::cos(2 * el.ArgPerigee)));
    k.cc5 = 2 * coef1 * ao * beta2 * (1 + 2.75 * (etasq + eeta) + eeta * etasq);

    // Secular rates of the mean anomaly, perigee and node from J2 and J4.
    const double cosI4 = cosI2 * cosI2;
    const double temp1 = 1.5 * J2 * pinvsq * no;
    const double temp2 = 0.5 * temp1 * J2 * pinvsq;
    const double temp3 = -0.46875 * J4 * pinvsq * pinvsq * no;
    // Secular rates in radians per minute. The mean anomaly rate starts from the Brouwer n; the J2
    // terms come through temp1 and temp2 and the J4 terms through temp3.
    k.meanAnomalyRate = no + 0.5 * temp1 * beta * k.con41 + 0.0625 * temp2 * beta * (13 - 78 * cosI2 + 137 * cosI4);
    k.argPerigeeRate = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7 - 114 * cosI2 + 395 * cosI4)
                       + temp3 * (3 - 36 * cosI2 + 49 * cosI4);
    const double xhdot1 = -temp1 * k.cosI;
    k.nodeRate = xhdot1 + (0.5 * temp2 * (4 - 19 * cosI2) + 2 * temp3 * (3 - 7 * cosI2)) * k.cosI;
    k.omgcof = el.Bstar * cc3 * std::cos(el.ArgPerigee);
    k.xmcof = e > 1.0e-4 ? -TwoThirds * coef * el.Bstar / eeta : 0;
    // Coefficient of the t² term of the node in SecularAt.
    k.nodecf = 3.5 * beta2 * xhdot1 * k.cc1;
    k.t2cof = 1.5 * k.cc1;
    k.xlcof = LongitudeCoefficient(k.sinI, k.cosI);
    k.aycof = -0.5 * J3OverJ2 * k.sinI;
    // Epoch value of (1 + η cos M)³. SecularAt subtracts it, so delm is 0 at t = 0.
    k.delmo = std::pow(1 + k.eta * std::cos(el.MeanAnomaly), 3);
    k.sinmao = std::sin(el.MeanAnomaly);
    k.x7thm1 = 7 * cosI2 - 1;

    // Example: n = 0.0262 rad/min gives a period of 239.8 minutes, which selects deep space.
    // simple is forced on, so the higher drag terms are never computed. Mean sidereal time at the
    // epoch's Julian date goes to the deep-space part. This sits after the secular rates because
    // those rates are passed along too.
    if (TwoPi / no >= DeepSpacePeriod) {
        k.simple = true;
        const Sgp4NearRates rates{no, k.meanAnomalyRate, k.argPerigeeRate, k.nodeRate,
                                  GmstIau82(el.EpochDays + Sgp4Units::JulianDateOfDay0)};
        deep_.emplace(el, rates);
    }
    // Runs last, because it needs tsi and sfour from this function and cc1 from above.
    if (!k.simple)
        InitHigherDragTerms(tsi, sfour);
}

// Coefficients of the t² to t⁴ terms of tempa and the t³ to t⁵ terms of templ. They stay 0 when
// simple is set, and SecularAt then never reads them.
void Sgp4Orbit::InitHigherDragTerms(double tsi, double sfour)
{
    NearEarth &k = near_;
    const double ao = k.semiMajorAxis;
    const double cc1sq = k.cc1 * k.cc1;
    k.d2 = 4 * ao * tsi * cc1sq;
    const double temp = k.d2 * tsi * k.cc1 / 3;
    k.d3 = (17 * ao + sfour) * temp;
    k.d4 = 0.5 * temp * ao * tsi * (221 * ao + 31 * sfour) * k.cc1;
    k.t3cof = k.d2 + 2 * cc1sq;
    k.t4cof = 0.25 * (3 * k.d3 + k.cc1 * (12 * k.d2 + 10 * cc1sq));
    k.t5cof = 0.2 * (3 * k.d4 + 12 * k.cc1 * k.d3 + 6 * k.d2 * k.d2 + 15 * cc1sq * (2 * k.d2 + cc1sq));
}

// t is in minutes since the epoch. The mean anomaly, argument of perigee and node move linearly;
// the node also has a drag t² term.
Sgp4Orbit::Secular Sgp4Orbit::SecularAt(double t) const
{
    const Sgp4Elements &el = elements_;
    const NearEarth &k = near_;
    Secular s;
    const double meanAnomaly = el.MeanAnomaly + k.meanAnomalyRate * t;
    const double argPerigee = el.ArgPerigee + k.argPerigeeRate * t;
    const double t2 = t * t;
    s.mean.MeanAnomaly = meanAnomaly;
    s.mean.ArgPerigee = argPerigee;
    s.mean.Node = el.Node + k.nodeRate * t + k.nodecf * t2;
    // At t = 0 tempa is 1, tempe is 0 and templ is 0, so the elements come back unchanged.
    s.tempa = 1 - k.cc1 * t;
    s.tempe = el.Bstar * k.cc4 * t;
    s.templ = k.t2cof * t2;
    if (!k.simple) {
        const double delomg = k.omgcof * t;
        const double delmtemp = 1 + k.eta * std::cos(meanAnomaly);
        const double delm = k.xmcof * (delmtemp * delmtemp * delmtemp - k.delmo);
        const double temp = delomg + delm;
        // The same amount is added to M and subtracted from ω, which leaves M + ω unchanged.
        s.mean.MeanAnomaly = meanAnomaly + temp;
        s.mean.ArgPerigee = argPerigee - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        s.tempa = s.tempa - k.d2 * t2 - k.d3 * t3 - k.d4 * t4;
        // sinmao makes this term 0 at the epoch.
        s.tempe = s.tempe + el.Bstar * k.cc5 * (std::sin(s.mean.MeanAnomaly) - k.sinmao);
        s.templ = s.templ + k.t3cof * t3 + t4 * (k.t4cof + t * k.t5cof);
    }
    // Only the deep-space call below changes these from the epoch values.
    s.mean.MeanMotion = k.meanMotion;
    s.mean.Eccentricity = el.Eccentricity;
    s.mean.Inclination = el.Inclination;
    if (deep_)
        deep_->ApplySecular(t, s.mean);
    return s;
}

namespace {

// The osculating orbit at the moment: long-period terms, Kepler's equation for the eccentric
// longitude, then the short-period terms.
struct Perturbed {
    // Copies of the inclination-dependent coefficients travel with the state. At's deep-space
    // branch recomputes them from the perturbed inclination.
    double a = 0;          // semi-major axis, Earth radii
    double n = 0;          // mean motion, radians per minute
    Sgp4MeanState e;       // after the deep-space periodic terms
    double xlcof = 0;
    double aycof = 0;
    double con41 = 0, x1mth2 = 0, x7thm1 = 0;
};

// Kepler's equation in the equinoctial form: the eccentric longitude for the mean longitude u
// and the eccentricity vector (axn, ayn).
double EccentricLongitude(double u, double axn, double ayn)
{
    // Newton iteration on u = E - axn sin E + ayn cos E, starting from E = u. The starting
    // correction of 9999.9 forces the first step. After 10 steps it returns the last estimate
    // whether or not it has converged.
    double eo1 = u;
    double correction = 9999.9;
    for (int step = 1; std::fabs(correction) >= KeplerTolerance && step <= KeplerMaxSteps; ++step) {
        const double sine = std::sin(eo1), cosine = std::cos(eo1);
        correction = (u - ayn * cosine + axn * sine - eo1) / (1 - cosine * axn - sine * ayn);
        if (std::fabs(correction) >= KeplerMaxCorrection)
            correction = correction > 0 ? KeplerMaxCorrection : -KeplerMaxCorrection;
        eo1 += correction;
    }
    return eo1;
}

// Position and velocity from the osculating orbit; nothing when the orbit has no real shape.
Sgp4State StateOf(const Perturbed &p)
{
    // axnl and aynl form the eccentricity vector. aynl includes the J3 long-period term scaled by
    // 1/p, where p = a(1 - e²).
    Sgp4State state;
    const Sgp4MeanState &e = p.e;
    const double axnl = e.Eccentricity * std::cos(e.ArgPerigee);
    double temp = 1 / (p.a * (1 - e.Eccentricity * e.Eccentricity));
    const double aynl = e.Eccentricity * std::sin(e.ArgPerigee) + temp * p.aycof;
    const double xl = e.MeanAnomaly + e.ArgPerigee + e.Node + temp * p.xlcof * axnl;
    // fmod keeps the sign, so u may be negative; the Kepler solution accepts that.
    const double u = std::fmod(xl - e.Node, TwoPi);
    const double eo1 = EccentricLongitude(u, axnl, aynl);
    const double sineo1 = std::sin(eo1), coseo1 = std::cos(eo1);

    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    // Semi-latus rectum of the osculating orbit. It is negative when the eccentricity vector's
    // length exceeds 1, and the check runs before sqrt(pl).
    const double pl = p.a * (1 - el2);
    if (pl < 0) {
        state.Error = Sgp4Error::SemiLatusRectum;
        return state;
    }
    const double rl = p.a * (1 - ecose);
    const double rdotl = std::sqrt(p.a) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1 - el2);
    temp = esine / (1 + betal);
    const double sinu = p.a / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = p.a / rl * (coseo1 - axnl + aynl * temp);
    // su is the argument of latitude; atan2 puts it in (-π, π].
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1 - 2 * sinu * sinu;
    temp = 1 / pl;
    const double temp1 = 0.5 * J2 * temp;
    const double temp2 = temp1 * temp;

    const double sinip = std::sin(e.Inclination), cosip = std::cos(e.Inclination);
    // Short-period J2 corrections to the radius, the argument of latitude, the node, the
    // inclination and the two velocity components. The velocity terms are divided by Xke to match
    // the units of rdotl and rvdotl.
    const double mrt = rl * (1 - 1.5 * temp2 * betal * p.con41) + 0.5 * temp1 * p.x1mth2 * cos2u;
    su = su - 0.25 * temp2 * p.x7thm1 * sin2u;
    const double xnode = e.Node + 1.5 * temp2 * cosip * sin2u;
    const double xinc = e.Inclination + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - p.n * temp1 * p.x1mth2 * sin2u / Sgp4Units::Xke;
    const double rvdot = rvdotl + p.n * temp1 * (p.x1mth2 * cos2u + 1.5 * p.con41) / Sgp4Units::Xke;

    const double sinsu = std::sin(su), cossu = std::cos(su);
    const double snod = std::sin(xnode), cnod = std::cos(xnode);
    const double sini = std::sin(xinc), cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    // uv is the unit vector towards the satellite, and vv is the unit vector along its motion in
    // the orbit plane. Velocity is the radial rate along uv plus the transverse rate along vv.
    const Vec3 uv{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
    const Vec3 vv{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};
    const double r = mrt * Sgp4Units::Radius;
    state.Position = {r * uv.x, r * uv.y, r * uv.z};
    state.Velocity = {(mvt * uv.x + rvdot * vv.x) * Sgp4Units::KmPerSecond,
                      (mvt * uv.y + rvdot * vv.y) * Sgp4Units::KmPerSecond,
                      (mvt * uv.z + rvdot * vv.z) * Sgp4Units::KmPerSecond};
    // These report the plane before the short-period terms: the values of e, not xinc or xnode.
    state.Inclination = e.Inclination;
    state.Node = e.Node;
    state.ArgPerigee = e.ArgPerigee;
    // Below one Earth radius; position and velocity stay filled in alongside the error.
    if (mrt < 1)
        state.Error = Sgp4Error::Decayed;
    return state;
}

Sgp4State Failed(Sgp4Error error)
{
    Sgp4State state;
    state.Error = error;
    return state;
}

} // namespace

// The secular step goes first, then checks on the mean elements, then the deep-space periodics,
// then StateOf.
Sgp4State Sgp4Orbit::At(double t) const
{
    const NearEarth &k = near_;
    Secular s = SecularAt(t);
    Sgp4MeanState &m = s.mean;
    if (m.MeanMotion <= 0)
        return Failed(Sgp4Error::MeanMotion);
    Perturbed p;
    // Drag shrinks a by tempa², and n follows from the new a. Example: tempa = 0.99 scales a by
    // 0.9801 and n by about 1.0306.
    p.a = std::pow(Sgp4Units::Xke / m.MeanMotion, TwoThirds) * s.tempa * s.tempa;
    p.n = Sgp4Units::Xke / std::pow(p.a, 1.5);
    m.Eccentricity -= s.tempe;
    // Accepts e in [-0.001, 1); small negative values are then raised to MinEccentricity.
    if (m.Eccentricity >= 1 || m.Eccentricity < -0.001)
        return Failed(Sgp4Error::MeanEccentricity);
    if (m.Eccentricity < MinEccentricity)
        m.Eccentricity = MinEccentricity;
    // templ is multiplied by the Brouwer mean motion from the constructor, not by p.n.
    m.MeanAnomaly += k.meanMotion * s.templ;
    // The mean longitude is formed before wrapping. M is then recovered from the wrapped
    // longitude, ω and Ω, so the three angles stay consistent.
    double xlm = m.MeanAnomaly + m.ArgPerigee + m.Node;
    m.Node = std::fmod(m.Node, TwoPi);
    m.ArgPerigee = std::fmod(m.ArgPerigee, TwoPi);
    xlm = std::fmod(xlm, TwoPi);
    m.MeanAnomaly = std::fmod(xlm - m.ArgPerigee - m.Node, TwoPi);

    p.e = m;
    p.xlcof = k.xlcof;
    p.aycof = k.aycof;
    p.con41 = k.con41;
    p.x1mth2 = k.x1mth2;
    p.x7thm1 = k.x7thm1;
    // Near-Earth orbits keep the epoch coefficients copied above. Deep-space orbits replace them
    // after the periodics have moved the inclination.
    if (deep_) {
        deep_->ApplyPeriodics(t, p.e);
        // Flipping i's sign, adding π to the node and subtracting π from ω describes the same
        // orbit with a positive inclination.
        if (p.e.Inclination < 0) {
            p.e.Inclination = -p.e.Inclination;
            p.e.Node += Pi;
            p.e.ArgPerigee -= Pi;
        }
        if (p.e.Eccentricity < 0 || p.e.Eccentricity > 1)
            return Failed(Sgp4Error::PerturbedEccentricity);
        // The long-period and short-period coefficients follow the perturbed inclination.
        const double sinip = std::sin(p.e.Inclination), cosip = std::cos(p.e.Inclination);
        p.aycof = -0.5 * J3OverJ2 * sinip;
        p.xlcof = LongitudeCoefficient(sinip, cosip);
        const double cosisq = cosip * cosip;
        p.con41 = 3 * cosisq - 1;
        p.x1mth2 = 1 - cosisq;
        p.x7thm1 = 7 * cosisq - 1;
    }
    return StateOf(p);
}
