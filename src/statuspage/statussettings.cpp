/*
 * Reads the status page's ADDRESS:PORT setting, decides whether given settings may start the page,
 * compares tokens and makes new ones. ReadStatusAddress fills only the address and port and leaves
 * the token, host names and TLS files empty for the caller. StatusPageRefusal is what
 * StatusServer::start checks before opening anything.
 */
#include "statuspage/statussettings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

StatusAddressRead ReadStatusAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The last colon splits off the port, so the colons of an IPv6 address stay in the host:
    // '[::1]:8080' gives host '[::1]' and port 8080.
    const qsizetype colon = trimmed.lastIndexOf(u':');
    if (colon < 0)
        return {std::nullopt, QStringLiteral("\"%1\" is not ADDRESS:PORT").arg(trimmed)};
    QString host = trimmed.left(colon);
    const QString portText = trimmed.mid(colon + 1);
    bool portOk = false;
    const uint port = portText.toUInt(&portOk);
    if (!portOk || port > 65535)
        return {std::nullopt, QStringLiteral("\"%1\" has no port from 0 to 65535").arg(trimmed)};
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    StatusPageSettings settings;
    settings.port = quint16(port);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        settings.address = QHostAddress(QHostAddress::LocalHost);
    else if (!settings.address.setAddress(host) || (settings.address.protocol() == QAbstractSocket::IPv6Protocol) != bracketed)
        return {std::nullopt, QStringLiteral("\"%1\" is not an IP address (write IPv6 addresses in brackets)").arg(host)};
    return {settings, {}};
}

std::optional<QString> StatusPageRefusal(const StatusPageSettings &settings)
{
    // The length check comes first, so a short token is refused even on loopback.
    if (!settings.token.isEmpty() && settings.token.size() < MinTokenLength)
        return QStringLiteral("status page not started: STATUS_TOKEN has %1 characters, it needs at least %2; "
                              "tellwick --new-token prints a random one")
            .arg(settings.token.size())
            .arg(MinTokenLength);
    if (settings.address.isLoopback() || !settings.token.isEmpty())
        return std::nullopt;
    return QStringLiteral("status page not started: %1 is not a loopback address, and STATUS_TOKEN is not set; set "
                          "STATUS_TOKEN to serve it on the network, or keep 127.0.0.1 and reach it through an SSH tunnel")
        .arg(settings.address.toString());
}

// Comparing digests makes the time independent of the lengths; the loop visits every byte.
bool TokensEqual(const QByteArray &given, const QByteArray &expected)
{
    const QByteArray a = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    // Every XOR difference is ORed into one byte, so all 32 digest bytes are visited and there is
    // no early exit.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    // An empty expected token never matches, even an empty given one.
    return difference == 0 && !expected.isEmpty();
}

QByteArray NewStatusToken()
{
    QByteArray bytes(24, Qt::Uninitialized);
    // 24 bytes fill six 32-bit words exactly, and their base64url is 32 characters with no padding
    // to omit.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
