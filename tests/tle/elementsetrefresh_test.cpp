// Element sets fetched from a real local HTTP server: what replaces the file, what is refused.
#include "tle/elementsetrefresh.h"
#include "omm/elementtext.h"
#include "checkedsets.h"
#include "httptestserver.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <optional>


namespace {

// The file each test starts with; tests that expect no replacement compare against it byte for
// byte.
const QByteArray OldFile = "OLD SAT\r\n1 old\r\n2 old\r\n";
// Good three-line sets the refresh accepts, used both as answer bodies and as expected file
// contents.
const QByteArray Iss = QByteArray::fromStdString(ThreeLineSet("ISS (ZARYA)", CheckedIss1, CheckedIss2));
const QByteArray Ao7 = QByteArray::fromStdString(ThreeLineSet("AO-7", CheckedAo7_1, CheckedAo7_2));

// A 200 answer with this body, from HttpTestReply's defaults.
HttpTestReply Body(const QByteArray &body)
{
    HttpTestReply reply;
    reply.body = body;
    return reply;
}

class ElementSetRefreshTest : public ::testing::Test {
protected:
    // Every test starts with OldFile in place, so a refused refresh can be told from one that
    // replaced the file.
    ElementSetRefreshTest() { station.write(QStringLiteral("sets.tle"), OldFile); }

    // Runs one refresh of `urls`; the event-log lines it wrote and whether it replaced the file.
    bool refresh(const QList<QUrl> &urls, int deadlineMs = ElementSetRefresh::DefaultDeadlineMs)
    {
        ElementSetRefresh refresh(urls, station.file(QStringLiteral("sets.tle")));
        refresh.setDeadlineMs(deadlineMs);
        // Counting finished signals, not just flagging one, lets the test see that exactly one
        // comes.
        int finished = 0;
        bool replaced = false;
        QObject::connect(&refresh, &ElementSetRefresh::finished, [&](bool r) { ++finished, replaced = r; });
        QObject::connect(&refresh, &ElementSetRefresh::eventLine, [this](const QString &l) { lines << l; });
        refresh.start();
        EXPECT_TRUE(refresh.isRunning());
        // Waits up to 10 s, longer than the refresh's default deadline.
        EXPECT_TRUE(WaitFor([&] { return finished == 1; }, 10000));
        // 20 ms more of events let a second finished signal show before the count is checked.
        RunEventsFor(20);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(refresh.isRunning());
        return replaced;
    }

    QByteArray file() const { return station.read(QStringLiteral("sets.tle")); }

    TempStation station;
    HttpTestServer server;
    QStringList lines;
};

struct RefusalCase {
    const char *what;
    HttpTestReply reply;
    const char *reason;
};

// Each case gives one server answer and the reason the single event line must name.
class RefusedDownload : public ElementSetRefreshTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedDownload, KeepsTheOldFileAndSaysWhy)
{
    server.setReply(GetParam().reply);
    EXPECT_FALSE(refresh({QUrl(server.url(QStringLiteral("/sats.txt")))}));
    EXPECT_EQ(file(), OldFile);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("element sets not updated: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String(GetParam().reason))) << lines[0].toStdString();
    // The refusal line also names the address that gave the bad answer.
    EXPECT_TRUE(lines[0].contains(server.url(QStringLiteral("/sats.txt")))) << lines[0].toStdString();
}

HttpTestReply RedirectTo(const QByteArray &location)
{
    HttpTestReply reply = HttpTestReply::Status(302);
    reply.headers = {{"Location", location}};
    return reply;
}

HttpTestReply NotFound()
{
    HttpTestReply reply = HttpTestReply::Status(404);
    reply.body = "Error: no such group\n";
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedDownload,
    ::testing::Values(
        RefusalCase{"html", Body("<!DOCTYPE html><html><body>Moved</body></html>\n" + Iss), "a web page"},
        RefusalCase{"error text", Body("No GP data found\r\n"), "no element lines"},
        RefusalCase{"empty", Body(""), "empty answer"},
        RefusalCase{"truncated", Body(Iss + Ao7.left(Ao7.size() - 12)), "cut off"},
        RefusalCase{"bad checksum", Body(Iss.left(Iss.size() - 3) + "4\r\n"), "correct checksums"},
        RefusalCase{"two-line form", Body(QByteArray::fromStdString(CheckedIss1 + "\r\n" + CheckedIss2 + "\r\n")),
                    "element sets without name lines (two-line form)"},
        RefusalCase{"unreadable OMM", Body("[{\"OBJECT_NAME\": \"X\",,\"EPOCH\": \"1\"}]"), "the answer cannot be read: JSON: "},
        RefusalCase{"http status", NotFound(), "HTTP status 404"},
        RefusalCase{"redirect to http", RedirectTo("http://127.0.0.1:1/other.txt"), "redirected to http://127.0.0.1:1/other.txt, which is not https"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::to_string(info.index); });

TEST_F(ElementSetRefreshTest, GoodFilesFromEveryAddressReplaceTheFileTogether)
{
    // The first address serves a broken AO-7 set ahead of a good ISS set; its third line, "2
    // broken", has 8 of the 69 columns a second element line needs.
    server.queueReply(Body("AO-7 BROKEN\r\n" + QByteArray::fromStdString(CheckedAo7_1) + "\r\n2 broken\r\n" + Iss));
    server.queueReply(Body(Ao7 + Iss));  // the ISS again: the first address's set stays
    const QList<QUrl> urls = {QUrl(server.url(QStringLiteral("/a.txt"))), QUrl(server.url(QStringLiteral("/b.txt")))};

    EXPECT_TRUE(refresh(urls));
    // Sets are written in the order first seen: the ISS from the first address, then AO-7 from the
    // second; the repeated ISS adds nothing.
    EXPECT_EQ(file(), Iss + Ao7);
    // The summary counts 2 sets, not the 3 good ones that arrived, and reports the one skipped
    // set.
    EXPECT_EQ(lines, (QStringList{urls[0].toString() + QStringLiteral(" line 3: \"AO-7 BROKEN\" skipped: second element line "
                                                                        "is cut short (8 of 69 columns)"),
                                  QStringLiteral("element sets updated: 2 sets from %1, %2 (1 sets skipped)")
                                      .arg(urls[0].toString(), urls[1].toString())}));
}

// A bad set is skipped, unless the station lists that satellite: then the old file stays.
TEST_F(ElementSetRefreshTest, RefusedOnlyWhenAListedSatelliteWouldBeLost)
{
    const QByteArray badAo7 = Ao7.left(Ao7.size() - 3) + "0\r\n"; // a wrong checksum
    const QUrl url(server.url(QStringLiteral("/a.txt")));
    server.setReply(Body(Iss + badAo7));
    // Each call makes a fresh refresh with its own listed names against the same server answer;
    // lines from both calls gather in `lines`.
    const auto refreshListing = [&](const QStringList &listed) {
        ElementSetRefresh refresh({url}, station.file(QStringLiteral("sets.tle")));
        refresh.setListedNames(listed);
        // An optional tells no answer yet apart from a false answer.
        std::optional<bool> replaced;
        QObject::connect(&refresh, &ElementSetRefresh::finished, [&](bool r) { replaced = r; });
        QObject::connect(&refresh, &ElementSetRefresh::eventLine, [this](const QString &l) { lines << l; });
        refresh.start();
        EXPECT_TRUE(WaitFor([&] { return replaced.has_value(); }));
        return replaced.value_or(false);
    };

    // With AO-7 listed, losing its only set refuses the whole file: one skip line, then the
    // refusal.
    EXPECT_FALSE(refreshListing({QStringLiteral("ISS (ZARYA)"), QStringLiteral("AO-7")}));
    EXPECT_EQ(file(), OldFile);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("line 6: \"AO-7\" skipped: checksum of the second element line is wrong")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("element sets not updated: the answer lacks usable sets of AO-7, listed now")))
        << lines[1].toStdString();

    lines.clear();
    // With only the ISS listed, the bad AO-7 set is skipped and the file becomes the ISS set
    // alone.
    EXPECT_TRUE(refreshListing({QStringLiteral("ISS (ZARYA)")}));
    EXPECT_EQ(file(), Iss);
}

// A satellite served only as OMM joins the three-line sets; the file becomes OMM JSON of them all,
// and the station reads it as it reads any element-set file.
TEST_F(ElementSetRefreshTest, AnOmmAnswerTurnsTheFileIntoOmm)
{
    // One OMM record as JSON, with a six-digit catalogue number.
    const QByteArray newsat = R"([{"OBJECT_NAME":"NEWSAT","OBJECT_ID":"2026-301A","EPOCH":"2026-12-01T06:00:00.000000",
        "MEAN_MOTION":15.2,"ECCENTRICITY":0.001,"INCLINATION":97.5,"RA_OF_ASC_NODE":10,"ARG_OF_PERICENTER":20,
        "MEAN_ANOMALY":30,"EPHEMERIS_TYPE":0,"CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":123456,"ELEMENT_SET_NO":999,
        "REV_AT_EPOCH":5,"BSTAR":0.0001,"MEAN_MOTION_DOT":0.00001,"MEAN_MOTION_DDOT":0}])";
    server.queueReply(Body(Iss));
    server.queueReply(Body(newsat));
    EXPECT_TRUE(refresh({QUrl(server.url(QStringLiteral("/a.txt"))), QUrl(server.url(QStringLiteral("/b.json")))}));
    const ElementCheckResult written = CheckElementText(file());
    EXPECT_EQ(ElementFormatOf(file()), ElementFormat::OmmJson);
    ASSERT_EQ(written.Valid.size(), 2u);
    EXPECT_EQ(written.Valid[0].Set.Name, "ISS (ZARYA)");
    // The epoch is compared in two-line form, year 22 and day 262.51782528, after the file was
    // rewritten as OMM.
    EXPECT_EQ(written.Valid[0].Set.Elements.Epoch, 22262.51782528);
    EXPECT_EQ(written.Valid[1].Set.Name, "NEWSAT");
    // 123456 is wider than the five-digit catalogue field of a three-line set and still comes back
    // whole.
    EXPECT_EQ(written.Valid[1].Set.NoradNumber, "123456");
}

TEST_F(ElementSetRefreshTest, OneBadAddressRefusesAll)
{
    // The first address answers well and the second with a web page; the good first answer is not
    // written alone.
    server.queueReply(Body(Iss));
    server.queueReply(Body("<html>maintenance</html>"));
    EXPECT_FALSE(refresh({QUrl(server.url(QStringLiteral("/a.txt"))), QUrl(server.url(QStringLiteral("/b.txt")))}));
    EXPECT_EQ(file(), OldFile);
}

TEST_F(ElementSetRefreshTest, ASilentServerEndsAtTheDeadline)
{
    // The server never answers, so only the 300 ms deadline ends the refresh.
    server.setReply(HttpTestReply::Silent());
    EXPECT_FALSE(refresh({QUrl(server.url())}, 300));
    EXPECT_EQ(file(), OldFile);
    ASSERT_EQ(lines.size(), 1);
    // The 300 ms deadline is reported in seconds, as 0.3 s.
    EXPECT_TRUE(lines[0].contains(QLatin1String("no complete answer within 0.3 s"))) << lines[0].toStdString();
}

TEST(ElementSetUrls, BlankSeparatedHttpAddresses)
{
    // Only http and https addresses are kept, in order; the ftp address and the plain word are
    // dropped, and runs of blanks separate like one.
    const QList<QUrl> urls = ElementSetUrls(QStringLiteral("  https://a.example/x.txt  http://b.example/y ftp://c/z nonsense"));
    EXPECT_EQ(urls, (QList<QUrl>{QUrl(QStringLiteral("https://a.example/x.txt")), QUrl(QStringLiteral("http://b.example/y"))}));
}

} // namespace
