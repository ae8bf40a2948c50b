// A station set up from the template: what start-up says is missing, and frames that cannot be
// forwarded yet are logged under a name that says so, counted by cause and told once per cause.
#include "station/confinit.h"
#include "station/stationview.h"
#include "station/statusline.h"
#include "stationfixture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

class Newcomer : public StationFixture {
protected:
    int told(const QString &part) const
    {
        return int(std::count_if(eventLog.begin(), eventLog.end(), [&](const QString &l) { return l.contains(part); }));
    }

    // The lines of the start-up block, without their time.
    QStringList missing() const
    {
        QStringList lines;
        for (const QString &l : eventLog) {
            const qsizetype at = l.indexOf(QStringLiteral(":   - "));
            if (at >= 0)
                lines.append(l.mid(at + 6));
        }
        return lines;
    }

    bool waitFrames(int n)
    {
        return WaitFor([&] { return station->view().counters().received == n; });
    }
};

// The template as --init writes it, with the KISS port of this test: each fix makes its line go.
TEST_F(Newcomer, StartUpSaysWhatIsMissingAndEachFixMakesItsLineGo)
{
    const QByteArray kiss = "TCP_PORT = " + QByteArray::number(kissPort()) + "\r\n";
    dir.write(QStringLiteral("tle.txt"), FuncubeAndBsusat);
    struct Step {
        QByteArray extra;      // conf.ini lines added to the template, the last one winning
        QStringList keysNamed; // the keys or switches the remaining lines name
    };
    const QByteArray fixed = "MYCALL = DL1ABC\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\n";
    const QByteArray server = "SERVER = " + http.url(QStringLiteral("/submit")).toUtf8() + "\r\n";
    const QList<Step> steps = {
        {{}, {"MYCALL", "QTH_LAT", "TLEFILE", "SERVER"}},
        {fixed, {"TLEFILE", "SERVER"}},
        {fixed + "TLEFILE = tle.txt\r\n", {"SERVER"}},
        {fixed + "TLEFILE = tle.txt\r\n" + server, {"ALLOW_UPLOAD"}},
        {fixed + "TLEFILE = tle.txt\r\n" + server + "ALLOW_UPLOAD = ON\r\n", {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.extra.toStdString());
        eventLog.clear();
        dir.write(QStringLiteral("conf.ini"), NewConfText(NewStation{}) + kiss + step.extra);
        start();
        const QStringList lines = missing();
        ASSERT_EQ(lines.size(), step.keysNamed.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].contains(step.keysNamed[i])) << lines[i].toStdString();
        EXPECT_EQ(told(QStringLiteral("this station is not set up yet")), lines.isEmpty() ? 0 : 1);
        station.reset();
    }
}

// No element sets and no server: the frames are logged under "unknown", no request is built, and
// each cause is told once however many frames come.
TEST_F(Newcomer, FramesWithoutSatelliteOrServerAreLoggedUnderANamedFile)
{
    QDir(dir.path()).mkpath(QStringLiteral("logs"));
    writeConf("FILE_PATH = logs\r\n");
    start(StationOptions{.noFilter = true, .allowUpload = true});
    ASSERT_TRUE(waitConnected());
    for (int n = 1; n <= 3; ++n)
        sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(3));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("logs/2022-09-19_n0call_unknown.kss"))).size() > 0);
    EXPECT_EQ(station->uploads().queued(), 0);
    EXPECT_EQ(station->uploads().counters().HttpPosts, 0);
    EXPECT_EQ(told(QStringLiteral("not forwarded: conf.ini has no SERVER")), 1);
    EXPECT_EQ(station->view().counters().held.noServer, 3);
    station.reset();

    // With a server but still no satellite: no request without a NORAD number.
    eventLog.clear();
    writeConf("FILE_PATH = logs\r\nSERVER = " + http.url(QStringLiteral("/submit")).toUtf8() + "\r\n");
    start(StationOptions{.noFilter = true, .allowUpload = true});
    ASSERT_TRUE(waitConnected());
    for (int n = 1; n <= 3; ++n)
        sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(3));
    RunEventsFor(200);
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(station->uploads().counters().HttpPosts, 0);
    EXPECT_EQ(told(QStringLiteral("no satellite is selected, so no NORAD number")), 1);
    const StationFigures figures = FiguresOf(station->view());
    EXPECT_TRUE(StatusLineText(figures).contains(QStringLiteral("not forwarded: 3 no NORAD number")))
        << StatusLineText(figures).toStdString();
}

// With the filter on and no satellite nothing is logged: the station says that, not "logged, not
// forwarded", and the status line counts the frames held back by their cause.
TEST_F(Newcomer, HeldBackFramesAreCountedByCauseAndNotCalledLogged)
{
    writeConf("SERVER = " + http.url(QStringLiteral("/submit")).toUtf8() + "\r\n");
    start();
    ASSERT_TRUE(waitConnected());
    for (int n = 1; n <= 3; ++n)
        sendKiss(SampleFrame);
    ASSERT_TRUE(waitFrames(3));
    EXPECT_EQ(told(QStringLiteral("logged, not forwarded")), 0);
    EXPECT_EQ(told(QStringLiteral("frames are held back, neither logged nor forwarded: no satellite")), 1);
    const QString line = StatusLineText(FiguresOf(station->view()));
    EXPECT_TRUE(line.contains(QStringLiteral("logged 0")) && line.contains(QStringLiteral("(held back: 3 no satellite)")))
        << line.toStdString();
}

} // namespace
