#include "upload/headerblocks.h"
#include "upload/reportendpoints.h"

#include <gtest/gtest.h>

namespace {

struct EndpointCase {
    const char *noradId;
    const char *url; // empty: no endpoint
    const QString *headerBlock;
    const char *waitText;
    bool urlMissing;
};

class TeamEndpointTable : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(TeamEndpointTable, DefaultsWithoutOverrides)
{
    const EndpointCase &c = GetParam();
    const auto endpoint = ReportEndpointFor(QString::fromLatin1(c.noradId));
    EXPECT_EQ(ReportUrlMissing(QString::fromLatin1(c.noradId)), c.urlMissing);
    if (!*c.url) {
        EXPECT_FALSE(endpoint.has_value());
        return;
    }
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->url, QString::fromLatin1(c.url));
    EXPECT_EQ(endpoint->headerBlock, *c.headerBlock);
    EXPECT_EQ(endpoint->waitText, QString::fromLatin1(c.waitText));
}

const char *const Beesat = "http://fachgebiet.rft.tu-berlin.de/ham/telemetry/send?";

INSTANTIATE_TEST_SUITE_P(
    Numbers, TeamEndpointTable,
    ::testing::Values(EndpointCase{"43666", "", nullptr, "", true}, EndpointCase{"39446", "", nullptr, "", true},
                      EndpointCase{"43880", "", nullptr, "", true},
                      EndpointCase{"39136", Beesat, &TeamFormHeaders, "waiting BEESAT", false},
                      EndpointCase{"41619", Beesat, &TeamFormHeaders, "waiting BEESAT", false},
                      EndpointCase{"39135", Beesat, &TeamFormHeaders, "waiting BEESAT", false},
                      EndpointCase{"25544", "", nullptr, "", false}, EndpointCase{"4366", "", nullptr, "", false}));

TEST(ReportEndpoints, OverridesReplaceAddAndSwitchOff)
{
    const ReportUrlOverrides overrides{{"43666", "https://bsusat.example/receiver.php?"},
                                       {"39136", "http://mirror.example/send?"},
                                       {"41619", ""},
                                       {"25544", "http://iss.example/post?"}};

    const auto bsusat = ReportEndpointFor("43666", overrides);
    ASSERT_TRUE(bsusat.has_value());
    EXPECT_EQ(bsusat->url, "https://bsusat.example/receiver.php?");
    EXPECT_EQ(bsusat->headerBlock, TeamKeepAliveHeaders);
    EXPECT_EQ(bsusat->waitText, "waiting BSUSAT");
    EXPECT_FALSE(ReportUrlMissing("43666", overrides));

    const auto beesat = ReportEndpointFor("39136", overrides);
    ASSERT_TRUE(beesat.has_value());
    EXPECT_EQ(beesat->url, "http://mirror.example/send?");
    EXPECT_EQ(beesat->headerBlock, TeamFormHeaders);

    EXPECT_FALSE(ReportEndpointFor("41619", overrides).has_value());
    EXPECT_TRUE(ReportEndpointFor("39135", overrides).has_value());

    const auto added = ReportEndpointFor("25544", overrides);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->url, "http://iss.example/post?");
    EXPECT_EQ(added->headerBlock, TeamKeepAliveHeaders);
    EXPECT_EQ(added->waitText, "waiting 25544");

    EXPECT_TRUE(ReportUrlMissing("39446", overrides));
}

TEST(ReportEndpoints, MissingUrlLineNamesTheKey)
{
    EXPECT_TRUE(ReportUrlMissingLogText("43666").startsWith(
        "no report endpoint for NORAD 43666: set REPORT_URL_43666 in conf.ini"));
    EXPECT_TRUE(ReportUrlMissingLogText("39446").contains("/uwe/report_frame.php?"));
}

TEST(HeaderBlocks, BytesAndParsedHeaders)
{
    EXPECT_EQ(TelemetryServerHeaders, "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\n");
    EXPECT_EQ(TeamKeepAliveHeaders, "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive");
    EXPECT_EQ(TeamFormHeaders, "Content-Type: application/x-www-form-urlencoded");
    const HttpHeaders both{{"Content-Type", "application/x-www-form-urlencoded"}, {"Connection", "Keep-Alive"}};
    EXPECT_EQ(ParseHeaderBlock(TelemetryServerHeaders), both);
    EXPECT_EQ(ParseHeaderBlock(TeamKeepAliveHeaders), both);
    EXPECT_EQ(ParseHeaderBlock(TeamFormHeaders), HttpHeaders{both.first()});
}

} // namespace
