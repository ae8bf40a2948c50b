// The tellwick-sink tool, run as built, answering real posts from the uploader.
#include "upload/headerblocks.h"
#include "upload/httpuploader.h"
#include "upload/requestbody.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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
    void TearDown() override
    {
        sink.kill();
        WaitFor([this] { return sink.state() == QProcess::NotRunning; });
    }

    void start(const QStringList &options = {})
    {
        const QString bin = qEnvironmentVariable("TELLWICK_BIN");
        ASSERT_FALSE(bin.isEmpty()) << "TELLWICK_BIN must name the folder of the built tools";
        sink.start(bin + "/tellwick-sink", QStringList{"--port", "0", "--out", outPath} + options);
        ASSERT_TRUE(WaitFor([this] { return sink.canReadLine() || sink.state() == QProcess::NotRunning; }));
        const QString first = QString::fromUtf8(sink.readLine()).trimmed();
        ASSERT_TRUE(first.startsWith("tellwick-sink listening on 127.0.0.1:")) << first.toStdString();
        url = "http://127.0.0.1:" + first.section(u':', -1) + "/ham/telemetry/send?";
    }

    int post(const QByteArray &body, const QString &headerBlock = TelemetryServerHeaders)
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
        EXPECT_EQ(answer.state, HttpAnswer::Complete) << answer.responseInfo.toStdString();
        return answer.status;
    }

    QList<QJsonObject> records() const
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : station.read("posts.jsonl").split('\n')) {
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        }
        return out;
    }

    TempStation station;
    QString outPath = station.file("posts.jsonl");
    QProcess sink;
    HttpUploader uploader;
    QString url;
};

TEST_F(SinkTest, AcceptsTheUploadsTellwickSends)
{
    start();
    const QString encoded = BuildRequestBody({"A1234", "N0 CALL&X", "13.40", "52.52", "C0FFEE"},
                                             IsoTimestampOf("2022-09-19 23:59:59.999"));
    EXPECT_EQ(post(ExampleWith({}, nullptr)), 201);
    EXPECT_EQ(post(encoded.toUtf8()), 201);

    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["status"].toInt(), 201);
    EXPECT_EQ(lines[0]["fields"].toObject()["frame"].toString(), "9C94A6");
    EXPECT_EQ(lines[1]["fields"].toObject()["source"].toString(), "N0 CALL&X");
    EXPECT_EQ(lines[1]["fields"].toObject()["noradID"].toString(), "A1234");
    EXPECT_EQ(lines[1]["connection"].toInt(), lines[0]["connection"].toInt()) << "connection kept alive";
    EXPECT_FALSE(lines[0].contains("error"));

    // One line per request on standard output as well.
    QByteArray printed;
    EXPECT_TRUE(WaitFor([&] {
        printed += sink.readAllStandardOutput();
        return printed.count("-> 201 noradID=") == 2;
    })) << printed.toStdString();
}

TEST_F(SinkTest, RejectsEachKindOfBadFieldWithItsReason)
{
    const struct {
        QByteArray body;
        const char *reason;
    } cases[] = {
        {ExampleWith("version", nullptr), "missing field version"},
        {ExampleWith("source", nullptr), "missing field source"},
        {ExampleWith({}, nullptr) + "&source=X", "field source given 2 times"},
        {ExampleWith("noradID", "4366"), "noradID"},
        {ExampleWith("noradID", "436660"), "noradID"},
        {ExampleWith("noradID", "a1234"), "noradID"},
        {ExampleWith("timestamp", "2022-09-19%2014:05:09.123"), "timestamp"},
        {ExampleWith("timestamp", "2022-09-19T14:05:09.123"), "timestamp"},
        {ExampleWith("timestamp", "2022-13-40T14:05:09.123Z"), "timestamp"},
        {ExampleWith("frame", "9C9"), "frame"},
        {ExampleWith("frame", "9G"), "frame"},
        {ExampleWith("frame", ""), "frame"},
    };
    start();
    for (const auto &c : cases)
        EXPECT_EQ(post(c.body), 400) << c.body.toStdString();
    EXPECT_EQ(post(ExampleWith({}, nullptr), "Content-Type: text/plain"), 400);

    const QList<QJsonObject> lines = records();
    ASSERT_EQ(lines.size(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i]["status"].toInt(), 400);
        EXPECT_TRUE(lines[i]["error"].toString().contains(cases[i].reason))
            << cases[i].body.toStdString() << " -> " << lines[i]["error"].toString().toStdString();
    }
    EXPECT_TRUE(lines.last()["error"].toString().contains("Content-Type"));
}

TEST_F(SinkTest, StatusOptionAppliesToValidPostsOnly)
{
    start({"--status", "500"});
    EXPECT_EQ(post(ExampleWith({}, nullptr)), 500);
    EXPECT_EQ(post(ExampleWith("frame", "9C9")), 400);
}

} // namespace
