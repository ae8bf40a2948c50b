// An unattended station under a set clock: element sets fetched from a real local HTTP server and
// read without a restart, and the catalogue's satellites chosen pass after pass.
#include "station/stationview.h"
#include "passes/unattended.h"
#include "checkedsets.h"
#include "stationfixture.h"

#include <QFile>

namespace {

// The body the HTTP server answers with: the ISS with the checked lines, and AO-7.
const QByteArray NewSets = QByteArray::fromStdString(ThreeLineSet("ISS (ZARYA)", CheckedIss1, CheckedIss2)
                                                     + ThreeLineSet("AO-7", CheckedAo7_1, CheckedAo7_2));
// The ISS with another mean motion, as an older file would hold it.
const QByteArray OldSets = QByteArray::fromStdString(
    ThreeLineSet("ISS (ZARYA)", CheckedIss1, "2 25544  51.6416 191.3609 0006703 325.0288 140.3279 15.40000000359810"));

class UnattendedStation : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        clock.set(QDateTime(QDate(2022, 9, 19), QTime(6, 0), QTimeZone::utc()));
        dir.write(QStringLiteral("sets.tle"), OldSets);
        QFile file(dir.file(QStringLiteral("sets.tle")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is dated two days before the clock, which makes it old enough for the first
        // tick to fetch new sets.
        file.setFileTime(clock.now().addDays(-2), QFileDevice::FileModificationTime);
        file.close();
        // Both catalogue lines point at the fixture's KISS server, and the command only sleeps for
        // 30 seconds.
        const QByteArray kiss = ";127.0.0.1;" + QByteArray::number(kissPort()) + ";sleep 30\r\n";
        dir.write(QStringLiteral("sat_app.ini"), "ISS(ZARYA)" + kiss + "AO-7" + kiss);
        // The HTTP server answers 200 with NewSets as its body.
        http.setReply(HttpTestReply{200, {}, NewSets, {}, false});
        writeConf("TLEFILE = sets.tle\r\nSOUNDMODEM = AUTO\r\nFOLLOW_PASSES = ON\r\nTLE_URL = "
                  + http.url(QStringLiteral("/sets.txt")).toUtf8() + "\r\n");
        start();
        // Unattended works on the station's forPasses() and reads the same manual clock.
        unattended = std::make_unique<Unattended>(station->forPasses(), clock);
        unattended->start(false);
    }

    void TearDown() override
    {
        // Unattended goes first, while the station it was made from still exists.
        unattended.reset();
        StationFixture::TearDown();
    }

    // One tracking second at `t`; then waits for a selection it started to end.
    void tickAt(UtcSeconds t)
    {
        clock.set(QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()));
        // The signal is emitted by hand rather than waited for, so the test decides each tracking
        // second; a selection may take up to 10 s.
        emit station->secondTick();
        ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }, 10000));
    }

    QString selected() const { return station->display().Combo1Text; }

    std::unique_ptr<Unattended> unattended;
};

TEST_F(UnattendedStation, FreshSetsWithoutRestartThenEachPassItsSatellite)
{
    // Kept to show later whether the soundmodem was restarted.
    const qint64 firstSoundmodem = station->link().soundmodemPid();
    ASSERT_EQ(selected(), QStringLiteral("ISS (ZARYA)"));
    // Switched on here so that its state can be checked after following switches satellites.
    station->setUploadAllowed(true);

    // The file is two days old: the first tick fetches the sets, and the list follows them.
    tickAt(clock.now().toSecsSinceEpoch());
    ASSERT_TRUE(WaitFor([&] { return station->display().Combo1Items.size() == 2; }));
    EXPECT_EQ(selected(), QStringLiteral("ISS (ZARYA)"));
    // The mean motion of the fetched ISS set, not the 15.40000000 of the old file, so the fresh
    // sets were read.
    EXPECT_EQ(station->view().selectedElements().MeanMotion, 15.50120801);
    // Fresh sets for the selected satellite do not restart the soundmodem.
    EXPECT_EQ(station->link().soundmodemPid(), firstSoundmodem);
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &l) {
        return l.contains(QStringLiteral("element sets updated: 2 sets from http://127.0.0.1"));
    }));

    const UtcSeconds from = clock.now().toSecsSinceEpoch();
    // Every pass of the followed satellites in the next 24 hours.
    const std::vector<PassRow> rows = FindPassesOfAll(unattended->passSatellites(), station->view().site(),
                                                      from, from + 86400);
    // The first AO-7 pass during which the ISS rises: AO-7 is kept until it sets.
    const auto ao7 = std::find_if(rows.begin(), rows.end(), [&](const PassRow &a) {
        // The ISS pass must rise inside the AO-7 pass and set more than 5 s after it, so the ISS
        // is still up when AO-7 sets and can take over.
        return a.Satellite == "AO-7" && std::any_of(rows.begin(), rows.end(), [&](const PassRow &i) {
                   return i.Satellite == "ISS (ZARYA)" && i.Aos > a.Aos && i.Aos < a.Los && i.Los > a.Los + 5;
               });
    });
    ASSERT_NE(ao7, rows.end());
    // The ISS pass that rises during that AO-7 pass; the search above ensures there is one.
    const auto iss = std::find_if(rows.begin(), rows.end(), [&](const PassRow &i) {
        return i.Satellite == "ISS (ZARYA)" && i.Aos > ao7->Aos && i.Aos < ao7->Los;
    });

    tickAt(ao7->Aos + 1);
    EXPECT_EQ(selected(), QStringLiteral("AO-7"));
    // The switch to AO-7 gives another soundmodem process.
    EXPECT_NE(station->link().soundmodemPid(), firstSoundmodem);
    EXPECT_TRUE(station->view().switches().uploadAllowed);  // following keeps the operator's tick

    // A rising ISS does not take over while AO-7 is up.
    tickAt(iss->Aos + 1);
    EXPECT_EQ(selected(), QStringLiteral("AO-7"));
    tickAt(ao7->Los + 1);
    EXPECT_EQ(selected(), QStringLiteral("ISS (ZARYA)"));
}

// The catalogue that "make sat_app.ini file" writes names the satellites as listed, blanks and 8-bit
// bytes included; following passes finds them there as selection does.
class MadeCatalogue : public StationFixture {};

TEST_F(MadeCatalogue, PassFollowingChoosesItsSatellites)
{
    // The expected name reads the 8-bit byte as Latin-1.
    const QString ao7 = QString::fromLatin1("AO-7 (OSCAR \xe9)");
    dir.write(QStringLiteral("sets.tle"), QByteArray::fromStdString(ThreeLineSet("ISS (ZARYA)", CheckedIss1, CheckedIss2)
                                                                  + ThreeLineSet("AO-7 (OSCAR \xe9)", CheckedAo7_1, CheckedAo7_2)));
    writeConf("TLEFILE = sets.tle\r\nFOLLOW_PASSES = ON\r\n");
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(6, 0), QTimeZone::utc()));
    start(StationOptions{.satellite = QStringLiteral("ISS (ZARYA)")});
    // The catalogue is made from the list after start-up, before passes are followed.
    station->makeCatalogue();
    Unattended unattended(station->forPasses(), clock);
    unattended.start(false);

    const UtcSeconds from = clock.now().toSecsSinceEpoch();
    const std::vector<PassRow> rows = FindPassesOfAll(unattended.passSatellites(), station->view().site(), from, from + 86400);
    // Whether the named satellite has a pass covering second t.
    const auto up = [&](const std::string &name, UtcSeconds t) {
        return std::any_of(rows.begin(), rows.end(), [&](const PassRow &r) { return r.Satellite == name && r.Aos <= t && t <= r.Los; });
    };
    // An AO-7 pass while the ISS is down, then an ISS pass while AO-7 is down.
    const auto ao7Pass = std::find_if(rows.begin(), rows.end(), [&](const PassRow &r) {
        return r.Satellite == "AO-7 (OSCAR \xe9)" && !up("ISS (ZARYA)", r.Aos + 1);
    });
    ASSERT_NE(ao7Pass, rows.end());
    const auto issPass = std::find_if(rows.begin(), rows.end(), [&](const PassRow &r) {
        return r.Satellite == "ISS (ZARYA)" && r.Aos > ao7Pass->Los && !up("AO-7 (OSCAR \xe9)", r.Aos + 1);
    });
    ASSERT_NE(issPass, rows.end());
    // One second after each rise, the station must have switched to that pass's satellite.
    for (const auto &[t, expected] : {std::pair{ao7Pass->Aos + 1, ao7}, std::pair{issPass->Aos + 1, QStringLiteral("ISS (ZARYA)")}}) {
        clock.set(QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()));
        emit station->secondTick();
        ASSERT_TRUE(WaitFor([&] { return !station->isSelecting(); }));
        EXPECT_EQ(station->view().selectedName(), expected);
    }
}

// The operator picks the ISS, which is down, while AO-7 is followed: the station keeps it for
// FOLLOW_HOLD_MINUTES, says so, and then follows AO-7 again.
TEST_F(MadeCatalogue, ASatelliteChosenByHandIsKeptThenFollowingResumes)
{
    dir.write(QStringLiteral("sets.tle"), QByteArray::fromStdString(ThreeLineSet("ISS (ZARYA)", CheckedIss1, CheckedIss2)
                                                                  + ThreeLineSet("AO-7", CheckedAo7_1, CheckedAo7_2)));
    writeConf("TLEFILE = sets.tle\r\nFOLLOW_PASSES = ON\r\nFOLLOW_HOLD_MINUTES = 4\r\n");
    clock.set(QDateTime(QDate(2022, 9, 19), QTime(6, 0), QTimeZone::utc()));
    start(StationOptions{.satellite = QStringLiteral("ISS (ZARYA)")});
    station->makeCatalogue();
    Unattended unattended(station->forPasses(), clock);
    unattended.start(false);
    const UtcSeconds from = clock.now().toSecsSinceEpoch();
    const std::vector<PassRow> rows = FindPassesOfAll(unattended.passSatellites(), station->view().site(), from, from + 86400);
    const auto issUp = [&](UtcSeconds t) {
        return std::any_of(rows.begin(), rows.end(), [&](const PassRow &r) { return r.Satellite == "ISS (ZARYA)" && r.Aos <= t && t <= r.Los; });
    };
    const auto ao7 = std::find_if(rows.begin(), rows.end(), [&](const PassRow &r) {
        // The AO-7 pass lasts more than 6 minutes, and the ISS is down at its start and 6 minutes
        // in, so AO-7 is still up when the 4-minute hold ends.
        return r.Satellite == "AO-7" && r.Los - r.Aos > 6 * 60 && !issUp(r.Aos) && !issUp(r.Aos + 6 * 60);
    });
    ASSERT_NE(ao7, rows.end());
    const auto tickAt = [&](UtcSeconds t) {
        clock.set(QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()));
        emit station->secondTick();
        // Returns whether the selection ended in time, for ASSERT_TRUE to check.
        return WaitFor([&] { return !station->isSelecting(); });
    };
    ASSERT_TRUE(tickAt(ao7->Aos + 1));
    ASSERT_EQ(station->view().selectedName(), QStringLiteral("AO-7"));

    // Picked with the clock at one second after AO-7's rise, so 4 minutes later is 241 s after it:
    // the tick at 240 s still keeps the ISS, and the one at 242 s does not.
    station->selectSatellite(QStringLiteral("ISS (ZARYA)"));
    for (const UtcSeconds t : {ao7->Aos + 2, ao7->Aos + 3, ao7->Aos + 60, ao7->Aos + 4 * 60}) {
        ASSERT_TRUE(tickAt(t));
        EXPECT_EQ(station->view().selectedName(), QStringLiteral("ISS (ZARYA)")) << t - ao7->Aos;
    }
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &l) {
        return l.contains(QStringLiteral("following passes: ISS (ZARYA) chosen by hand, kept for 4 minutes"));
    }));
    ASSERT_TRUE(tickAt(ao7->Aos + 4 * 60 + 2));
    EXPECT_EQ(station->view().selectedName(), QStringLiteral("AO-7"));
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &l) {
        return l.contains(QStringLiteral("following passes resumed: ISS (ZARYA), chosen by hand, was kept for 4 minutes"));
    }));
}

TEST_F(UnattendedStation, ABadDownloadKeepsTheFile)
{
    // A 200 answer carrying a web page, which must not replace the element sets.
    http.setReply(HttpTestReply{200, {}, "<html><body>maintenance</body></html>", {}, false});
    // Fetches at once, without waiting for the file to age.
    unattended->refreshNow();
    ASSERT_TRUE(WaitFor([&] {
        return std::any_of(eventLog.begin(), eventLog.end(), [](const QString &l) { return l.contains(QStringLiteral("element sets not updated: a web page")); });
    }));
    // The file keeps OldSets byte for byte, and the list keeps its one name.
    EXPECT_EQ(dir.read(QStringLiteral("sets.tle")), OldSets);
    EXPECT_EQ(station->display().Combo1Items, QStringList{QStringLiteral("ISS (ZARYA)")});
}

// The sets come as OMM now: the file becomes OMM, the list follows without a restart, the ISS keeps
// its selection, and a set dated decades ahead is named.
TEST_F(UnattendedStation, AnOmmAnswerMovesTheStationToOmm)
{
    // Two OMM records as JSON: the ISS with the mean motion of the checked set, and NEWSAT-1 with
    // a six-digit catalogue number and an epoch far after the clock.
    const QByteArray omm = R"json([
      {"OBJECT_NAME": "ISS (ZARYA)", "OBJECT_ID": "1998-067A", "EPOCH": "2022-09-19T12:25:40.104192", "MEAN_MOTION": 15.50120801,
       "ECCENTRICITY": 0.0006703, "INCLINATION": 51.6416, "RA_OF_ASC_NODE": 191.3609, "ARG_OF_PERICENTER": 325.0288,
       "MEAN_ANOMALY": 140.3279, "EPHEMERIS_TYPE": 0, "CLASSIFICATION_TYPE": "U", "NORAD_CAT_ID": 25544,
       "ELEMENT_SET_NO": 999, "REV_AT_EPOCH": 35981, "BSTAR": 4.6269e-05, "MEAN_MOTION_DOT": 2.182e-05, "MEAN_MOTION_DDOT": 0},
      {"OBJECT_NAME": "NEWSAT-1", "OBJECT_ID": "2022-120C", "EPOCH": "2056-01-01T00:00:00", "MEAN_MOTION": 15.2,
       "ECCENTRICITY": 0.001, "INCLINATION": 97.5, "RA_OF_ASC_NODE": 10, "ARG_OF_PERICENTER": 20, "MEAN_ANOMALY": 30,
       "NORAD_CAT_ID": 123456, "BSTAR": 0.0001, "MEAN_MOTION_DOT": 0.00001, "MEAN_MOTION_DDOT": 0}])json";
    http.setReply(HttpTestReply{200, {}, omm, {}, false});
    unattended->refreshNow();
    ASSERT_TRUE(WaitFor([&] { return station->display().Combo1Items.size() == 2; })) << eventLog.join(u'\n').toStdString();
    EXPECT_EQ(station->display().Combo1Items, (QStringList{QStringLiteral("ISS (ZARYA)"), QStringLiteral("NEWSAT-1")}));
    // The file on disk now holds the JSON array.
    EXPECT_TRUE(dir.read(QStringLiteral("sets.tle")).startsWith("[\n"));
    EXPECT_EQ(selected(), QStringLiteral("ISS (ZARYA)"));
    // The ISS keeps its selection and takes the OMM record's mean motion.
    EXPECT_EQ(station->view().selectedElements().MeanMotion, 15.50120801);
    EXPECT_TRUE(std::any_of(eventLog.begin(), eventLog.end(), [](const QString &l) {
        // The days from the clock to the record's EPOCH, to one decimal.
        return l.contains(QStringLiteral("record 2: \"NEWSAT-1\" has an epoch 12156.8 days ahead of the clock"));
    })) << eventLog.join(u'\n').toStdString();
}

} // namespace
