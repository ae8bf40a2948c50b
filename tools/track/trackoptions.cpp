/*
 * Turns the tool's command line into TrackOptions. AddTrackOptions registers the options under the
 * name constants below, and ReadTrackOptions reads them back after parsing. A Reader keeps only
 * the first error and hands back placeholder values, so reading carries on past bad input and the
 * caller sees exactly one message. The order of reading is fixed: stray arguments first, then
 * --verify alone, the model, the station, and last the times, because the times depend on
 * --passes.
 */
#include "trackoptions.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace {

// The same constants name the options both when they are added and when they are read, so the two
// cannot drift apart.
const QString TleOption = QStringLiteral("tle");
const QString SatOption = QStringLiteral("sat");
const QString LatOption = QStringLiteral("lat");
const QString LonOption = QStringLiteral("lon");
const QString HeightOption = QStringLiteral("height");
const QString AtOption = QStringLiteral("at");
const QString FromOption = QStringLiteral("from");
const QString ToOption = QStringLiteral("to");
const QString StepOption = QStringLiteral("step");
const QString PassesOption = QStringLiteral("passes");
const QString ModelOption = QStringLiteral("model");
const QString VerifyOption = QStringLiteral("verify");

// Years the calendar code and the day numbers handle comfortably.
constexpr int FirstYear = 1;
// A time whose UTC year falls outside this range is refused as if it were not ISO 8601.
constexpr int LastYear = 9999;

} // namespace

void AddTrackOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Where a satellite stands as seen from a station, computed by Tellwick's own tracking code.\n"
        "Prints one JSON object per line: per time, or with --passes per pass in the range.\n"
        "With --verify, runs the SGP4 verification file and prints its states in the published layout."));
    parser.addOptions({
        {TleOption, QStringLiteral("Element-set file: three-line form, or OMM as JSON, CSV or XML."), QStringLiteral("FILE")},
        {SatOption, QStringLiteral("Satellite name as listed, matched exactly."), QStringLiteral("NAME")},
        {LatOption, QStringLiteral("Station latitude, degrees, north positive."), QStringLiteral("DEG")},
        {LonOption, QStringLiteral("Station longitude, degrees, east positive."), QStringLiteral("DEG")},
        {HeightOption, QStringLiteral("Station height above the ellipsoid, metres."), QStringLiteral("METRES")},
        {AtOption, QStringLiteral("A UTC time (ISO 8601); may be repeated. Fractions of a second are "
                                  "dropped; a time without zone is UTC."),
         QStringLiteral("ISO8601")},
        {FromOption, QStringLiteral("Start of a time range (ISO 8601)."), QStringLiteral("ISO8601")},
        {ToOption, QStringLiteral("End of the time range, included (ISO 8601)."), QStringLiteral("ISO8601")},
        {StepOption, QStringLiteral("Whole seconds between the times of the range (not needed with --passes)."),
         QStringLiteral("SECONDS")},
        {PassesOption, QStringLiteral("List the passes in --from to --to (to the second) instead of positions.")},
        {ModelOption, QStringLiteral("Orbit model: plan13 (the default) or sgp4."), QStringLiteral("MODEL")},
        {VerifyOption, QStringLiteral("Run the SGP4 verification file FILE (element sets with start, stop and "
                                      "step in minutes after column 69) and print the TEME states."),
         QStringLiteral("FILE")},
    });
}

namespace {

std::optional<double> NumberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that does not parse, and values that are infinite or NaN, both count as no number.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Whole UTC seconds of an ISO 8601 time, fractions dropped towards the earlier second.
std::optional<UtcSeconds> TimeOf(const QString &text)
{
    // The format with milliseconds also accepts times that carry a fraction of a second.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // A time without a zone would be local time; it is rebuilt as the same wall clock in UTC.
    if (moment.timeSpec() == Qt::LocalTime)
        moment = QDateTime(moment.date(), moment.time(), QTimeZone::utc());
    const int year = moment.toUTC().date().year();
    if (year < FirstYear || year > LastYear)
        return std::nullopt;
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Rounds down on both sides of the epoch: 1999 ms gives 1 s, and -1500 ms gives -(2499 / 1000)
    // = -2 s.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

class Reader {
public:
    explicit Reader(const QCommandLineParser &parser) : parser_(parser) {}

    // Holds the first failure only; later calls to Fail leave it as it is.
    QString error;

    // The one value of a required option that may be given once.
    QString Single(const QString &name)
    {
        // A missing option and a repeated one both fail; the first value, or an empty string, is
        // returned all the same.
        const QStringList values = parser_.values(name);
        if (values.size() != 1)
            Fail(QStringLiteral("--%1 is needed once").arg(name));
        return values.value(0);
    }

    double Number(const QString &name)
    {
        const auto value = NumberOf(Single(name));
        if (!value)
            Fail(QStringLiteral("--%1 needs a number").arg(name));
        // 0 is only a placeholder once the error is recorded.
        return value.value_or(0);
    }

    double Angle(const QString &name, double limit)
    {
        const double value = Number(name);
        // Latitude is limited to ±90 and longitude to ±360, so a longitude of 200 is accepted as
        // given.
        if (std::fabs(value) > limit)
            Fail(QStringLiteral("--%1 needs degrees from -%2 to %2").arg(name).arg(limit));
        return value;
    }

    UtcSeconds Time(const QString &name, const QString &text)
    {
        const auto value = TimeOf(text);
        if (!value)
            Fail(QStringLiteral("--%1 needs an ISO 8601 time such as 2018-01-21T10:00:00Z, not \"%2\"")
                     .arg(name, text));
        return value.value_or(0);
    }

    void Fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
    }

private:
    const QCommandLineParser &parser_;
};

void ReadTimes(const QCommandLineParser &parser, Reader &reader, TrackOptions &o)
{
    // Any one of the range options counts as asking for a range.
    const bool range = parser.isSet(FromOption) || parser.isSet(ToOption) || parser.isSet(StepOption);
    // Fails both when --at and range options are mixed and when neither is given.
    if (parser.isSet(AtOption) == range)
        return reader.Fail(QStringLiteral("give either --at or --from, --to and --step"));
    if (parser.isSet(AtOption)) {
        if (o.passes)
            return reader.Fail(QStringLiteral("--passes needs --from and --to"));
        for (const QString &text : parser.values(AtOption))
            o.at.push_back(reader.Time(AtOption, text));
        return;
    }
    // Both ends are read even if one fails, yet only the first error is kept.
    o.from = reader.Time(FromOption, reader.Single(FromOption));
    o.to = reader.Time(ToOption, reader.Single(ToOption));
    if (o.to < o.from)
        reader.Fail(QStringLiteral("--to is before --from"));
    // --passes without --step leaves step at 0, as TrackOptions records.
    if (o.passes && !parser.isSet(StepOption))
        return;  // the pass search works to the second whatever the step
    bool ok = false;
    // Whole numbers only: "1.5" fails to convert and is refused.
    o.step = reader.Single(StepOption).toLongLong(&ok);
    if (!ok || o.step <= 0)
        reader.Fail(QStringLiteral("--step needs a whole number of seconds above 0"));
}

} // namespace

ParsedOptions ReadTrackOptions(const QCommandLineParser &parser)
{
    ParsedOptions parsed;
    // Stray arguments are refused before any option is looked at.
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return parsed;
    }
    Reader reader(parser);
    TrackOptions &o = parsed.options;
    if (parser.isSet(VerifyOption)) {
        o.verifyPath = reader.Single(VerifyOption);
        // Every option that was set, --verify included, is listed here; a repeated --verify is
        // caught by Single.
        for (const QString &other : parser.optionNames()) {
            if (other != VerifyOption)
                reader.Fail(QStringLiteral("--verify takes no other option (not --%1)").arg(other));
        }
        parsed.error = reader.error;
        return parsed;
    }
    if (parser.isSet(ModelOption)) {
        const auto model = TrackModelNamed(reader.Single(ModelOption).toStdString());
        if (!model)
            reader.Fail(QStringLiteral("--model needs sgp4 or plan13"));
        // An unknown model records the error and falls back to Plan13; without --model the site
        // keeps its own default.
        o.site.Model = model.value_or(TrackModel::Plan13);
    }
    o.tlePath = reader.Single(TleOption);
    o.satName = reader.Single(SatOption);
    o.site.QthLat = reader.Angle(LatOption, 90);
    o.site.QthLong = reader.Angle(LonOption, 360);
    // Metres on the command line become kilometres for the tracking code.
    o.site.QthHeight = reader.Number(HeightOption) / 1000;
    // Set before ReadTimes, which uses it to refuse --at and to allow a range without --step.
    o.passes = parser.isSet(PassesOption);
    ReadTimes(parser, reader, o);
    parsed.error = reader.error;
    return parsed;
}
