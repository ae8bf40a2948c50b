#include "station/stationconfig.h"

#include <gtest/gtest.h>

namespace {

TEST(HamlibSettings, DaemonAddresses)
{
    struct Row {
        const char *text;
        std::optional<DaemonAddress> address;
    };
    const Row rows[] = {
        {"127.0.0.1:4533", DaemonAddress{"127.0.0.1", 4533}},
        {" shack-pi.local:4532 ", DaemonAddress{"shack-pi.local", 4532}},
        {"[::1]:4533", DaemonAddress{"::1", 4533}},
        {"::1:4533", std::nullopt},  // an IPv6 address needs its brackets
        {"localhost", std::nullopt},
        {":4533", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:45x", std::nullopt},
        {"my host:4533", std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ReadDaemonAddress(QString::fromLatin1(r.text)), r.address) << r.text;
}

// The settings as the one reader of conf.ini gives them.
HamlibSettings Read(const QByteArray &conf, QStringList *problems = nullptr)
{
    const SettingsFromFile settings = ReadStationConfig(conf);
    if (problems)
        *problems = settings.problems;
    return settings.hamlib;
}

TEST(HamlibSettings, DefaultsWhenAbsent)
{
    QStringList problems;
    const HamlibSettings s = Read("MYCALL = N0CALL\r\n", &problems);
    EXPECT_FALSE(s.rotator.address);
    EXPECT_FALSE(s.rig.receiver);
    EXPECT_FALSE(s.rig.transmitter);
    EXPECT_EQ(s.rotator.threshold, 5);
    EXPECT_EQ(s.rotator.period, 1);
    EXPECT_EQ(s.rotator.limits.azMin, 0);
    EXPECT_EQ(s.rotator.limits.azMax, 360);
    EXPECT_EQ(s.rotator.limits.elMax, 90);
    EXPECT_FALSE(s.rotator.park);
    EXPECT_EQ(s.rotator.lead, 120);
    EXPECT_EQ(s.rig.period, 1);
    EXPECT_EQ(s.rig.step, 10);
    EXPECT_TRUE(s.rig.keepDialOffset);
    EXPECT_TRUE(problems.isEmpty());
}

TEST(HamlibSettings, EveryKeyRead)
{
    QStringList problems;
    const HamlibSettings s = Read(
        "ROTATOR = 127.0.0.1:4533\nROTATOR_THRESHOLD = 2.5\nROTATOR_PERIOD = 0.5 s\n"
        "ROTATOR_AZ_MIN = -180\nROTATOR_AZ_MAX = 540\nROTATOR_EL_MAX = 180\nROTATOR_PARK = 180 90\n"
        "ROTATOR_LEAD = 60\nRIG = 127.0.0.1:4532\nRIG_TX = 10.0.0.2:4534\nRIG_PERIOD = 2\n"
        "RIG_STEP = 25\nRIG_DIAL_OFFSET = off\nROTATOR_MIN_EL = 12.5\nROTATOR_AZ_OFFSET = -4.5\n"
        "RIG_LO_DOWN = 1968000000\nRIG_LO_UP = -116000000\n", &problems);
    EXPECT_EQ(s.rotator.address, (DaemonAddress{"127.0.0.1", 4533}));
    EXPECT_EQ(s.rotator.threshold, 2.5);
    EXPECT_EQ(s.rotator.period, 0.5);
    EXPECT_EQ(s.rotator.limits.azMin, -180);
    EXPECT_EQ(s.rotator.limits.azMax, 540);
    EXPECT_TRUE(s.rotator.limits.canFlip());
    EXPECT_EQ(s.rotator.park, (AzEl{180, 90}));
    EXPECT_EQ(s.rotator.lead, 60);
    EXPECT_EQ(s.rig.receiver, (DaemonAddress{"127.0.0.1", 4532}));
    EXPECT_EQ(s.rig.transmitter, (DaemonAddress{"10.0.0.2", 4534}));
    EXPECT_EQ(s.rig.period, 2);
    EXPECT_EQ(s.rig.step, 25);
    EXPECT_FALSE(s.rig.keepDialOffset);
    EXPECT_EQ(s.rotator.minElevation, 12.5);
    EXPECT_EQ(s.rotator.azimuthOffset, -4.5);
    EXPECT_EQ(s.rig.downlinkLoHz, 1'968'000'000);
    EXPECT_EQ(s.rig.uplinkLoHz, -116'000'000);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// A value that cannot be used is named with its line and the default stands; a park position
// outside the range is brought inside it.
TEST(HamlibSettings, ValuesThatCannotBeUsed)
{
    QStringList problems;
    const HamlibSettings s = Read(
        "ROTATOR = rotator\nROTATOR_THRESHOLD = 0\nROTATOR_PERIOD = 0.01\nROTATOR_EL_MAX = 200\n"
        "ROTATOR_PARK = 500\nRIG_STEP = x\nROTATOR_AZ_MIN = 300\nROTATOR_AZ_MAX = 200\n"
        "ROTATOR_MIN_EL = 90\nROTATOR_AZ_OFFSET = 200\nRIG_LO_DOWN = 400000000000\n", &problems);
    EXPECT_FALSE(s.rotator.address);
    EXPECT_EQ(s.rotator.threshold, 5);
    EXPECT_EQ(s.rotator.period, 1);
    EXPECT_EQ(s.rotator.limits.elMax, 90);
    EXPECT_FALSE(s.rotator.park);
    EXPECT_EQ(s.rig.step, 10);
    EXPECT_EQ(s.rotator.limits.azMin, 0);
    EXPECT_EQ(s.rotator.limits.azMax, 360);
    EXPECT_EQ(s.rotator.minElevation, 0);
    EXPECT_EQ(s.rotator.azimuthOffset, 0);
    EXPECT_EQ(s.rig.downlinkLoHz, 0);
    EXPECT_EQ(problems, (QStringList{
        "conf.ini line 1: ROTATOR \"rotator\" is not host:port",
        "conf.ini line 2: ROTATOR_THRESHOLD \"0\" is not a number from 0.1 to 90",
        "conf.ini line 3: ROTATOR_PERIOD \"0.01\" is not a number from 0.1 to 3600",
        "conf.ini line 4: ROTATOR_EL_MAX \"200\" is not a number from 1 to 180",
        "conf.ini line 5: ROTATOR_PARK \"500\" is not an azimuth and an elevation",
        "conf.ini line 6: RIG_STEP \"x\" is not a number from 1 to 1000000",
        "conf.ini line 9: ROTATOR_MIN_EL \"90\" is not a number from 0 to 89",
        "conf.ini line 10: ROTATOR_AZ_OFFSET \"200\" is not a number from -180 to 180",
        "conf.ini line 11: RIG_LO_DOWN \"400000000000\" is not a number from -300000000000 to 300000000000",
        "conf.ini: ROTATOR_AZ_MIN 300 and ROTATOR_AZ_MAX 200 make no range: 0 to 360 taken"}))
        << problems.join('\n').toStdString();

    const HamlibSettings park = Read("ROTATOR_PARK = 400 120\n");
    EXPECT_EQ(park.rotator.park, (AzEl{360, 90}));
}

} // namespace
