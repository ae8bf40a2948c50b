#include "upload/requestbody.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const UploadFields Example{QStringLiteral("43666"), QStringLiteral("N0CALL"), QStringLiteral("13.40"),
                           QStringLiteral("52.52"), QStringLiteral("9C94A6")};

TEST(IsoTimestamp, JoinsDateAndTimeOfOneTimestamp)
{
    EXPECT_EQ(IsoTimestampOf(QStringLiteral("2022-09-19 14:05:09.123")), QStringLiteral("2022-09-19T14:05:09.123Z"));
    EXPECT_EQ(IsoTimestampOf(QStringLiteral("2022-09-19 23:59:59.999")), QStringLiteral("2022-09-19T23:59:59.999Z"));
}

TEST(RequestBody, OrdinaryValuesGiveTheKnownBodyByteForByte)
{
    EXPECT_EQ(BuildRequestBody(Example, QStringLiteral("2022-09-19T14:05:09.123Z")).toStdString(),
              "noradID=43666&source=N0CALL&timestamp=2022-09-19T14:05:09.123Z&frame=9C94A6&locator=longLat"
              "&longitude=13.40&latitude=52.52&version=1.4.2");
}

TEST(RequestBody, EmptyCallSignKeepsItsKey)
{
    UploadFields fields = Example;
    fields.source.clear();
    EXPECT_TRUE(BuildRequestBody(fields, QStringLiteral("2022-09-19T14:05:09.123Z"))
                    .contains(QStringLiteral("&source=&timestamp=2022-09-19T14:05:09.123Z&")));
}

struct EncodingCase {
    const char *value; // UTF-8
    const char *encoded;
};

class FormValueEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Every value goes through the same encoding; the call sign and the position texts are the ones
// an operator types, so each field is tried.
TEST_P(FormValueEncoding, ValuesCannotChangeTheForm)
{
    const QString value = QString::fromUtf8(GetParam().value);
    const QString encoded = QString::fromLatin1(GetParam().encoded);
    for (QString UploadFields::*field : {&UploadFields::source, &UploadFields::longitude, &UploadFields::latitude}) {
        UploadFields fields = Example;
        fields.*field = value;
        const QString body = BuildRequestBody(fields, QStringLiteral("2022-09-19T14:05:09.123Z"));
        EXPECT_EQ(body.split(u'&').size(), 8) << body.toStdString();
        EXPECT_TRUE(body.contains(u'=' + encoded + u'&')) << body.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormValueEncoding,
    ::testing::Values(EncodingCase{"DL&X", "DL%26X"}, EncodingCase{"a=b", "a%3Db"}, EncodingCase{"1+2", "1%2B2"},
                      EncodingCase{"50%", "50%25"}, EncodingCase{"N0 CALL", "N0%20CALL"},
                      EncodingCase{"M\xc3\xbcller", "M%C3%BCller"}, EncodingCase{"A-z.0_9~:", "A-z.0_9~:"},
                      EncodingCase{"52,5/N?#", "52%2C5%2FN%3F%23"}));

} // namespace
