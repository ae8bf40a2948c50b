// Where the station lives when the command line does not say.
#include "station/stationdir.h"
#include "tempstation.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One row of the location table. userConfig tells whether the user's directory was the one chosen.
struct LocationCase {
    const char *name;
    bool confBesideProgram;
    bool optionGiven;
    const char *expectedDir; // "option", "program" or "user"
    bool userConfig;
};

TEST(LocateStation, ChoosesTheOptionThenAStationBesideTheProgramThenTheUsersDirectory)
{
    const LocationCase cases[] = {
        {"option wins over a station beside the program", true, true, "option", false},
        {"option alone", false, true, "option", false},
        {"conf.ini beside the program", true, false, "program", false},
        {"nothing beside the program", false, false, "user", true},
    };
    // Three fresh directories per case, so only the case's two choices differ between rows.
    for (const LocationCase &c : cases) {
        TempStation program;
        TempStation user;
        TempStation option;
        if (c.confBesideProgram)
            program.write(QStringLiteral("conf.ini"), "MYCALL = N0CALL\r\n");
        // An empty option string counts as no option given.
        const StationLocation location =
            LocateStation(c.optionGiven ? option.path() : QString(), program.path(), user.path());
        // Turns the case's label into the directory it stands for.
        const QString expected = QByteArray(c.expectedDir) == "option"    ? option.path()
                                 : QByteArray(c.expectedDir) == "program" ? program.path()
                                                                          : user.path();
        EXPECT_EQ(location.dir, expected) << c.name;
        EXPECT_EQ(location.userConfig, c.userConfig) << c.name;
        // Only the user's directory keeps its logs apart; elsewhere the station directory holds them.
        EXPECT_EQ(location.defaultLogDir, c.userConfig ? QDir(user.path()).filePath(QStringLiteral("logs")) : QString())
            << c.name;
        // The chosen directory is the last entry of the searched list, so the list stops where the
        // search did.
        EXPECT_EQ(location.searched.last(), expected) << c.name;
    }
}

TEST(LocateStation, ARelativeOptionBecomesAbsolute)
{
    // A relative option is resolved against the current directory, not against the program
    // directory passed beside it.
    const StationLocation location = LocateStation(QStringLiteral("station"), QStringLiteral("/nowhere"), QString());
    EXPECT_EQ(location.dir, QDir::current().filePath(QStringLiteral("station")));
}

} // namespace
