// A new station's conf.ini, written by --init or by the dialog the window offers, and read back by
// the station itself.
#include "station/confinit.h"
#include "window/newstationdialog.h"
#include "station/station.h"
#include "station/stationview.h"
#include "station/stationconfig.h"
#include "timeutil/clock.h"
#include "tempstation.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The answers go through NewConfText and back through ReadStationConfig, the reader the station
// uses, so the test checks the round trip and not the exact text. Hemisphere letters become signs:
// "33.9S" reads back as -33.9 and "70.6W" as -70.6.
TEST(NewConf, ReadsBackAsTheAnswersWithEveryLineEndingInCrLf)
{
    NewStation answers{QStringLiteral("dl0abc"), QStringLiteral("33.9S"), QStringLiteral("70.6W"),
                       QStringLiteral("https://telemetry.example/submit?a=b")};
    const QByteArray text = NewConfText(answers);
    // Counting every LF against every CR LF pair: if any line ended in a bare LF, the first count
    // would be the larger.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    const SettingsFromFile settings = ReadStationConfig(text);
    EXPECT_EQ(settings.MyCall, QStringLiteral("dl0abc"));
    EXPECT_DOUBLE_EQ(settings.QthLat, -33.9);
    EXPECT_DOUBLE_EQ(settings.QthLong, -70.6);
    EXPECT_EQ(settings.ServerUrl, answers.server);
    // Port 8100 is not among the answers, so the written file must supply it by itself.
    EXPECT_EQ(settings.TcpPort, 8100);
    // Settings the answers leave out come back as empty optionals, so the written file must not
    // give them a value the reader would accept.
    EXPECT_FALSE(settings.TleFilePath);
    EXPECT_FALSE(settings.hamlib.rotator.address);  // named, commented out
    EXPECT_FALSE(settings.hamlib.rig.receiver);

    // An answer cannot smuggle in a setting line of its own, and no server leaves SERVER unset.
    answers.callSign = QStringLiteral("N0CALL\r\nSERVER = http://elsewhere");
    answers.server.clear();
    // One assertion covers both halves: with the server cleared and the extra line inside the call
    // sign, ServerUrl must still read back unset.
    EXPECT_FALSE(ReadStationConfig(NewConfText(answers)).ServerUrl);
}

// WriteNewConf returns an empty string on success and a message otherwise; the three calls below
// check success, refusal and failure by that rule.
TEST(NewConf, IsWrittenWithItsLogsFolderAndNeverOverwritesOne)
{
    TempStation dir;
    // The directory is two levels deep and does not exist yet, so writing must create its parents.
    const QString stationDir = dir.file(QStringLiteral("new/station"));
    EXPECT_EQ(WriteNewConf(stationDir, NewStation{}), QString());
    // The logs folder is created beside conf.ini in the same call.
    EXPECT_TRUE(QFileInfo(stationDir + QStringLiteral("/logs")).isDir());
    // The first file's bytes are kept so the test can show that the second call leaves them
    // untouched.
    const QByteArray first = dir.read(QStringLiteral("new/station/conf.ini"));

    // The second call gives different answers, so an overwrite would change the bytes compared
    // below.
    EXPECT_TRUE(WriteNewConf(stationDir, {QStringLiteral("N1XYZ"), {}, {}, {}}).contains(QStringLiteral("exists")));
    EXPECT_EQ(dir.read(QStringLiteral("new/station/conf.ini")), first);

    // A plain file takes the path where the station directory should go. Creating the directory
    // must then fail, and WriteNewConf must report it instead of returning empty.
    dir.write(QStringLiteral("blocked"), "a file where the station directory should be");
    EXPECT_FALSE(WriteNewConf(dir.file(QStringLiteral("blocked")), NewStation{}).isEmpty());
}

// The dialog's answers are written, and then a real Station starts from that directory, so the
// dialog, the writer and the station's reader are tested together.
TEST(NewStationDialogTest, ItsAnswersStartTheStation)
{
    TempStation dir;
    NewStationDialog dialog(dir.path());
    // The title tells the user why the dialog opened.
    EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("conf.ini not found")));
    dialog.findChild<QLineEdit *>(QStringLiteral("callSign"))->setText(QStringLiteral("n0new"));
    dialog.findChild<QLineEdit *>(QStringLiteral("latitude"))->setText(QStringLiteral("48.25"));
    dialog.findChild<QLineEdit *>(QStringLiteral("longitude"))->setText(QStringLiteral("11.5W"));
    // No server or element-set answer is set here, so this also checks that the station starts
    // without them.
    ASSERT_EQ(WriteNewConf(dir.path(), dialog.answers()), QString());

    SystemClock clock;
    StationOptions options;
    options.stationDir = dir.path();
    Station station(clock, options);
    ASSERT_TRUE(station.startUp());
    // The call sign was typed in lower case. The caption shows it in capitals, the form the
    // dialog's answers carry.
    EXPECT_EQ(station.display().Frame3Caption, QStringLiteral("Satellite at QTH of N0NEW"));
    EXPECT_DOUBLE_EQ(station.view().site().QthLong, -11.5);
    // FILE_PATH names the logs folder the dialog's answers were written with.
    ASSERT_TRUE(station.view().confSettings().FilePath);
    // FILE_PATH may be relative. It is resolved against the station directory and both sides are
    // made absolute, so "logs" and a full path to the same folder compare equal.
    EXPECT_EQ(QDir(QDir(dir.path()).filePath(*station.view().confSettings().FilePath)).absolutePath(), QDir(dir.file(QStringLiteral("logs"))).absolutePath());
}

// Finds the dialog's create button by its text. It returns null when no button has that text, and
// the caller below would then dereference null.
QPushButton *CreateButton(const NewStationDialog &dialog)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Create conf.ini"))
            return button;
    }
    return nullptr;
}

// Each answer is read as the station will read it; while one is wrong, the dialog says why and
// writes nothing.
TEST(NewStationDialogTest, ChecksEachAnswerAsTheStationWillReadIt)
{
    // One station directory serves every case. web.tle holds an HTML page and no element sets, for
    // the last case.
    TempStation dir;
    dir.write(QStringLiteral("web.tle"), "<html>Not found</html>\r\n");
    const struct {
        const char *field;
        const char *text;
        const char *problem; // empty: accepted
    } cases[] = {
        {"latitude", "abc", "Latitude: \"abc\" cannot be read"},
        {"latitude", "91", "Latitude: \"91\" out of range"},
        {"latitude", "70.6W", "Latitude: \"70.6W\" \"W\" is not a hemisphere of a latitude"},
        {"latitude", "33.9S", ""},
        {"latitude", "S 33 52 10", ""},
        {"longitude", "200", "Longitude: \"200\" out of range"},
        {"longitude", "151,2 E", ""},
        {"callSign", "", "Call sign: missing"},
        {"callSign", "N0 CALL", "Call sign: letters"},
        {"callSign", "dl0abc", ""},
        {"callSign", "DL0ABC-12345678901234567890123456789012345678901", "Call sign: at most 45 characters"},
        {"server", "telemetry", "Telemetry server: an address"},
        {"server", "ftp://example.org/", "Telemetry server: an address"},
        {"server", "https://telemetry.example/submit", ""},
        {"elementSets", "missing.tle", "Element-set file: "},
        {"elementSets", "web.tle", "holds no element sets"},
    };
    // Each case gets a fresh dialog, so only the one field set differs from the defaults and at
    // most one problem is expected.
    for (const auto &c : cases) {
        NewStationDialog dialog(dir.path());
        dialog.findChild<QLineEdit *>(QLatin1String(c.field))->setText(QLatin1String(c.text));
        const QStringList problems = dialog.problems();
        const std::string what = std::string(c.field) + " = " + c.text + ": " + problems.join(u'|').toStdString();
        // A problem may match at the start of the message or anywhere in it, because element-set
        // problems put a file name or a reason after their prefix.
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1) << what;
            EXPECT_TRUE(problems.first().startsWith(QLatin1String(c.problem)) || problems.first().contains(QLatin1String(c.problem)))
                << what;
            // The checks label shows the first problem word for word.
            EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("checks"))->text(), problems.first()) << what;
        } else {
            EXPECT_TRUE(problems.isEmpty()) << what;
        }
        // The create button is enabled exactly when there are no problems, both for accepted
        // answers and for rejected ones.
        EXPECT_EQ(CreateButton(dialog)->isEnabled(), problems.isEmpty()) << what;
    }
}

// The call sign goes into conf.ini in capitals and the position as signed degrees, whatever way they
// were typed; a chosen element-set file is named relative to the station directory.
TEST(NewStationDialogTest, WritesCapitalsSignedDegreesAndTheElementSets)
{
    TempStation dir;
    dir.write(QStringLiteral("sets.tle"), "ISS (ZARYA)\r\n"
        "1 25544U 98067A   22262.51782528  .00007029  00000+0  13051-3 0  9992\r\n"
        "2 25544  51.6431 212.1793 0002539 261.9870 206.7233 15.50096916359708\r\n");
    NewStationDialog dialog(dir.path());
    dialog.findChild<QLineEdit *>(QStringLiteral("callSign"))->setText(QStringLiteral("dl0abc"));
    // Degrees, minutes and seconds with a hemisphere letter: 33 + 52/60 + 30/3600 = 33.875, and
    // south makes it -33.875.
    dialog.findChild<QLineEdit *>(QStringLiteral("latitude"))->setText(QStringLiteral("33\u00B052'30\"S"));
    dialog.findChild<QLineEdit *>(QStringLiteral("longitude"))->setText(QStringLiteral("151.2 E"));
    EXPECT_TRUE(dialog.notes().contains(QStringLiteral("The call sign is written in capitals: DL0ABC")));
    // Until an element-set file is given, the last note says there is none yet.
    EXPECT_TRUE(dialog.notes().last().startsWith(QStringLiteral("No element-set file yet")));
    dialog.findChild<QLineEdit *>(QStringLiteral("elementSets"))->setText(dir.file(QStringLiteral("sets.tle")));
    EXPECT_TRUE(dialog.problems().isEmpty()) << dialog.problems().join(u'|').toStdString();
    // Once the file is given, only the capitals note remains.
    EXPECT_EQ(dialog.notes().size(), 1);

    const NewStation answers = dialog.answers();
    EXPECT_EQ(answers.callSign, QStringLiteral("DL0ABC"));
    EXPECT_EQ(answers.latitude, QStringLiteral("-33.875"));
    EXPECT_EQ(answers.longitude, QStringLiteral("151.2"));
    ASSERT_EQ(WriteNewConf(dir.path(), answers), QString());
    const QByteArray conf = dir.read(QStringLiteral("conf.ini"));
    EXPECT_TRUE(conf.contains("\r\nMYCALL = DL0ABC\r\nQTH_LAT = -33.875\r\nQTH_LONG = 151.2\r\n")) << conf.toStdString();
    // The element-set file was given as a full path inside the station directory, so conf.ini
    // names it just as sets.tle.
    EXPECT_TRUE(conf.contains("\r\nTLEFILE = sets.tle\r\n")) << conf.toStdString();

    SystemClock clock;
    StationOptions options;
    options.stationDir = dir.path();
    Station station(clock, options);
    ASSERT_TRUE(station.startUp());
    // The station's satellite list holds the one name found in sets.tle.
    EXPECT_EQ(station.display().Combo1Items, QStringList{QStringLiteral("ISS (ZARYA)")});
    EXPECT_DOUBLE_EQ(station.view().site().QthLat, -33.875);
}

} // namespace
