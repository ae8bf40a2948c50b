// A new station's conf.ini, written by --init or by the dialog the window offers, and read back by
// the station itself.
#include "station/confinit.h"
#include "window/newstationdialog.h"
#include "station/programstate.h"
#include "station/station.h"
#include "station/stationconfig.h"
#include "timeutil/clock.h"
#include "tempstation.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

TEST(NewConf, ReadsBackAsTheAnswersWithEveryLineEndingInCrLf)
{
    NewStation answers{QStringLiteral("dl0abc"), QStringLiteral("33.9S"), QStringLiteral("70.6W"),
                       QStringLiteral("https://telemetry.example/submit?a=b")};
    const QByteArray text = NewConfText(answers);
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    const SettingsFromFile settings = ReadStationConfig(text);
    EXPECT_EQ(settings.MyCall, QStringLiteral("dl0abc"));
    EXPECT_DOUBLE_EQ(settings.QthLat, -33.9);
    EXPECT_DOUBLE_EQ(settings.QthLong, -70.6);
    EXPECT_EQ(settings.ServerUrl, answers.server);
    EXPECT_EQ(settings.TcpPort, 8100);
    EXPECT_FALSE(settings.TleFilePath);
    EXPECT_FALSE(settings.hamlib.rotator.address);  // named, commented out
    EXPECT_FALSE(settings.hamlib.rig.receiver);

    // An answer cannot smuggle in a setting line of its own, and no server leaves SERVER unset.
    answers.callSign = QStringLiteral("N0CALL\r\nSERVER = http://elsewhere");
    answers.server.clear();
    EXPECT_FALSE(ReadStationConfig(NewConfText(answers)).ServerUrl);
}

TEST(NewConf, IsWrittenWithItsLogsFolderAndNeverOverwritesOne)
{
    TempStation dir;
    const QString stationDir = dir.file(QStringLiteral("new/station"));
    EXPECT_EQ(WriteNewConf(stationDir, NewStation{}), QString());
    EXPECT_TRUE(QFileInfo(stationDir + QStringLiteral("/logs")).isDir());
    const QByteArray first = dir.read(QStringLiteral("new/station/conf.ini"));

    EXPECT_TRUE(WriteNewConf(stationDir, {QStringLiteral("N1XYZ"), {}, {}, {}}).contains(QStringLiteral("exists")));
    EXPECT_EQ(dir.read(QStringLiteral("new/station/conf.ini")), first);

    dir.write(QStringLiteral("blocked"), "a file where the station directory should be");
    EXPECT_FALSE(WriteNewConf(dir.file(QStringLiteral("blocked")), NewStation{}).isEmpty());
}

TEST(NewStationDialogTest, ItsAnswersStartTheStation)
{
    TempStation dir;
    NewStationDialog dialog(dir.path());
    EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("conf.ini not found")));
    dialog.findChild<QLineEdit *>(QStringLiteral("callSign"))->setText(QStringLiteral("n0new"));
    dialog.findChild<QLineEdit *>(QStringLiteral("latitude"))->setText(QStringLiteral("48.25"));
    dialog.findChild<QLineEdit *>(QStringLiteral("longitude"))->setText(QStringLiteral("11.5W"));
    ASSERT_EQ(WriteNewConf(dir.path(), dialog.answers()), QString());

    SystemClock clock;
    StationOptions options;
    options.stationDir = dir.path();
    Station station(clock, options);
    ASSERT_TRUE(station.startUp());
    EXPECT_EQ(station.display().Frame3Caption, QStringLiteral("Satellite at QTH of N0NEW"));
    EXPECT_DOUBLE_EQ(station.state().config.QthLong, -11.5);
    // FILE_PATH names the logs folder the dialog's answers were written with.
    EXPECT_EQ(QDir(station.state().config.FilePath).absolutePath(), QDir(dir.file(QStringLiteral("logs"))).absolutePath());
}

} // namespace
