#include "statuspage/statussettings.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

TEST(StatusSettings, ReadsAddressAndPort)
{
    struct Case {
        QString text;
        QString address; // empty: refused
        quint16 port;
    };
    const QList<Case> cases = {
        {QStringLiteral("127.0.0.1:8073"), QStringLiteral("127.0.0.1"), 8073},
        {QStringLiteral(" 0.0.0.0:80 "), QStringLiteral("0.0.0.0"), 80},
        {QStringLiteral("localhost:0"), QStringLiteral("127.0.0.1"), 0},
        {QStringLiteral("[::1]:8073"), QStringLiteral("::1"), 8073},
        {QStringLiteral("192.168.1.20:65535"), QStringLiteral("192.168.1.20"), 65535},
        {QStringLiteral("127.0.0.1:65536"), {}, 0},
        {QStringLiteral("127.0.0.1:-1"), {}, 0},
        {QStringLiteral("127.0.0.1"), {}, 0},
        {QStringLiteral("::1:8073"), {}, 0},
        {QStringLiteral("[127.0.0.1]:8073"), {}, 0},
        {QStringLiteral("station.local:8073"), {}, 0},
        {QStringLiteral(":8073"), {}, 0},
        {QString(), {}, 0},
    };
    for (const Case &c : cases) {
        const StatusAddressRead read = ReadStatusAddress(c.text);
        if (c.address.isEmpty()) {
            EXPECT_FALSE(read.settings) << c.text.toStdString();
            EXPECT_FALSE(read.error.isEmpty()) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(read.settings) << c.text.toStdString() << ": " << read.error.toStdString();
        EXPECT_EQ(read.settings->address.toString(), c.address);
        EXPECT_EQ(read.settings->port, c.port);
    }
}

TEST(StatusSettings, OnlyLoopbackMayGoWithoutAToken)
{
    const QList<std::tuple<QString, QByteArray, bool>> cases = {
        {QStringLiteral("127.0.0.1"), {}, true},
        {QStringLiteral("127.8.9.10"), {}, true},
        {QStringLiteral("::1"), {}, true},
        {QStringLiteral("0.0.0.0"), {}, false},
        {QStringLiteral("::"), {}, false},
        {QStringLiteral("192.168.1.20"), {}, false},
        {QStringLiteral("0.0.0.0"), "s3cret-0123456789", true},
        {QStringLiteral("192.168.1.20"), "s3cret-0123456789", true},
        {QStringLiteral("127.0.0.1"), "s3cret-012345678", true},
        {QStringLiteral("127.0.0.1"), "s3cret-01234567", false},
        {QStringLiteral("0.0.0.0"), "a", false},
    };
    for (const auto &[address, token, allowed] : cases) {
        const StatusPageSettings settings{QHostAddress(address), 8073, token};
        const std::optional<QString> refusal = StatusPageRefusal(settings);
        EXPECT_EQ(!refusal, allowed) << address.toStdString();
        if (refusal) {
            EXPECT_TRUE(refusal->contains(QStringLiteral("STATUS_TOKEN"))) << refusal->toStdString();
            EXPECT_EQ(refusal->contains(QStringLiteral("--new-token")), !token.isEmpty()) << refusal->toStdString();
        }
    }
}

TEST(StatusSettings, NewTokensAreLongRandomAndFitAUrl)
{
    const QByteArray first = NewStatusToken();
    const QByteArray second = NewStatusToken();
    EXPECT_NE(first, second);
    EXPECT_GE(first.size(), 32);
    EXPECT_EQ(QByteArray::fromPercentEncoding(first), first);
    for (const char c : first)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << first.toStdString();
    EXPECT_FALSE(StatusPageRefusal({QHostAddress(QHostAddress::AnyIPv4), 8073, first}));
}

TEST(StatusSettings, ComparesTokensWhole)
{
    EXPECT_TRUE(TokensEqual("s3cret", "s3cret"));
    EXPECT_FALSE(TokensEqual("s3cre", "s3cret"));
    EXPECT_FALSE(TokensEqual("s3cret!", "s3cret"));
    EXPECT_FALSE(TokensEqual("S3cret", "s3cret"));
    EXPECT_FALSE(TokensEqual({}, "s3cret"));
    EXPECT_FALSE(TokensEqual({}, {}));
}

} // namespace
