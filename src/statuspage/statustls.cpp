/*
 * Loads the status page's certificate chain and private key from PEM files into a server
 * QSslConfiguration, or returns an error text that begins "status page not started: ".
 * ReadStatusTls checks, in order, that both files are named, that Qt offers TLS, that both files
 * read, that a certificate parses and that a key parses. The first failure ends the check with its
 * own message.
 */
#include "statuspage/statustls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace {

std::optional<QByteArray> ReadPem(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The error names the path and the system's reason; ReadStatusTls puts it after its own
        // prefix.
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// A PEM key names its algorithm in its header only for some formats; each is tried.
QSslKey KeyOf(const QByteArray &pem)
{
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        // The first algorithm that yields a non-null key wins. A key that none of the three reads,
        // or one behind a passphrase, leaves a null key.
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

StatusTlsRead ReadStatusTls(const QString &certificateFile, const QString &keyFile)
{
    const QString refused = QStringLiteral("status page not started: ");
    // The error names the file that is set alone, e.g. a key alone gives "STATUS_TLS_KEY is set
    // without STATUS_TLS_CERT".
    if (certificateFile.isEmpty() != keyFile.isEmpty())
        return {std::nullopt, refused + (certificateFile.isEmpty() ? QStringLiteral("STATUS_TLS_KEY is set without STATUS_TLS_CERT")
                                                                   : QStringLiteral("STATUS_TLS_CERT is set without STATUS_TLS_KEY"))};
    if (!QSslSocket::supportsSsl())
        return {std::nullopt, refused + QStringLiteral("this Qt has no TLS support (") + QSslSocket::sslLibraryVersionString() + u')'};
    QString error;
    const std::optional<QByteArray> certificatePem = ReadPem(certificateFile, error);
    // The key file is read only when the certificate file was. Either failure leaves keyPem empty,
    // with error holding that failure's message.
    const std::optional<QByteArray> keyPem = certificatePem ? ReadPem(keyFile, error) : std::nullopt;
    if (!keyPem)
        return {std::nullopt, refused + QStringLiteral("STATUS_TLS_CERT or STATUS_TLS_KEY not read: ") + error};
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificatePem, QSsl::Pem);
    // fromData keeps every certificate in the file, so the whole chain goes into the
    // configuration, the server's own first.
    if (chain.isEmpty() || chain.first().isNull())
        return {std::nullopt, refused + QStringLiteral("STATUS_TLS_CERT %1 holds no PEM certificate").arg(certificateFile)};
    const QSslKey key = KeyOf(*keyPem);
    if (key.isNull())
        return {std::nullopt, refused + QStringLiteral("STATUS_TLS_KEY %1 holds no PEM private key (or one with a passphrase)").arg(keyFile)};
    // The defaults are kept; only the identity and the peer verification are set.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    return {configuration, {}};
}
