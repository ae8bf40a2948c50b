/*
 * Writes the snapshot as compact JSON by hand. Leaf helpers turn values into fragments: strings
 * through JsonString, missing or non-finite numbers and invalid times as null, and times as UTC
 * ISO text with milliseconds. Object and Array only join fragments, so every member value must
 * already be valid JSON. StatusJson nests the station, kiss, satellite, switches and counters
 * objects with the list sections in a fixed member order and ends with a newline.
 */
#include "statuspage/statusjson.h"

#include "statuspage/webtext.h"

#include <QList>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using Member = std::pair<const char *, QByteArray>;

// Keys are written without escaping, so they must be plain literal names. Members keep their given
// order, and duplicates are not checked.
QByteArray Object(std::initializer_list<Member> members)
{
    QByteArray out = "{";
    for (const Member &m : members) {
        // A comma goes before every member except the first: until one is written, `out` holds
        // only "{". An empty list gives "{}".
        if (out.size() > 1)
            out += ',';
        out += '"';
        out += m.first;
        out += "\":";
        out += m.second;
    }
    return out + '}';
}

QByteArray Array(const QList<QByteArray> &items)
{
    // An empty list gives "[]".
    return '[' + items.join(',') + ']';
}

QByteArray Text(const QString &text)
{
    return JsonString(text);
}

QByteArray Bool(bool value)
{
    return value ? "true" : "false";
}

QByteArray Whole(qint64 value)
{
    return QByteArray::number(value);
}

QByteArray Number(double value, int decimals = 2)
{
    // JSON has no NaN or infinity, so those become null. Fixed notation with `decimals` places
    // writes 3.14159 as "3.14".
    return std::isfinite(value) ? QByteArray::number(value, 'f', decimals) : QByteArray("null");
}

QByteArray Number(const std::optional<double> &value, int decimals = 2)
{
    // An absent value is null, like a non-finite one.
    return value ? Number(*value, decimals) : QByteArray("null");
}

QByteArray Time(const QDateTime &time)
{
    // The time is converted to UTC before formatting, so every time in the output uses one zone.
    return time.isValid() ? '"' + time.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '"'
                          : QByteArray("null");
}

QByteArray Point(const SkyPoint &p)
{
    // A sky point is an [azimuth, elevation] pair with two decimals each.
    return '[' + Number(p.azimuth) + ',' + Number(p.elevation) + ']';
}

QByteArray Endpoints(const QList<EndpointSummary> &endpoints)
{
    QList<QByteArray> items;
    for (const EndpointSummary &e : endpoints)
        items << Object({{"url", Text(e.url)}, {"accepted", Whole(e.accepted)}, {"refused", Whole(e.refused)},
                         {"retried", Whole(e.retried)}, {"queued", Whole(e.queued)}, {"lastStatus", Text(e.lastStatus)},
                         {"lastTime", Time(e.lastWhen)}, {"backoffSeconds", Number(e.backoffSeconds, 1)},
                         {"held", Text(e.held)}, {"failing", Bool(e.failing)}});
    return Array(items);
}

QByteArray Frames(const QList<FrameSummary> &frames)
{
    QList<QByteArray> items;
    for (const FrameSummary &f : frames)
        items << Object({{"time", Time(f.time)}, {"length", Whole(f.length)}, {"source", Text(f.source)},
                         {"destination", Text(f.destination)}, {"hex", Text(f.hexStart)}, {"text", Text(f.textStart)}});
    return Array(items);
}

QByteArray Passes(const QList<PassSummary> &passes)
{
    QList<QByteArray> items;
    for (const PassSummary &p : passes)
        items << Object({{"satellite", Text(p.satellite)}, {"aos", Time(p.aos)}, {"los", Time(p.los)},
                         {"durationSeconds", Whole(p.aos.secsTo(p.los))}, {"maxElevation", Number(p.maxElevation, 1)},
                         {"maxElevationTime", Time(p.maxElevationTime)}, {"aosAzimuth", Number(p.aosAzimuth, 1)},
                         {"losAzimuth", Number(p.losAzimuth, 1)}, {"inProgress", Bool(p.inProgress)},
                         {"upAtStart", Bool(p.upAtStart)}, {"upAtEnd", Bool(p.upAtEnd)}});
    return Array(items);
}

QByteArray Sky(const StatusSnapshot &s)
{
    QList<QByteArray> track;
    for (const SkyPoint &p : s.skyTrack)
        track << Point(p);
    return Object({{"caption", Text(s.skyCaption)}, {"track", Array(track)},
                   {"position", s.skyPosition ? Point(*s.skyPosition) : QByteArray("null")}});
}

QByteArray Equipment(const QList<EquipmentLine> &lines)
{
    QList<QByteArray> items;
    for (const EquipmentLine &e : lines)
        items << Object({{"name", Text(e.name)}, {"ok", Bool(e.ok)}, {"text", Text(e.text)}});
    return Array(items);
}

QByteArray Health(const StationHealth &health)
{
    QList<QByteArray> problems;
    for (const HealthProblem &p : health.problems)
        problems << Object({{"level", Text(HealthLevelName(p.level))}, {"text", Text(p.text)}});
    // "ok" is true exactly when the problem list is empty.
    return Object({{"ok", Bool(health.problems.isEmpty())}, {"level", Text(HealthLevelName(health.level()))},
                   {"text", Text(health.text())}, {"problems", Array(problems)}});
}

} // namespace

QByteArray StatusJson(const StatusSnapshot &s)
{
    // Coordinates get five decimals and the height one.
    const QByteArray station = Object({{"callSign", Text(s.callSign)}, {"latitude", Number(s.latitude, 5)},
                                       {"longitude", Number(s.longitude, 5)}, {"heightMetres", Number(s.heightMetres, 1)},
                                       {"directory", Text(s.stationDir)}, {"orbitModel", Text(s.orbitModel)}});
    const QByteArray kiss = Object({{"remote", Text(s.kissRemote)}, {"state", Text(s.kissState)},
                                    {"connected", Bool(s.kissConnected)}, {"line", Text(s.connectionLine)}});
    // The NORAD id is written as a JSON string, not a number.
    const QByteArray satellite = Object({{"name", Text(s.satellite)}, {"noradId", Text(s.noradId)},
                                         {"azimuth", Number(s.azimuth)}, {"elevation", Number(s.elevation)},
                                         {"elementSetAgeDays", Number(s.elementAgeDays)}});
    const QByteArray switches = Object({{"holdBackBelowHorizon", Bool(s.holdBackBelowHorizon)},
                                        {"startSoundmodem", Bool(s.startSoundmodem)},
                                        {"suppressFrameDump", Bool(s.suppressFrameDump)},
                                        {"uploadAllowed", Bool(s.uploadAllowed)}, {"keepConnected", Bool(s.keepConnected)},
                                        {"followPasses", Bool(s.followPasses)}});
    // The held counts are a nested object with one member for each reason.
    const QByteArray counters = Object({{"received", Whole(s.received)}, {"logged", Whole(s.logged)},
                                        {"heldBack", Whole(s.heldBack)}, {"uploaded", Whole(s.uploaded)},
                                        {"refused", Whole(s.refused)}, {"queued", Whole(s.queued)},
                                        {"refusedKept", Whole(s.refusedKept)},
                                        {"held", Object({{"noSatellite", Whole(s.held.noSatellite)},
                                                         {"belowHorizon", Whole(s.held.belowHorizon)},
                                                         {"uploadsOff", Whole(s.held.uploadsOff)},
                                                         {"noServer", Whole(s.held.noServer)},
                                                         {"noNorad", Whole(s.held.noNorad)}})},
                                        {"lastFrame", s.lastFrame ? Time(*s.lastFrame) : QByteArray("null")}});
    // The top-level member order is fixed, and the text ends with a newline.
    return Object({{"generated", Time(s.generated)}, {"version", Text(s.version)}, {"health", Health(s.health)},
                   {"station", station},
                   {"kiss", kiss}, {"satellite", satellite}, {"switches", switches}, {"counters", counters},
                   {"endpoints", Endpoints(s.endpoints)}, {"frames", Frames(s.frames)}, {"passes", Passes(s.passes)},
                   {"sky", Sky(s)}, {"equipment", Equipment(s.equipment)}})
        + '\n';
}
