#include "station/health.h"

#include "tle/refreshschedule.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A station with nothing wrong: the link up, one endpoint answering, fresh element sets, a
// rotator that answers.
HealthFacts Healthy()
{
    HealthFacts f;
    f.kissRemote = QStringLiteral("127.0.0.1:8100");
    f.kissState = KissState::Connected;
    EndpointStatus server;
    server.url = QStringLiteral("https://user:secret@telemetry.example/api/frames?key=k");
    server.lastStatus = QStringLiteral("201");
    f.endpoints = {server};
    f.backlogCapBytes = 500LL * 1024 * 1024;
    f.elementAgeDays = 1.5;
    f.devices = {{QStringLiteral("Rotator"), true, QStringLiteral("Rotator 127.0.0.1:4533: ..."), QStringLiteral("connected")}};
    return f;
}

struct OneProblem {
    const char *name;
    std::function<void(HealthFacts &)> spoil;
    HealthLevel level;
    QString text;
};

TEST(Health, EachProblemAloneWithItsLevelAndText)
{
    const qint64 mb = 1024 * 1024;
    const QList<OneProblem> rows = {
        {"kiss refused", [](HealthFacts &f) { f.kissState = KissState::Error; f.kissError = QStringLiteral("Connection refused"); f.kissNextTrySeconds = 4; },
         HealthLevel::Problem, QStringLiteral("KISS down (127.0.0.1:8100: Connection refused, next try in 4 s)")},
        {"kiss closed by peer", [](HealthFacts &f) { f.kissState = KissState::PeerClosing; },
         HealthLevel::Problem, QStringLiteral("KISS down (127.0.0.1:8100: closed by the soundmodem, trying again)")},
        {"kiss error, tcp client off", [](HealthFacts &f) { f.kissState = KissState::Error; f.kissError = QStringLiteral("Host not found"); f.keepConnected = false; },
         HealthLevel::Problem, QStringLiteral("KISS down (127.0.0.1:8100: Host not found, not tried again while \"TCP client\" is off)")},
        {"kiss off by the operator", [](HealthFacts &f) { f.kissState = KissState::Closed; f.keepConnected = false; },
         HealthLevel::Warning, QStringLiteral("KISS not connected: \"TCP client\" is off")},
        {"kiss connecting", [](HealthFacts &f) { f.kissState = KissState::Connecting; },
         HealthLevel::Warning, QStringLiteral("KISS connecting to 127.0.0.1:8100")},
        {"endpoint in back-off", [](HealthFacts &f) { f.endpoints[0].lastStatus = QStringLiteral("503 100%1 busy"); f.endpoints[0].queued = 161; f.endpoints[0].backoffMs = 7200; },
         HealthLevel::Problem, QStringLiteral("upload to telemetry.example failing (503 100%1 busy, 161 queued, next try in 8 s)")},
        {"endpoint failing, tried again", [](HealthFacts &f) { f.endpoints[0].lastStatus = QStringLiteral("Connection refused"); f.endpoints[0].queued = 2; f.endpoints[0].failing = true; },
         HealthLevel::Problem, QStringLiteral("upload to telemetry.example failing (Connection refused, 2 queued, trying again now)")},
        {"endpoint held", [](HealthFacts &f) { f.endpoints[0].held = {QStringLiteral("moved to https://new.example/a%2Fb")}; f.endpoints[0].queued = 3; },
         HealthLevel::Problem, QStringLiteral("uploads to telemetry.example held (moved to https://new.example/a%2Fb, 3 queued)")},
        {"backlog nearly full", [mb](HealthFacts &f) { f.backlogBytes = 460 * mb; },
         HealthLevel::Problem, QStringLiteral("upload backlog nearly full (460 of 500 MB on disk): the oldest requests go next")},
        {"backlog growing", [mb](HealthFacts &f) { f.backlogBytes = 250 * mb; },
         HealthLevel::Warning, QStringLiteral("upload backlog growing (250 of 500 MB on disk)")},
        {"requests dropped", [](HealthFacts &f) { f.dropped = 12; },
         HealthLevel::Warning, QStringLiteral("12 upload requests dropped for want of room")},
        {"rotator not answering", [](HealthFacts &f) { f.devices[0].answering = false; f.devices[0].condition = QStringLiteral("connection refused, again in 4 s"); },
         HealthLevel::Problem, QStringLiteral("Rotator not answering (connection refused, again in 4 s)")},
        {"element sets old", [](HealthFacts &f) { f.elementAgeDays = ElementAgeWatch::WarnAfterDays + 0.25; },
         HealthLevel::Warning, QStringLiteral("element sets %1 days old").arg(ElementAgeWatch::WarnAfterDays + 0.25, 0, 'f', 1)},
    };
    for (const OneProblem &row : rows) {
        HealthFacts f = Healthy();
        row.spoil(f);
        const StationHealth health = HealthOf(f);
        EXPECT_EQ(health.problems, (QList<HealthProblem>{{row.level, row.text}})) << row.name;
        EXPECT_EQ(health.level(), row.level) << row.name;
        EXPECT_EQ(health.text(), row.text) << row.name;
        EXPECT_FALSE(health.text().contains(QStringLiteral("secret"))) << row.name;
    }
}

// Just short of each threshold nothing is said; a healthy station is "OK".
TEST(Health, HealthyAndTheEdgesOfEachThresholdAreOk)
{
    const StationHealth ok = HealthOf(Healthy());
    EXPECT_TRUE(ok.problems.isEmpty());
    EXPECT_EQ(ok.level(), HealthLevel::Ok);
    EXPECT_EQ(ok.text(), QStringLiteral("OK"));

    HealthFacts edges = Healthy();
    edges.elementAgeDays = ElementAgeWatch::WarnAfterDays;
    edges.backlogBytes = qint64(double(edges.backlogCapBytes) * BacklogWarnShare) - 1;
    edges.endpoints[0].queued = 40; // waiting, but the endpoint answers
    edges.devices.clear();
    EXPECT_EQ(HealthOf(edges).text(), QStringLiteral("OK"));

    HealthFacts noBacklogOnDisk = Healthy();
    noBacklogOnDisk.backlogCapBytes = 0;
    noBacklogOnDisk.backlogBytes = 10;
    EXPECT_EQ(HealthOf(noBacklogOnDisk).text(), QStringLiteral("OK"));
}

// Several at once: problems before warnings, the link first, then uploads, then the equipment.
TEST(Health, SeveralAtOnceHeaviestFirst)
{
    HealthFacts f = Healthy();
    f.elementAgeDays = 30;
    f.dropped = 5;
    f.devices[0].answering = false;
    f.devices[0].condition = QStringLiteral("no answer");
    EndpointStatus team;
    team.url = QStringLiteral("http://team.example/frames");
    team.lastStatus = QStringLiteral("503 Service Unavailable");
    team.backoffMs = 1000;
    f.endpoints.append(team);
    f.kissState = KissState::Error;
    f.kissError = QStringLiteral("Connection refused");

    const StationHealth health = HealthOf(f);
    EXPECT_EQ(health.level(), HealthLevel::Problem);
    QStringList texts;
    QList<HealthLevel> levels;
    for (const HealthProblem &p : health.problems) {
        texts.append(p.text.section(u' ', 0, 1));
        levels.append(p.level);
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("KISS down"), QStringLiteral("upload to"), QStringLiteral("Rotator not"),
                                  QStringLiteral("5 upload"), QStringLiteral("element sets")}));
    EXPECT_EQ(levels, (QList<HealthLevel>{HealthLevel::Problem, HealthLevel::Problem, HealthLevel::Problem,
                                          HealthLevel::Warning, HealthLevel::Warning}));
    EXPECT_TRUE(health.text().startsWith(QStringLiteral("KISS down (127.0.0.1:8100: Connection refused, trying again); upload to team.example")));

    f.kissState = KissState::Connected;
    f.endpoints.removeLast();
    f.devices.clear();
    EXPECT_EQ(HealthOf(f).level(), HealthLevel::Warning);
    EXPECT_EQ(HealthOf(f).text(), QStringLiteral("5 upload requests dropped for want of room; element sets 30.0 days old"));
}

} // namespace
