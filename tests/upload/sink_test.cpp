// The tellwick-sink tool, run as built, answering real posts from the uploader as strictly as a
// telemetry database does.
#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "upload/requestbody.h"
#include "sinkprocess.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QList<QPair<QByteArray, QByteArray>> ExampleForm{
    {"noradID", "43666"},  {"source", "N0CALL"},        {"timestamp", "2022-09-19T14:05:09.123Z"},
    {"frame", "9C94A6"},   {"locator", "longLat"},      {"longitude", "13.40"},
    {"latitude", "52.52"}, {"version", "1.4.2"}};

// The example form with one field's raw value replaced, or the field left out (nullptr).
QByteArray ExampleWith(const QByteArray &key, const char *value)
{
    QByteArrayList parts;
    for (const auto &[name, example] : ExampleForm) {
        if (name != key)
            parts.append(name + '=' + example);
        else if (value)
            parts.append(name + '=' + value);
    }
    return parts.join('&');
}

class SinkTest : public ::testing::Test {
protected:
    HttpAnswer post(const QByteArray &body, const QString &url, const QString &headerBlock = TelemetryServerHeaders)
    {
        HttpAnswer answer;
        bool answered = false;
        const auto connection = QObject::connect(&uploader, &HttpUploader::answered, [&](const HttpAnswer &a) {
            answer = a;
            answered = true;
        });
        uploader.post(url, body, headerBlock);
        EXPECT_TRUE(WaitFor([&] { return answered; }));
        QObject::disconnect(connection);
        EXPECT_EQ(answer.state, HttpAnswer::State::Complete) << answer.responseInfo.toStdString();
        return answer;
    }

    int statusOf(const QByteArray &body, const QString &headerBlock = TelemetryServerHeaders)
    {
        return post(body, sink.url(), headerBlock).status;
    }

    TempStation station;
    SinkProcess sink{station.file(QStringLiteral("posts.jsonl"))};
    HttpUploader uploader;
};

TEST_F(SinkTest, AcceptsTheUploadsTellwickSends)
{
    ASSERT_TRUE(sink.start());
    const QString encoded = BuildRequestBody({"07530", "N0 CALL&X", "-71.06", "-33.87", "C0FFEE"},
                                             IsoTimestampOf("2022-09-19 23:59:59.999"));
    EXPECT_EQ(statusOf(ExampleWith({}, nullptr)), 201);
    EXPECT_EQ(statusOf(encoded.toUtf8()), 201);
    // What older stations send: a hemisphere letter after the number.
    EXPECT_EQ(statusOf(ExampleWith("latitude", "33.87S")), 201);

    const QList<QJsonObject> lines = sink.records();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]["status"].toInt(), 201);
    EXPECT_EQ(lines[0]["fields"].toObject()["frame"].toString(), "9C94A6");
    EXPECT_EQ(lines[1]["fields"].toObject()["source"].toString(), "N0 CALL&X");
    EXPECT_EQ(lines[1]["fields"].toObject()["noradID"].toString(), "07530");
    EXPECT_EQ(lines[1]["connection"].toInt(), lines[0]["connection"].toInt()) << "connection kept alive";
    EXPECT_FALSE(lines[0].contains("error"));

    // One line per request on standard output as well.
    QByteArray printed;
    EXPECT_TRUE(WaitFor([&] {
        printed += sink.takeOutput();
        return printed.count("-> 201 noradID=") == 3;
    })) << printed.toStdString();
}

// Each refusal answers 400 with a JSON body naming the field at fault, as the real server does.
TEST_F(SinkTest, RefusesWhatARealServerRefusesNamingTheField)
{
    const QByteArray callOf46 = QByteArray(46, 'A');
    const QByteArray versionOf46 = QByteArray(46, '1');
    const struct {
        QByteArray body;
        const char *field;
        const char *message;
    } cases[] = {
        {ExampleWith("version", nullptr), "version", "This field is required."},
        {ExampleWith({}, nullptr) + "&source=X", "source", "This field was given 2 times."},
        {ExampleWith("noradID", "A1234"), "noradID", "A valid integer is required."},
        {ExampleWith("noradID", "4366x"), "noradID", "A valid integer is required."},
        {ExampleWith("source", ""), "source", "This field may not be blank."},
        {ExampleWith("source", callOf46.constData()), "source", "Ensure this field has no more than 45 characters."},
        {ExampleWith("version", versionOf46.constData()), "version", "Ensure this field has no more than 45 characters."},
        {ExampleWith("timestamp", "2022-09-19%2014:05:09.123"), "timestamp", "ISO 8601"},
        {ExampleWith("timestamp", "2022-13-40T14:05:09.123Z"), "timestamp", "ISO 8601"},
        {ExampleWith("frame", "9C9"), "frame", "hexadecimal"},
        {ExampleWith("frame", ""), "frame", "hexadecimal"},
        {ExampleWith("latitude", "S33.87"), "latitude", "signed decimal"},
        {ExampleWith("latitude", ""), "latitude", "signed decimal"},
        {ExampleWith("latitude", "91"), "latitude", "from -90 to 90"},
        {ExampleWith("latitude", "33.87E"), "latitude", "followed by N or S"},
        {ExampleWith("longitude", "W%2071.06"), "longitude", "signed decimal"},
        {ExampleWith("longitude", "71.06%20deg"), "longitude", "signed decimal"},
        {ExampleWith("longitude", "42%C2%B021'N"), "longitude", "signed decimal"},
        {ExampleWith("longitude", "-180.5"), "longitude", "from -180 to 180"},
    };
    ASSERT_TRUE(sink.start());
    for (const auto &c : cases) {
        const HttpAnswer answer = post(c.body, sink.url());
        EXPECT_EQ(answer.status, 400) << c.body.toStdString();
        const QJsonObject refusal = QJsonDocument::fromJson(answer.reason.toUtf8()).object();
        EXPECT_EQ(refusal.keys(), QStringList{QString::fromLatin1(c.field)}) << answer.reason.toStdString();
        EXPECT_TRUE(refusal.value(QLatin1String(c.field)).toArray().at(0).toString().contains(QLatin1String(c.message)))
            << c.body.toStdString() << " -> " << answer.reason.toStdString();
    }
    EXPECT_EQ(statusOf(ExampleWith({}, nullptr), "Content-Type: text/plain"), 400);

    const QList<QJsonObject> lines = sink.records();
    ASSERT_EQ(lines.size(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i]["status"].toInt(), 400);
        EXPECT_TRUE(lines[i]["error"].toString().contains(QLatin1String(cases[i].field))) << cases[i].body.toStdString();
    }
    EXPECT_TRUE(lines.last()["error"].toString().contains("Content-Type"));
}

TEST_F(SinkTest, StatusOptionAppliesToValidPostsOnly)
{
    ASSERT_TRUE(sink.start({"--status", "500"}));
    EXPECT_EQ(statusOf(ExampleWith({}, nullptr)), 500);
    EXPECT_EQ(statusOf(ExampleWith("frame", "9C9")), 400);
}

// Posts are taken at one path; the path without its final "/" is redirected there (with 301, or
// the status asked for), anything else is not found.
TEST_F(SinkTest, TakesPostsAtItsPathAndRedirectsTheOneWithoutTheSlash)
{
    ASSERT_TRUE(sink.start());
    const HttpAnswer moved = post(ExampleWith({}, nullptr), sink.url(QStringLiteral("/api/telemetry")));
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(moved.location, sink.url(QStringLiteral("/api/telemetry/")));
    EXPECT_EQ(post(ExampleWith({}, nullptr), sink.url(QStringLiteral("/submit"))).status, 404);

    SinkProcess permanent(station.file(QStringLiteral("permanent.jsonl")));
    ASSERT_TRUE(permanent.start({"--redirect-status", "308"}));
    // The uploader follows a 308 with the same body.
    EXPECT_EQ(post(ExampleWith({}, nullptr), permanent.url(QStringLiteral("/api/telemetry?"))).status, 201);
    const QList<QJsonObject> lines = permanent.records();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["status"].toInt(), 308);
    EXPECT_EQ(lines[1]["path"].toString(), "/api/telemetry/?");
    EXPECT_EQ(lines[1]["fields"].toObject()["frame"].toString(), "9C94A6");
}

} // namespace
