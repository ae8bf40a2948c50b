// conf.ini settings of an unattended station: absent, they change nothing.
#include "station/stationconfig.h"

#include <gtest/gtest.h>

namespace {

// With neither the TLE_*, FOLLOW_* nor STATUS_* keys present, the expected defaults are a 12 hour
// refresh, a 15 minute hold, a 10 minute status period, and everything else off or empty.
TEST(UnattendedSettings, DefaultsLeaveEverythingOff)
{
    const UnattendedSettings s = ReadStationConfig("TLEFILE = sets.tle\r\nMYCALL = N0CALL\r\n").unattended;
    EXPECT_TRUE(s.TleUrls.isEmpty());
    EXPECT_EQ(s.TleRefreshHours, 12);
    EXPECT_FALSE(s.FollowPasses);
    EXPECT_EQ(s.FollowMinElevation, 0);
    EXPECT_EQ(s.FollowHoldMinutes, 15);
    EXPECT_EQ(s.StatusMinutes, 10);
    EXPECT_TRUE(s.StatusHttp.isEmpty());
    EXPECT_TRUE(s.StatusToken.isEmpty());
}

// A commented key such as "#FOLLOW_PASSES = OFF" is ignored. "5 degrees" reads as 5. TLE_URL takes
// several URLs separated by blanks. Everything after the first "= " of STATUS_TOKEN, '=' and
// blanks included, is the value.
TEST(UnattendedSettings, ReadFromTheirLines)
{
    const SettingsFromFile conf = ReadStationConfig(
        "TLE_URL = https://a.example/x.txt   http://b.example/y.txt\r\n"
        "TLE_REFRESH_HOURS = 6.5\r\n"
        "#FOLLOW_PASSES = OFF\r\n"
        "FOLLOW_PASSES = on\r\n"
        "FOLLOW_MIN_EL = 5 degrees\r\n"
        "FOLLOW_HOLD_MINUTES = 40\r\n"
        "STATUS_MINUTES = 0\r\n"
        "STATUS_HTTP = 0.0.0.0:8073\r\n"
        "STATUS_TOKEN = a=b c\r\n");
    // The joined problem texts are printed when any are reported, so a failure shows what the
    // reader objected to.
    EXPECT_TRUE(conf.problems.isEmpty()) << conf.problems.join(u'\n').toStdString();
    const UnattendedSettings &s = conf.unattended;
    EXPECT_EQ(s.TleUrls, (QList<QUrl>{QUrl(QStringLiteral("https://a.example/x.txt")), QUrl(QStringLiteral("http://b.example/y.txt"))}));
    EXPECT_EQ(s.TleRefreshHours, 6.5);
    EXPECT_TRUE(s.FollowPasses);
    EXPECT_EQ(s.FollowMinElevation, 5);
    EXPECT_EQ(s.FollowHoldMinutes, 40);
    EXPECT_EQ(s.StatusMinutes, 0);
    EXPECT_EQ(s.StatusHttp, QStringLiteral("0.0.0.0:8073"));
    EXPECT_EQ(s.StatusToken, QStringLiteral("a=b c"));
}

TEST(UnattendedSettings, OddValues)
{
    // Plain LF line ends are read as well as CR LF.
    const UnattendedSettings s =
        ReadStationConfig("TLE_REFRESH_HOURS = -3\nFOLLOW_PASSES = yes\nSTATUS_MINUTES = x\nFOLLOW_HOLD_MINUTES = -4\n").unattended;
    // A negative refresh falls back to the 12 hour default, while a negative hold comes out as 0.
    EXPECT_EQ(s.TleRefreshHours, 12);
    EXPECT_EQ(s.FollowHoldMinutes, 0);
    // Only "on" switches following on; "yes" leaves it off.
    EXPECT_FALSE(s.FollowPasses);
    // An unreadable STATUS_MINUTES gives 0, not the default of 10.
    EXPECT_EQ(s.StatusMinutes, 0);
}

} // namespace
