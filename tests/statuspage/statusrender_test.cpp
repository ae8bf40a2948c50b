// The page, the JSON and the metrics text rendered from snapshots holding hostile text.
#include "metricsreader.h"
#include "snapshots.h"

#include "statuspage/htmlpage.h"
#include "statuspage/metricstext.h"
#include "statuspage/skysvg.h"
#include "statuspage/statusjson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The names of the page's elements in document order, closing ones included: text that got out
// of its place would add or remove some.
QStringList TagSequence(const QByteArray &html)
{
    // Matches "<" followed by an element name, with a leading slash for closing tags, and captures
    // that name, so "<p class=x>a</p>" yields "p", "/p"; text escaped as "&lt;" never starts a
    // match, while a raw "<b" from the snapshot's text would.
    static const QRegularExpression tag(QStringLiteral("<(/?[a-zA-Z][a-zA-Z0-9-]*)"));
    QStringList tags;
    // globalMatch walks the non-overlapping matches left to right, so the list keeps document
    // order and two pages compare equal only when every tag stands in the same place.
    for (auto it = tag.globalMatch(QString::fromUtf8(html)); it.hasNext();)
        tags << it.next().captured(1);
    return tags;
}

// True when the bytes decode as UTF-8 without a single error; the decoded text is thrown away and
// only the decoder's error flag is read.
bool ValidUtf8(const QByteArray &bytes)
{
    // Stateless keeps no state between calls, so this one call judges the whole buffer on its own.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8(bytes);
    return !utf8.hasError();
}

// What a JSON string reader gets back: the text, with what no document may hold replaced.
QString FaithfulText(const QString &text)
{
    // Builds the expected text one UTF-16 unit at a time: a high surrogate followed by a low one
    // is kept as a pair, while a lone surrogate of either kind, or U+FFFF, becomes U+FFFD; "a",
    // lone 0xD800, "b" gives "a", U+FFFD, "b".
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The bounds check comes before the peek at i + 1, so a high surrogate that ends the
        // string falls to the replacing branch instead of reading past the end.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            // The pre-increment consumes the low half here, so the loop does not judge it again as
            // a lone surrogate.
            out += text[++i];
        } else {
            out += c.isSurrogate() || c.unicode() == 0xFFFF ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

TEST(StatusRender, HostileTextStaysTextOnThePage)
{
    // The baseline: the tag sequence of a page whose text is a plain "X" and which has no token
    // query; every hostile text must reproduce it exactly.
    const QStringList benign = TagSequence(StatusPageHtml(SnapshotWithText(QStringLiteral("X")), {}));
    // Guards the comparison: with fewer than about a hundred tags, an equal sequence would prove
    // little.
    ASSERT_GT(benign.size(), 100);
    for (const QString &text : HostileTexts()) {
        // The trace shows the text as hex, so control characters and broken surrogates in a
        // failing case print readably.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        const QByteArray html = StatusPageHtml(SnapshotWithText(text), {});
        // An equal sequence means no hostile text opened, closed or swallowed an element anywhere
        // on the page.
        EXPECT_EQ(TagSequence(html), benign);
        EXPECT_TRUE(ValidUtf8(html));
        // Exactly one "<script", the page's own, so no text brought in another.
        EXPECT_EQ(html.count("<script"), 1);
        // Each byte is cast to uchar because char may be signed, and bytes of 0x80 and above would
        // otherwise read as negative and fail the "< 0x20" check; only newline and tab are allowed
        // among the control bytes, and DEL is refused too.
        for (char c : html)
            EXPECT_FALSE((uchar(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7f) << int(c);
    }
}

TEST(StatusRender, HostileTextComesBackWholeFromTheJson)
{
    for (const QString &text : HostileTexts()) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        const StatusSnapshot s = SnapshotWithText(text);
        QJsonParseError error;
        // Parses what StatusJson wrote and keeps the parse error, so a document the writer broke
        // is reported by its error text rather than as empty fields.
        const QJsonObject json = QJsonDocument::fromJson(StatusJson(s), &error).object();
        // An ASSERT inside the loop ends the whole test, not just this text, since nothing after a
        // failed parse could be checked.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        // The expected value is the text as FaithfulText rewrites it, because a JSON document
        // cannot carry lone surrogates and they come back as U+FFFD.
        const QString expected = FaithfulText(text);
        // Each following line reads one place where SnapshotWithText put the same text, and every
        // one must come back whole, not cut, escaped twice or dropped.
        EXPECT_EQ(json["station"]["callSign"].toString(), expected);
        EXPECT_EQ(json["satellite"]["name"].toString(), expected);
        EXPECT_EQ(json["kiss"]["state"].toString(), expected);
        EXPECT_EQ(json["frames"][2]["source"].toString(), expected);
        EXPECT_EQ(json["endpoints"][0]["lastStatus"].toString(), expected);
        EXPECT_EQ(json["endpoints"][0]["held"].toString(), expected);
        EXPECT_EQ(json["passes"][0]["satellite"].toString(), expected);
        EXPECT_EQ(json["sky"]["caption"].toString(), expected);
        EXPECT_EQ(json["equipment"][0]["text"].toString(), expected);
        EXPECT_EQ(json["health"]["problems"][1]["text"].toString(), expected);
        EXPECT_EQ(json["frames"][0]["text"].toString(), expected);
    }
}

TEST(StatusRender, JsonCarriesTheNumbersTimesAndLists)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    // Unsetting the element set's age checks that an unknown optional figure is written as JSON
    // null rather than as 0.
    s.elementAgeDays.reset();
    const QJsonObject json = QJsonDocument::fromJson(StatusJson(s)).object();
    // The generated time is written in UTC with its milliseconds and a trailing Z.
    EXPECT_EQ(json["generated"].toString(), QStringLiteral("2026-03-01T12:00:00.250Z"));
    EXPECT_DOUBLE_EQ(json["station"]["longitude"].toDouble(), -13.4);
    EXPECT_TRUE(json["kiss"]["connected"].toBool());
    EXPECT_DOUBLE_EQ(json["satellite"]["azimuth"].toDouble(), 123.45);
    EXPECT_TRUE(json["satellite"]["elementSetAgeDays"].isNull());
    EXPECT_TRUE(json["switches"]["uploadAllowed"].toBool());
    EXPECT_FALSE(json["switches"]["followPasses"].toBool());
    const QJsonObject counters = json["counters"].toObject();
    EXPECT_EQ(counters["received"].toInt(), 17);
    EXPECT_EQ(counters["heldBack"].toInt(), 2);
    // The last frame is written in the same form as generated, 4 s before it.
    EXPECT_EQ(counters["lastFrame"].toString(), QStringLiteral("2026-03-01T11:59:56.250Z"));
    EXPECT_EQ(json["endpoints"].toArray().size(), 2);
    EXPECT_DOUBLE_EQ(json["endpoints"][0]["backoffSeconds"].toDouble(), 4.5);
    EXPECT_EQ(json["frames"].toArray().size(), 3);
    // Each frame reports its length as a number, not as text.
    EXPECT_EQ(json["frames"][1]["length"].toInt(), 21);
    EXPECT_EQ(json["passes"][0]["durationSeconds"].toInt(), 600);
    EXPECT_EQ(json["sky"]["track"].toArray().size(), 3);
    // Index 1 is the second coordinate of the satellite's position in the sky view.
    EXPECT_DOUBLE_EQ(json["sky"]["position"][1].toDouble(), 45);
}

TEST(StatusRender, MetricsAreStrictTextWithTheSnapshotsFigures)
{
    // The hostile texts plus one plain call sign, so the figures are checked both when label
    // values need escaping and when they don't.
    for (const QString &text : HostileTexts() + QStringList{QStringLiteral("N0CALL")}) {
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        const StatusSnapshot s = SnapshotWithText(text);
        // ReadMetrics is the strict reader tested below; an empty error means the whole text was
        // accepted.
        const MetricsDocument m = ReadMetrics(MetricsText(s));
        // On failure the whole metrics text is printed, since the error alone rarely shows which
        // line broke.
        ASSERT_TRUE(m.error.isEmpty()) << m.error.toStdString() << "\n" << MetricsText(s).toStdString();
        EXPECT_EQ(m.value(QStringLiteral("tellwick_frames_received_total")), 17);
        EXPECT_EQ(m.value(QStringLiteral("tellwick_frames_logged_total")), 15);
        EXPECT_EQ(m.value(QStringLiteral("tellwick_frames_held_back_total")), 2);
        EXPECT_EQ(m.value(QStringLiteral("tellwick_upload_queue_length")), 3);
        EXPECT_EQ(m.value(QStringLiteral("tellwick_kiss_connected")), 1);
        EXPECT_EQ(m.value(QStringLiteral("tellwick_satellite_elevation_degrees")), 12.5);
        // The generated time in seconds as a double, milliseconds kept as a fraction: an instant
        // 250 ms past a second gives x.25.
        const double generated = double(s.generated.toMSecsSinceEpoch()) / 1000;
        // An element set 2.5 days old has its epoch at generated − 2.5 × 86400 = generated −
        // 216000 s.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_element_set_epoch_timestamp_seconds")), generated - 2.5 * 86400);
        // The last frame is 4 s before generated, as in the JSON.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_last_frame_timestamp_seconds")), generated - 4);
        // The pass in progress (its satellite is the selected one) is "next" until its LOS.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_next_pass_aos_timestamp_seconds")), generated - 60);
        // LOS is the AOS at generated − 60 plus the pass's 600 s duration: −60 + 600 = +540.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_next_pass_los_timestamp_seconds")), generated + 540);
        EXPECT_EQ(m.value(QStringLiteral("process_resident_memory_bytes")), 12345678);
        EXPECT_EQ(m.value(QStringLiteral("process_start_time_seconds")), generated - 3600);
        // A labelled sample is looked up by its name and label values together.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_build_info"), {{QStringLiteral("qt_version"), QStringLiteral("6.4.2")}}), 1);
        const QString team = QStringLiteral("https://team.example/receiver.php");
        // Upload figures are labelled by the endpoint's address, one series per endpoint.
        EXPECT_EQ(m.value(QStringLiteral("tellwick_uploads_accepted_total"), {{QStringLiteral("endpoint"), team}}), 5);
        // Two samples: one retry series for each of the snapshot's two endpoints.
        EXPECT_EQ(m.families[QStringLiteral("tellwick_uploads_retried_total")].samples.size(), 2);
        EXPECT_EQ(m.families[QStringLiteral("tellwick_info")].samples.size(), 1);
    }
}

TEST(StatusRender, MetricsLeaveOutWhatIsNotKnown)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    // Each reset or clear below removes one figure the snapshot would otherwise give, so the check
    // that follows covers every kind of unknown at once.
    s.elevation.reset();
    s.elementAgeDays.reset();
    s.lastFrame.reset();
    s.satellite.clear();
    s.endpoints.clear();
    s.kissConnected = false;
    s.process.openFiles.reset();
    const MetricsDocument m = ReadMetrics(MetricsText(s));
    ASSERT_TRUE(m.error.isEmpty()) << m.error.toStdString();
    // A KISS link that is down is known, so it is written as 0 and not left out.
    EXPECT_EQ(m.value(QStringLiteral("tellwick_kiss_connected")), 0);
    // Each family stays declared but holds no sample: its HELP and TYPE lines remain and the
    // unknown value is simply absent, never written as 0.
    for (const char *name : {"tellwick_satellite_elevation_degrees", "tellwick_element_set_epoch_timestamp_seconds",
                             "tellwick_last_frame_timestamp_seconds", "tellwick_satellite_info", "tellwick_uploads_accepted_total",
                             "tellwick_next_pass_aos_timestamp_seconds", "process_open_fds"}) {
        // An unknown figure keeps its family in the document, which is why contains and an empty
        // sample list are checked together.
        EXPECT_TRUE(m.families.contains(QLatin1String(name))) << name;
        EXPECT_TRUE(m.families[QLatin1String(name)].samples.isEmpty()) << name;
    }
}

// The test's own reader must refuse what a strict scraper refuses, or it proves nothing.
TEST(MetricsReader, RefusesMalformedText)
{
    // A valid declaration of one counter family; every bad text but two reuses it, so each fails
    // for its own fault alone.
    const QByteArray head = "# HELP a_total A.\n# TYPE a_total counter\n";
    const QList<QByteArray> bad = {
        head + "a_total 1",                                   // no final line feed
        "a_total 1\n",                                        // no HELP/TYPE
        head + "a_total{x=\"1\"} 1\nb 2\na_total{x=\"2\"} 1\n", // family apart (b undeclared too)
        head + "a_total{x=\"1\"} 1\na_total{x=\"1\"} 2\n",   // series twice
        head + "a_total{x=\"\\q\"} 1\n",                      // bad escape
        head + "a_total{x=1} 1\n",                            // unquoted
        head + "a_total -1\n",                                // negative counter
        head + "a_total one\n",                               // not a number
        head + "\na_total 1\n",                               // blank line
        "# HELP a A.\n# TYPE a counter\na 1\n",               // counter without _total
        "# HELP a A.\n# TYPE a widget\na 1\n",                // unknown type
        head + "a_total 1\n# HELP a_total again\n",           // HELP after samples
        head + "a_total \xff\n",                              // not UTF-8
    };
    // Every bad text must give an error; a reader that accepted any of them could not vouch for
    // the server's output.
    for (const QByteArray &text : bad)
        EXPECT_FALSE(ReadMetrics(text).error.isEmpty()) << text.toStdString();
    // The one good text uses every allowed escape in a label value (quote, backslash, newline), an
    // empty label value, an exponent and a timestamp in milliseconds; a reader that refused
    // everything would fail here.
    EXPECT_TRUE(ReadMetrics(head + "a_total{x=\"a\\\"b\\\\c\\nd\",y=\"\"} 1.5e3 1700000000000\n").error.isEmpty());
}

TEST(StatusRender, SkyViewDrawsTheTrackAndTheSatelliteWhereTheyAre)
{
    // Track points and the satellite are azimuth and elevation pairs in degrees: north at the
    // horizon, the zenith, south at the horizon, and the satellite east on the horizon.
    const QString svg = SkySvg({{0, 0}, {90, 90}, {180, 0}}, SkyPoint{90, 0}, QStringLiteral("TW1SAT"));
    // The coordinates fit r = 100 · (90 − el) / 90 with x = r · sin az and y = −r · cos az:
    // azimuth 0 at elevation 0 gives (0, −100) and elevation 90 the centre.
    EXPECT_TRUE(svg.contains(QStringLiteral("<polyline class=\"track\" points=\"0.0,-100.0 0.0,0.0 0.0,100.0\"/>")));
    // East on the horizon: r = 100, so cx = 100 and cy = 0.
    EXPECT_TRUE(svg.contains(QStringLiteral("<circle class=\"sat\" r=\"5\" cx=\"100.0\" cy=\"0.0\"/>")));
    // A track of one point draws no line, and no position draws no satellite.
    const QString empty = SkySvg({{10, 5}}, std::nullopt, QStringLiteral("no pass"));
    EXPECT_FALSE(empty.contains(QStringLiteral("polyline")));
    EXPECT_FALSE(empty.contains(QStringLiteral("class=\"sat\"")));
}

TEST(StatusRender, PageKeepsTheTokenOnItsLinks)
{
    // The token holds a space, "&", "+", a quote and "<", each of which must be percent-encoded to
    // stay one query value inside an attribute.
    const QByteArray html = StatusPageHtml(SnapshotWithText(QStringLiteral("N0CALL")), TokenQuery("a b&c+\"<"));
    // Percent-encoding gives %20, %26, %2B, %22 and %3C, so the link neither ends early nor reads
    // "+" as a space.
    EXPECT_TRUE(html.contains("href=\"/status.json?token=a%20b%26c%2B%22%3C\""));
    EXPECT_TRUE(html.contains("href=\"/metrics?token=a%20b%26c%2B%22%3C\""));
    EXPECT_TRUE(TokenQuery({}).isEmpty());
}

TEST(StatusRender, PageSaysWhenUploadsAreOff)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    // The default snapshot allows uploads, so the warning is absent before the switch.
    EXPECT_FALSE(StatusPageHtml(s, {}).contains("uploads off"));
    s.uploadAllowed = false;
    EXPECT_TRUE(StatusPageHtml(s, {}).contains("<p id=\"uploads-off\" class=\"bad\">uploads off:"));
}

// The health is the page's first line and the JSON's first member: OK in green, or each problem
// in its level's colour, the whole line in the heaviest one's.
TEST(StatusRender, HealthLeadsThePageAndTheJson)
{
    const HealthProblem down{HealthLevel::Problem, QStringLiteral("KISS down (127.0.0.1:8100: Connection refused, next try in 4 s)")};
    const HealthProblem old{HealthLevel::Warning, QStringLiteral("element sets 9.5 days old")};
    struct Row {
        QList<HealthProblem> problems;
        QString section; // the page's first section, up to its body
        QString body;
        const char *level;
    };
    // One row per case: no problem, one warning, and a problem ahead of a warning, where the
    // section's class and data-level take the heaviest level while each item keeps its own.
    const QList<Row> rows = {
        {{}, QStringLiteral("<section id=\"health\" class=\"wide ok\" data-level=\"ok\">"),
         QStringLiteral("Health: <span id=\"health-text\">OK</span></section>"), "ok"},
        {{old}, QStringLiteral("<section id=\"health\" class=\"wide warning\" data-level=\"warning\">"),
         QStringLiteral("Health: <ul id=\"health-text\"><li class=\"health-warning\">element sets 9.5 days old</li></ul></section>"), "warning"},
        {{down, old}, QStringLiteral("<section id=\"health\" class=\"wide problem\" data-level=\"problem\">"),
         QStringLiteral("Health: <ul id=\"health-text\"><li class=\"health-problem\">") + down.text
             + QStringLiteral("</li><li class=\"health-warning\">element sets 9.5 days old</li></ul></section>"), "problem"},
    };
    for (const Row &row : rows) {
        StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
        // Only the health changes between rows, so any difference in the page comes from it.
        s.health.problems = row.problems;
        const QString html = QString::fromUtf8(StatusPageHtml(s, {}));
        // The health section has to follow the opening of main directly, which makes it the page's
        // first line.
        EXPECT_TRUE(html.contains(QStringLiteral("<main id=\"live\" data-generated=\"2026-03-01 12:00:00 UTC\">") + row.section + row.body))
            << html.toStdString();

        const QJsonObject json = QJsonDocument::fromJson(StatusJson(s)).object();
        const QJsonObject health = json["health"].toObject();
        // ok is true only when the list of problems is empty; a warning alone already makes it
        // false.
        EXPECT_EQ(health["ok"].toBool(), row.problems.isEmpty()) << row.level;
        EXPECT_EQ(health["level"].toString(), QLatin1String(row.level));
        // The JSON's text is the same one the core builds with health.text(), not one the page
        // makes up.
        EXPECT_EQ(health["text"].toString(), s.health.text());
        const QJsonArray problems = health["problems"].toArray();
        // An ASSERT, since the loop below indexes both lists by the same i.
        ASSERT_EQ(problems.size(), row.problems.size());
        for (qsizetype i = 0; i < problems.size(); ++i) {
            // The problems keep the order in which the snapshot lists them, each with its own
            // level's name.
            EXPECT_EQ(problems[i]["level"].toString(), HealthLevelName(row.problems[i].level));
            EXPECT_EQ(problems[i]["text"].toString(), row.problems[i].text);
        }
    }
    // The page's colours are the core's.
    const QString html = QString::fromUtf8(StatusPageHtml(SnapshotWithText(QStringLiteral("N0CALL")), {}));
    // The colour is written as six lower-case hex digits, zero-padded: a value of 0xA0A0 would
    // give "00a0a0".
    EXPECT_TRUE(html.contains(QStringLiteral("--warn:#%1;").arg(HealthColour(HealthLevel::Warning), 6, 16, QChar(u'0'))));
}

// What an operator reads at a glance: the last frame's age, the endpoint that fails in colour,
// each frame's bytes after its header with their text, "uploaded" as the total of all endpoints.
TEST(StatusRender, AgesFailingEndpointsAndFrameContents)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    // The lambda renders the page afresh on each call, so changes made to s afterwards show in the
    // next check.
    const auto page = [&s] { return QString::fromUtf8(StatusPageHtml(s, {})); };
    EXPECT_TRUE(page().contains(QStringLiteral("<dt>Last frame</dt><dd>2026-03-01 11:59:56 UTC, <span id=\"last-frame-age\">4 s</span> ago</dd>")));
    // The age shows its two largest units: 725 s is 12 min 5 s, 12000 s is 3 h 20 min with the
    // seconds dropped, and 187200 s is 2 × 86400 + 14400, so 2 d 4 h.
    const QList<std::pair<int, QString>> ages = {{0, QStringLiteral("0 s")}, {59, QStringLiteral("59 s")}, {725, QStringLiteral("12 min 5 s")},
                                                 {12000, QStringLiteral("3 h 20 min")}, {187200, QStringLiteral("2 d 4 h")}};
    for (const auto &[seconds, text] : ages) {
        // The last frame is moved back from generated by exactly that many seconds, so the age is
        // the given number.
        s.lastFrame = s.generated.addSecs(-seconds);
        EXPECT_TRUE(page().contains(QStringLiteral("\"last-frame-age\">") + text + QStringLiteral("</span>"))) << seconds;
    }
    // The first endpoint is in back-off (and held), the second answers.
    const QString html = page();
    // The first endpoint's row, which shows the snapshot's text, is marked bad exactly once.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"bad\"><td><span class=\"mono\">N0CALL</span>")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<tr><td><span class=\"mono\">https://team.example/receiver.php</span>")), 1);
    // With its back-off at zero and nothing held, the first endpoint turns good, while a hold
    // alone is enough to mark the second one bad.
    s.endpoints[0].backoffSeconds = 0;
    s.endpoints[0].held.clear();
    s.endpoints[1].held = QStringLiteral("moved to https://elsewhere.example/");
    EXPECT_TRUE(page().contains(QStringLiteral("<tr><td><span class=\"mono\">N0CALL</span>")));
    EXPECT_TRUE(page().contains(QStringLiteral("<tr class=\"bad\"><td><span class=\"mono\">https://team.example/receiver.php</span>")));

    // One frame, in the order of its fields: time, length 19, source, destination, the bytes after
    // the header as hex, and their text.
    s.frames = {FrameSummary{s.generated, 19, QStringLiteral("N0CALL-1"), QStringLiteral("CQ"), QStringLiteral("41420A"), QStringLiteral("AB.")}};
    // Source and destination are joined by an arrow, and the hex and the text each sit in a mono
    // span in their own cells.
    EXPECT_TRUE(page().contains(QStringLiteral("<td>19</td><td>N0CALL-1 → CQ</td><td><span class=\"mono\">41420A</span></td>"
                                               "<td><span class=\"mono\">AB.</span></td>")));
    EXPECT_TRUE(page().contains(QStringLiteral("<dt>Uploaded, all endpoints</dt><dd>11</dd>")));
}

// The rotator and the radios as fields of their own, not one sentence each; their lines on hover.
TEST(StatusRender, RotatorAndRadiosAsFields)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("N0CALL"));
    // The rotator's line holds "<" and ">" so the check below can see them escaped inside the
    // title attribute.
    s.equipment = {EquipmentLine{QStringLiteral("Rotator"), true, QStringLiteral("Rotator 127.0.0.1:4533: tracking <AO-7>")},
                   EquipmentLine{QStringLiteral("Radio"), true, QStringLiteral("Radio 127.0.0.1:4532")},
                   EquipmentLine{QStringLiteral("Uplink radio"), false, QStringLiteral("Uplink radio 127.0.0.1:4534: connection refused")}};
    s.rotator = RotatorFigures{true, AzEl{181.5, 12.4}, AzEl{183, 14.5}, 3.5, 0};
    // The first radio is answering with a dial and a Doppler figure; the uplink radio is not
    // answering, has neither figure, and counts 2 errors.
    s.radios = {RadioFigures{false, true, 145935000, -2345.4, 0}, RadioFigures{true, false, std::nullopt, std::nullopt, 2}};
    const QString html = QString::fromUtf8(StatusPageHtml(s, {}));
    const QStringList fields = {
        QStringLiteral("<dt>Rotator</dt><dd><span class=\"ok\" title=\"Rotator 127.0.0.1:4533: tracking &lt;AO-7&gt;\">answering</span></dd>"),
        QStringLiteral("<dt>Antenna</dt><dd>az 181.5°, el 12.4°</dd><dt>Target</dt><dd>az 183.0°, el 14.5°</dd>"),
        QStringLiteral("<dt>Pointing error</dt><dd>3.5°</dd>"),
        QStringLiteral("<dt>Rotator errors</dt><dd>0</dd>"),
        QStringLiteral("<dt>Radio</dt><dd><span class=\"ok\" title=\"Radio 127.0.0.1:4532\">answering</span></dd>"),
        QStringLiteral("<dt>Dial</dt><dd>145935000 Hz</dd><dt>Doppler</dt><dd>-2345 Hz</dd>"),
        QStringLiteral("<dt>Uplink radio</dt><dd><span class=\"bad\" title=\"Uplink radio 127.0.0.1:4534: connection refused\">not answering</span></dd>"),
        QStringLiteral("<dt>Dial</dt><dd>–</dd><dt>Doppler</dt><dd>–</dd><dt>Uplink radio errors</dt><dd><span class=\"bad\">2</span></dd>"),
    };
    // Each field is searched for from where the previous one was found, so the fields must appear
    // in the listed order.
    qsizetype from = 0;
    for (const QString &field : fields) {
        const qsizetype at = html.indexOf(field, from);
        EXPECT_GE(at, from) << field.toStdString(); // present, and in this order
        // std::max keeps from where it was when a field is missing (indexOf gives −1), so one
        // failure does not restart the search from the top.
        from = std::max(from, at);
    }
    // 812.6 Hz rounds to 813 and gets an explicit plus sign, as −2345.4 got its minus.
    s.radios.first().dopplerHz = 812.6;
    EXPECT_TRUE(QString::fromUtf8(StatusPageHtml(s, {})).contains(QStringLiteral("<dt>Doppler</dt><dd>+813 Hz</dd>")));
    // Without them, nothing of them.
    s.rotator.reset();
    s.radios.clear();
    // With neither rotator nor radios, no rotator field is rendered.
    EXPECT_FALSE(QString::fromUtf8(StatusPageHtml(s, {})).contains(QStringLiteral("<dt>Rotator")));
}

// The page lists passes as the passes window does: a satellite up over the whole search has no
// invented AOS, LOS or duration, and azimuths read from 0 to 359.
TEST(StatusRender, PassesReadAsInThePassesWindow)
{
    StatusSnapshot s = SnapshotWithText(QStringLiteral("GEO"));
    PassSummary &up = s.passes.first();
    // Up at both the start and the end of the search, the pass reads "up all day", and its AOS,
    // LOS and duration cells stay empty.
    up.upAtStart = up.upAtEnd = true;
    // 359.7° rounds to 360, which is written as 0° so azimuths stay between 0 and 359.
    up.aosAzimuth = up.losAzimuth = 359.7;
    const QString html = QString::fromUtf8(StatusPageHtml(s, {}));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>up all day</td><td>GEO</td><td></td><td></td><td></td><td>45.3°</td><td></td><td></td><td></td>")))
        << html.toStdString();
    up.upAtStart = up.upAtEnd = false;
    // Once the pass has a real AOS and LOS, both azimuths show, wrapped to 0°.
    EXPECT_TRUE(QString::fromUtf8(StatusPageHtml(s, {})).contains(QStringLiteral("<td>0°</td><td>0°</td>")));
}

} // namespace
