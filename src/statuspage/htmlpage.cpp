/*
 * Builds the HTML status page from a StatusSnapshot as one UTF-8 string: a header, a `<main
 * id="live">` holding every section, a footer of links and one inline script. Each section helper
 * turns part of the snapshot into markup through the small builders Row, Table, Facts and Section,
 * which insert their arguments as they are, so text from the snapshot is escaped with E before it
 * reaches them. The inline script fetches the page again and swaps only the element with id live,
 * so anything that must refresh lives inside it. StatusPageSecurityPolicy hashes the same Script
 * constant that StatusPageHtml embeds, so the policy lets exactly that script run. TokenQuery
 * builds the query that StatusPageHtml adds to the footer links.
 */
#include "statuspage/htmlpage.h"

#include "statuspage/skysvg.h"
#include "statuspage/webtext.h"
#include "passes/passcells.h"
#include "passes/passforecast.h"
#include "common/displaytext.h"

#include <QCryptographicHash>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Pads the hex digits of HealthColour to six with leading zeros, so a value of 0x00a000 gives
// "#00a000" and not "#a000"; the padding keeps the CSS colour valid.
QString CssColour(HealthLevel level)
{
    return QStringLiteral("#%1").arg(HealthColour(level), 6, 16, QChar(u'0'));
}

// The health's colours are the core's, so that the page and the window agree.
const QString Style = QStringLiteral(
    ":root{color-scheme:light dark;--ok:%1;--warn:%2;--bad:%3;--line:#8884}"
    "body{font:15px/1.4 system-ui,sans-serif;margin:0;padding:.5rem}"
    "h1{font-size:1.2rem;margin:.2rem 0}h2{font-size:1rem;margin:.2rem 0 .4rem}"
    "main{display:grid;gap:.6rem;grid-template-columns:repeat(auto-fit,minmax(18rem,1fr));align-items:start}"
    "section{border:1px solid var(--line);border-radius:6px;padding:.5rem;overflow-x:auto}"
    "section.wide{grid-column:1/-1}"
    "table{border-collapse:collapse;font-size:.85rem}td,th{padding:.1rem .35rem;text-align:left;white-space:nowrap}"
    "tbody tr:nth-child(odd){background:#8881}tr.up{font-weight:bold}"
    "dl{display:grid;grid-template-columns:auto 1fr;gap:.1rem .8rem;margin:0}dd{margin:0;overflow-wrap:anywhere}"
    ".ok{color:var(--ok)}.bad{color:var(--bad)}.mono{font-family:ui-monospace,monospace}"
    "#stale{background:var(--bad);color:#fff;padding:.2rem .5rem}"
    "#sky{max-width:16rem;display:block}#sky .grid{fill:none;stroke:#8888;stroke-width:.6}"
    "#sky .compass{font-size:9px;text-anchor:middle;fill:currentColor}"
    "#sky .track{fill:none;stroke:var(--ok);stroke-width:2}#sky .sat{fill:var(--bad)}"
    "footer{margin-top:.6rem;font-size:.85rem}"
    "tr.bad td{color:var(--bad)}"
    "#health{font-weight:bold;border-width:2px}#health ul{margin:0;padding-left:1.2rem}"
    "#health.ok{border-color:var(--ok);color:var(--ok)}.health-warning{color:var(--warn)}"
    "#health.warning{border-color:var(--warn)}#health.problem{border-color:var(--bad)}"
    ".health-problem{color:var(--bad)}")
                          .arg(CssColour(HealthLevel::Ok), CssColour(HealthLevel::Warning), CssColour(HealthLevel::Problem));

// Fetches the page again and replaces its live part; a failed fetch shows a banner until one works.
const QString Script = QStringLiteral(
    "(function(){var busy=false,n=0;"
    "function stale(on){var s=document.getElementById('stale');s.hidden=!on;}"
    "function tick(){if(busy)return;busy=true;"
    "fetch(location.href,{cache:'no-store'}).then(function(r){if(!r.ok)throw r.status;return r.text();})"
    ".then(function(t){var f=new DOMParser().parseFromString(t,'text/html').getElementById('live');"
    "var o=document.getElementById('live');if(!f||!o)throw 0;o.replaceWith(document.adoptNode(f));"
    "document.getElementById('updated').textContent=f.dataset.generated;"
    "document.body.dataset.updates=++n;stale(false);})"
    ".catch(function(){stale(true);}).finally(function(){busy=false;});}"
    "setInterval(tick,2000);})();");

// Every free-text field from the snapshot goes through this before it is placed in markup, because
// Row, Table, Facts and Section do not escape anything themselves.
QString E(const QString &text)
{
    return HtmlEscaped(text);
}

// A moment in UTC to the second; "–" for none.
QString UtcText(const QDateTime &time)
{
    // An invalid QDateTime stands for "no moment", so the cell shows a dash instead of an empty or
    // garbled date.
    return time.isValid() ? UtcDateTimeText(time) : QStringLiteral("–");
}

// An empty optional means the figure is unknown and shows as a dash; otherwise DegreesText formats
// it with the given number of decimals.
QString Degrees(const std::optional<double> &value, int decimals)
{
    return value ? DegreesText(*value, decimals) : QStringLiteral("–");
}

// Cells are raw markup and rowClass goes into the attribute unescaped; callers pass only fixed
// class names ("bad", "up"), which Style uses to colour or embolden the whole row.
QString Row(const QStringList &cells, const QString &rowClass = {})
{
    QString row = rowClass.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(rowClass);
    for (const QString &cell : cells)
        row += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return row + QStringLiteral("</tr>");
}

// The id goes on the tbody rather than the table, so each section's rows can be found as
// "endpoints", "pass-rows" or "frames".
QString Table(const QString &id, const QStringList &heads, const QString &rows)
{
    QString head;
    for (const QString &h : heads)
        head += QStringLiteral("<th>") + h + QStringLiteral("</th>");
    // The multi-argument arg fills all three placeholders in one pass, so a "%1" inside the rows
    // or headings is left as it is and not substituted again.
    return QStringLiteral("<table><thead><tr>%1</tr></thead><tbody id=\"%2\">%3</tbody></table>").arg(head, id, rows);
}

// A definition list from (term, already escaped value) pairs.
QString Facts(const QList<std::pair<QString, QString>> &facts)
{
    QString dl = QStringLiteral("<dl>");
    // Values are placed unescaped, so each caller escapes text and passes markup such as spans as
    // it is.
    for (const auto &[term, value] : facts)
        dl += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(term, value);
    return dl + QStringLiteral("</dl>");
}

// With wide set, the section gets class "wide", which Style stretches across every grid column;
// the uploads, passes and frame list use this for their wide tables.
QString Section(const QString &id, const QString &title, const QString &body, bool wide = false)
{
    return QStringLiteral("<section id=\"%1\"%2><h2>%3</h2>%4</section>")
        .arg(id, wide ? QStringLiteral(" class=\"wide\"") : QString(), title, body);
}

QString OnOff(bool on)
{
    return on ? QStringLiteral("<span class=\"ok\">on</span>") : QStringLiteral("off");
}

// The first line: OK, or each problem in its colour, heaviest first.
QString HealthSection(const StatusSnapshot &s)
{
    // The overall level sets both the class and data-level attribute (the %1 appears twice below),
    // and Style colours the border only when HealthLevelName yields ok, warning or problem.
    const HealthLevel level = s.health.level();
    QString body;
    // With no problems a single span reads OK; otherwise each problem becomes a list item classed
    // health-<its level>, in the order s.health.problems holds them, since nothing here sorts
    // them.
    if (s.health.problems.isEmpty()) {
        body = QStringLiteral("<span id=\"health-text\">OK</span>");
    } else {
        body = QStringLiteral("<ul id=\"health-text\">");
        for (const HealthProblem &p : s.health.problems)
            body += QStringLiteral("<li class=\"health-%1\">%2</li>").arg(HealthLevelName(p.level), E(p.text));
        body += QStringLiteral("</ul>");
    }
    return QStringLiteral("<section id=\"health\" class=\"wide %1\" data-level=\"%1\">Health: %2</section>")
        .arg(HealthLevelName(level), body);
}

// "45 s", "12 min 5 s", "3 h 20 min", "2 d 4 h": two units at most.
QString AgeText(qint64 seconds)
{
    // Only the two largest units are kept, so lower units are dropped: 125 s gives "2 min 5 s",
    // 3725 s gives "1 h 2 min" (3725 % 3600 = 125, /60 = 2).
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    if (seconds < 86400)
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
    return QStringLiteral("%1 d %2 h").arg(seconds / 86400).arg(seconds % 86400 / 3600);
}

// "12:00:00 UTC, 4 s ago": the age is what tells whether frames still come.
QString LastFrameText(const StatusSnapshot &s)
{
    if (!s.lastFrame)
        return QStringLiteral("–");
    // The age runs from the last frame to the snapshot time; a last frame stamped later than
    // generated shows "0 s" instead of a negative age.
    const qint64 age = std::max<qint64>(0, s.lastFrame->secsTo(s.generated));
    // The age sits in its own span with id last-frame-age so it can be picked out of the page.
    return QStringLiteral("%1 UTC, <span id=\"last-frame-age\">%2</span> ago").arg(UtcText(*s.lastFrame), AgeText(age));
}

QString StationSection(const StatusSnapshot &s)
{
    // Latitude and longitude show four decimals; the height is rounded to whole metres by the 'f',
    // 0 format.
    return Section(QStringLiteral("station"), QStringLiteral("Station"),
                   Facts({{QStringLiteral("Call sign"), E(s.callSign)},
                          {QStringLiteral("Position"), QStringLiteral("%1, %2, %3 m")
                                                           .arg(DegreesText(s.latitude, 4), DegreesText(s.longitude, 4),
                                                                QString::number(s.heightMetres, 'f', 0))},
                          {QStringLiteral("Directory"), QStringLiteral("<span class=\"mono\">%1</span>").arg(E(s.stationDir))},
                          {QStringLiteral("Orbit model"), E(s.orbitModel)}}));
}

QString Hertz(double hz, bool sign = false)
{
    // Rounds to the nearest whole hertz; with sign, only a positive value gets "+", a negative one
    // keeps its own "-" and zero gets neither: 1234.4 gives "+1234 Hz", -1234.6 gives "-1235 Hz".
    const qint64 whole = std::llround(hz);
    return (sign && whole > 0 ? QStringLiteral("+") : QString()) + QString::number(whole) + QStringLiteral(" Hz");
}

// Whether a daemon answers, its full line (the plan, the connection) on hover.
QString DeviceState(bool answering, const QString &line)
{
    // The class ok or bad drives the colour; the device's full line is escaped into the title so
    // it shows on hover.
    return QStringLiteral("<span class=\"%1\" title=\"%2\">%3</span>")
        .arg(answering ? QStringLiteral("ok") : QStringLiteral("bad"), E(line),
             answering ? QStringLiteral("answering") : QStringLiteral("not answering"));
}

// The rotator and the radios, when configured, each figure a field of its own; their lines come
// in the same order as their figures (the rotator, the radio, the uplink radio).
QList<std::pair<QString, QString>> EquipmentFacts(const StatusSnapshot &s)
{
    // An index past the end of s.equipment yields an empty title, so having fewer lines than
    // devices does not read out of range.
    const auto lineAt = [&s](qsizetype i) { return i < s.equipment.size() ? s.equipment[i].text : QString(); };
    // A nonzero error count is wrapped in the bad class so it stands out; zero stays plain.
    const auto errors = [](int n) { return n > 0 ? QStringLiteral("<span class=\"bad\">%1</span>").arg(n) : QStringLiteral("0"); };
    QList<std::pair<QString, QString>> facts;
    qsizetype line = 0;
    if (s.rotator) {
        const RotatorFigures &r = *s.rotator;
        facts.append({QStringLiteral("Rotator"), DeviceState(r.answering, lineAt(line++))});
        const auto direction = [](const std::optional<AzEl> &d) {
            return d ? QStringLiteral("az %1, el %2").arg(DegreesText(d->azimuth, 1), DegreesText(d->elevation, 1)) : QStringLiteral("–");
        };
        facts.append({QStringLiteral("Antenna"), direction(r.antenna)});
        facts.append({QStringLiteral("Target"), direction(r.target)});
        facts.append({QStringLiteral("Pointing error"), Degrees(r.pointingError, 1)});
        facts.append({QStringLiteral("Rotator errors"), errors(r.errors)});
    }
    for (const RadioFigures &radio : s.radios) {
        const QString name = radio.uplink ? QStringLiteral("Uplink radio") : QStringLiteral("Radio");
        facts.append({name, DeviceState(radio.answering, lineAt(line++))});
        // The dial is converted to double only to reuse Hertz, which rounds it back to whole
        // hertz.
        facts.append({QStringLiteral("Dial"), radio.dialHz ? Hertz(double(*radio.dialHz)) : QStringLiteral("–")});
        facts.append({QStringLiteral("Doppler"), radio.dopplerHz ? Hertz(*radio.dopplerHz, true) : QStringLiteral("–")});
        // The error term is prefixed with the radio's name ("Uplink radio errors"), while Dial and
        // Doppler repeat as plain terms under each radio.
        facts.append({name + QStringLiteral(" errors"), errors(radio.errors)});
    }
    return facts;
}

QString LinkSection(const StatusSnapshot &s)
{
    // The KISS state's colour comes from kissConnected, not from the state text, so the text can
    // read anything while the class stays ok or bad.
    QList<std::pair<QString, QString>> facts = {
        {QStringLiteral("KISS"), QStringLiteral("<span id=\"kiss-state\" class=\"%1\">%2</span>")
                                     .arg(s.kissConnected ? QStringLiteral("ok") : QStringLiteral("bad"), E(s.kissState))},
        {QStringLiteral("Remote"), E(s.kissRemote)}};
    facts += EquipmentFacts(s);
    return Section(QStringLiteral("link"), QStringLiteral("Connection"), Facts(facts));
}

QString SatelliteSection(const StatusSnapshot &s)
{
    // The element age shows one decimal, for example 2.26 days gives "2.3 days"; no age gives a
    // dash.
    const QString age = s.elementAgeDays ? QStringLiteral("%1 days").arg(QString::number(*s.elementAgeDays, 'f', 1))
                                         : QStringLiteral("–");
    // SkySvg's markup is inserted as it is, while the caption is escaped into its own paragraph
    // under the drawing.
    return Section(QStringLiteral("satellite"), QStringLiteral("Satellite"),
                   Facts({{QStringLiteral("Selected"), E(s.satellite)},
                          {QStringLiteral("NORAD"), E(s.noradId)},
                          {QStringLiteral("Azimuth"), Degrees(s.azimuth, 1)},
                          {QStringLiteral("Elevation"), Degrees(s.elevation, 1)},
                          {QStringLiteral("Element sets"), age}})
                       + SkySvg(s.skyTrack, s.skyPosition, s.skyCaption)
                       + QStringLiteral("<p id=\"sky-caption\">%1</p>").arg(E(s.skyCaption)));
}

QString SwitchesSection(const StatusSnapshot &s)
{
    return Section(QStringLiteral("switches"), QStringLiteral("Switches"),
                   Facts({{QStringLiteral("filter if the satellite is not visible"), OnOff(s.holdBackBelowHorizon)},
                          {QStringLiteral("start soundmodem automatically"), OnOff(s.startSoundmodem)},
                          {QStringLiteral("suppress output"), OnOff(s.suppressFrameDump)},
                          {QStringLiteral("allow data transfer"), OnOff(s.uploadAllowed)},
                          {QStringLiteral("TCP client"), OnOff(s.keepConnected)},
                          {QStringLiteral("follow passes"), OnOff(s.followPasses)}}));
}

QString CountersSection(const StatusSnapshot &s)
{
    const auto n = [](qint64 v) { return QString::number(v); };
    // FramesHeldText is computed twice, once to test for an empty result (shown as a dash) and
    // once for the escaped text.
    return Section(QStringLiteral("counters"), QStringLiteral("Counters"),
                   Facts({{QStringLiteral("Received"), n(s.received)},
                          {QStringLiteral("Logged"), n(s.logged)},
                          {QStringLiteral("Held back"), n(s.heldBack)},
                          {QStringLiteral("By cause"), FramesHeldText(s.held).isEmpty() ? QStringLiteral("–") : E(FramesHeldText(s.held))},
                          {QStringLiteral("Refused, kept"), n(s.refusedKept)},
                          {QStringLiteral("Uploaded, all endpoints"), n(s.uploaded)},
                          {QStringLiteral("Refused, all endpoints"), n(s.refused)},
                          {QStringLiteral("Queued"), n(s.queued)},
                          {QStringLiteral("Last frame"), LastFrameText(s)}}));
}

// One row per endpoint: the last answer shows its status followed by its UTC time, the back-off
// shows one decimal (2.5 gives "2.5 s"), and a zero or negative back-off shows a dash.
QString UploadsSection(const StatusSnapshot &s)
{
    const auto n = [](qint64 v) { return QString::number(v); };
    QString rows;
    for (const EndpointSummary &e : s.endpoints)
        rows += Row({QStringLiteral("<span class=\"mono\">%1</span>").arg(E(e.url)), n(e.accepted), n(e.refused),
                     n(e.retried), n(e.queued),
                     e.lastStatus.isEmpty() ? QStringLiteral("–") : E(e.lastStatus) + u' ' + UtcText(e.lastWhen),
                     e.backoffSeconds > 0 ? QString::number(e.backoffSeconds, 'f', 1) + QStringLiteral(" s") : QStringLiteral("–"),
                     e.held.isEmpty() ? QStringLiteral("–") : E(e.held)},
                    // An endpoint that does not take requests now stands out.
                    e.held.isEmpty() && e.backoffSeconds <= 0 && !e.failing ? QString() : QStringLiteral("bad"));
    // A station that forwards nothing says so where its uploads are looked for.
    const QString off = s.uploadAllowed
        ? QString()
        : QStringLiteral("<p id=\"uploads-off\" class=\"bad\">uploads off: frames are logged, not forwarded "
                         "(allow data transfer is off)</p>");
    // The section is wide, and the uploads-off notice, when present, comes before the table.
    return Section(QStringLiteral("uploads"), QStringLiteral("Uploads"),
                   off + Table(QStringLiteral("endpoints"),
                         {QStringLiteral("Endpoint"), QStringLiteral("Uploaded"), QStringLiteral("Refused"),
                          QStringLiteral("Retried"), QStringLiteral("Queued"), QStringLiteral("Last answer (UTC)"),
                          QStringLiteral("Back-off"), QStringLiteral("Held")},
                         rows),
                   true);
}

QString PassesSection(const StatusSnapshot &s)
{
    QString rows;
    for (const PassSummary &p : s.passes) {
        // Each summary is copied into a Pass, with times converted to whole seconds since the
        // epoch, so the pass-text helpers from passes/ can format it; fractions of a second are
        // dropped.
        Pass pass;
        pass.Aos = p.aos.toSecsSinceEpoch();
        pass.Los = p.los.toSecsSinceEpoch();
        pass.MaxElevationTime = p.maxElevationTime.toSecsSinceEpoch();
        pass.MaxElevation = p.maxElevation;
        pass.AosAzimuth = p.aosAzimuth;
        pass.LosAzimuth = p.losAzimuth;
        pass.UpAtStart = p.upAtStart;
        pass.UpAtEnd = p.upAtEnd;
        // Up-all-day wins over in-progress; a pass that is neither gets an empty status cell.
        const QString status = pass.UpThroughout() ? UpAllDay : p.inProgress ? InProgress : QString();
        // In-progress rows get class "up", which Style renders bold; Max El is formatted from the
        // summary directly, with one decimal.
        rows += Row({status, E(p.satellite), AosText(pass), LosText(pass), DurationText(pass),
                     DegreesText(p.maxElevation, 1), MaxElevationTimeText(pass), AosAzimuthText(pass),
                     LosAzimuthText(pass)},
                    p.inProgress ? QStringLiteral("up") : QString());
    }
    // The first heading is empty because the first column holds only the status word.
    return Section(QStringLiteral("passes"), QStringLiteral("Next passes"),
                   Table(QStringLiteral("pass-rows"),
                         {QString(), QStringLiteral("Satellite"), QStringLiteral("AOS (UTC)"), QStringLiteral("LOS"),
                          QStringLiteral("Duration"), QStringLiteral("Max El"), QStringLiteral("Max El at"),
                          QStringLiteral("AOS Az"), QStringLiteral("LOS Az")},
                         rows),
                   true);
}

QString FramesSection(const StatusSnapshot &s)
{
    QString rows;
    for (const FrameSummary &f : s.frames) {
        // A dash appears only when both addresses are empty; if just one is empty, the arrow still
        // shows with a blank on that side.
        const QString addresses = f.source.isEmpty() && f.destination.isEmpty()
            ? QStringLiteral("–")
            : E(f.source) + QStringLiteral(" → ") + E(f.destination);
        // Times are converted to UTC and shown to the millisecond.
        rows += Row({f.time.toUTC().toString(QStringLiteral("HH:mm:ss.zzz")), QString::number(f.length), addresses,
                     QStringLiteral("<span class=\"mono\">%1</span>").arg(E(f.hexStart)),
                     QStringLiteral("<span class=\"mono\">%1</span>").arg(E(f.textStart))});
    }
    // The heading states the constant FrameListLength, even when s.frames holds fewer frames.
    return Section(QStringLiteral("frame-list"), QStringLiteral("Last %1 frames").arg(StatusSnapshot::FrameListLength),
                   Table(QStringLiteral("frames"),
                         {QStringLiteral("Time (UTC)"), QStringLiteral("Bytes"), QStringLiteral("AX.25"),
                          QStringLiteral("After the header"), QStringLiteral("As text")},
                         rows),
                   true);
}

} // namespace

QByteArray StatusPageHtml(const StatusSnapshot &s, const QString &tokenQuery)
{
    // One string serves as the header's #updated text and main's data-generated; after each swap
    // the script copies data-generated into #updated.
    const QString generated = UtcText(s.generated) + QStringLiteral(" UTC");
    // The query is escaped because it lands inside href attributes.
    const QString query = E(tokenQuery);
    // The call sign fills both the title and the h1. The no-referrer meta keeps the page's URL,
    // and any token in it, out of Referer headers. Without script, the noscript refresh reloads
    // the page every 10 s.
    QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "<meta name=\"referrer\" content=\"no-referrer\">"
        "<title>Tellwick %1</title><style>%2</style>"
        "<noscript><meta http-equiv=\"refresh\" content=\"10\"></noscript></head><body>"
        "<header><h1>Tellwick %1</h1><p>Updated <span id=\"updated\">%3</span> · version %4</p>"
        "<p id=\"stale\" hidden>Not updating: the station does not answer.</p></header>")
                       .arg(E(s.callSign), Style, generated, E(s.version));
    // Everything from here to </main> is what the script replaces; the header and footer stay
    // untouched by updates.
    html += QStringLiteral("<main id=\"live\" data-generated=\"%1\">").arg(generated);
    // The order of this chain is the order of the sections in the grid.
    html += HealthSection(s) + LinkSection(s) + SatelliteSection(s) + CountersSection(s) + StationSection(s) + SwitchesSection(s)
        + UploadsSection(s) + PassesSection(s) + FramesSection(s);
    // Script must be embedded exactly as it is, since the policy allows only the script whose
    // SHA-256 matches these bytes; the token query is kept on both links.
    html += QStringLiteral("</main><footer><a href=\"/status.json%1\">status.json</a> · "
                           "<a href=\"/metrics%1\">metrics</a></footer><script>%2</script></body></html>\n")
                .arg(query, Script);
    // UTF-8 matches the charset declared in the head.
    return html.toUtf8();
}

QByteArray StatusPageSecurityPolicy()
{
    // Built once: the browser runs an inline script only when its content hashes to this base64
    // SHA-256, so editing Script changes the hash with it. The page's fetch of itself is what
    // connect-src 'self' permits, and style-src 'unsafe-inline' covers the inline style element.
    static const QByteArray policy = "default-src 'none'; style-src 'unsafe-inline'; connect-src 'self'; "
                                     "script-src 'sha256-"
        + QCryptographicHash::hash(Script.toUtf8(), QCryptographicHash::Sha256).toBase64()
        + "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return policy;
}

QString TokenQuery(const QByteArray &token)
{
    // An empty token gives an empty query, so links carry no "?token="; otherwise the UTF-8 token
    // is percent-encoded, for example "a b&c" gives "?token=a%20b%26c".
    return token.isEmpty() ? QString() : QStringLiteral("?token=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(token)));
}
