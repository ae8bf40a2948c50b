// The tracking cycle against values computed independently of this code, for orbits that stress it.
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "track/trackingcycle.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Tolerance = 1e-6;

QByteArray ReferenceFile(const char *name)
{
    // A file that is missing or cannot be opened gives an empty array, which the count check at
    // the end turns into a failure.
    QFile file(QStringLiteral(TELLWICK_REFERENCE_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CycleTime CycleTimeOf(const QString &iso)
{
    // The time is converted to UTC before it is split, and the fields go into CycleTime as day,
    // month, year, hour, minute, second.
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate).toTimeZone(QTimeZone::utc());
    return {t.date().day(), t.date().month(), t.date().year(), t.time().hour(), t.time().minute(),
            t.time().second()};
}

// Difference of two angles in degrees, folded into -180..180.
double AngleDifference(double a, double b)
{
    // std::remainder rounds the quotient to the nearest whole number, so 359.9 against 0.1 gives
    // 359.8 - 360 = -0.2 rather than 359.8.
    return std::remainder(a - b, 360.0);
}

TEST(ReferenceValues, TrackingCycleAgreesWithIndependentComputation)
{
    ElementTable table;
    ReadElementSets(ReferenceFile("reference.tle").toStdString(), table);
    // The reference file holds one JSON object per line.
    const QList<QByteArray> lines = ReferenceFile("reference.jsonl").split('\n');
    int cases = 0;
    for (const QByteArray &line : lines) {
        // Blank lines, such as the empty piece after a final newline, are skipped.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject c = QJsonDocument::fromJson(line).object();
        const QString label = c["sat"].toString() + u' ' + c["time"].toString();
        SCOPED_TRACE(label.toStdString());
        const auto chosen = SelectElementSet(table, c["sat"].toString().toStdString());
        ASSERT_TRUE(chosen.has_value());
        const QJsonArray station = c["station"].toArray();
        // The station array is latitude, longitude and height; the height is divided by 1000,
        // matching the kilometre heights of the sample sites, such as Munich's 0.52.
        const StationSite site{station[0].toDouble(), station[1].toDouble(), station[2].toDouble() / 1000};
        TrackState s;
        const CycleResult r = TrackingCycle(chosen->CurrentElements, site, CycleTimeOf(c["time"].toString()), s);
        ASSERT_TRUE(r.Computed);
        EXPECT_EQ(r.DayNumber, c["DayNumber"].toInt());
        EXPECT_NEAR(r.DayFraction, c["DayFraction"].toDouble(), Tolerance);
        EXPECT_NEAR(r.EpochDay, c["EpochDay"].toDouble(), Tolerance);
        EXPECT_NEAR(r.ElapsedDays, c["ElapsedDays"].toDouble(), Tolerance);
        // The wrapping quantities go through AngleDifference, so values on either side of 0/360
        // still agree; elevation and latitude do not wrap and are compared directly.
        EXPECT_NEAR(AngleDifference(r.SiderealAngle, c["SiderealAngle"].toDouble()), 0, Tolerance);
        EXPECT_NEAR(AngleDifference(s.SatAzimuth, c["SatAzimuth"].toDouble()), 0, Tolerance);
        EXPECT_NEAR(s.SatElevation, c["SatElevation"].toDouble(), Tolerance);
        EXPECT_NEAR(s.SubSatLat, c["SubSatLat"].toDouble(), Tolerance);
        EXPECT_NEAR(AngleDifference(s.SubSatLon, c["SubSatLon"].toDouble()), 0, Tolerance);
        EXPECT_EQ(s.Eclipsed, c["Eclipsed"].toBool());
        EXPECT_NEAR(s.Illumination, c["Illumination"].toDouble(), Tolerance);
        EXPECT_NEAR(r.SatDistance, c["SatDistance"].toDouble(), Tolerance);
        EXPECT_NEAR(r.SatRange, c["SatRange"].toDouble(), Tolerance);
        ++cases;
    }
    // A missing or unreadable reference file must not pass as agreement.
    EXPECT_GT(cases, 0);
}

} // namespace
