/*
 * Makes a test certificate by running the openssl command and loading the PEM file it wrote into a
 * QSslCertificate. Either failure adds a Google Test failure with the reason and yields nothing.
 */
#include "selfsigned.h"

#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>

bool CanMakeSelfSigned()
{
    return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() && QSslSocket::supportsSsl();
}

std::optional<SelfSigned> MakeSelfSigned(const QString &dir)
{
    SelfSigned made{dir + QStringLiteral("/cert.pem"), dir + QStringLiteral("/key.pem"), QSslCertificate()};
    QProcess openssl;
    // Merged channels let the failure message below carry openssl's error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-noenc", "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", made.keyFile,
                   "-out", made.certificateFile});
    // Waits up to 60 s through the event loop; a timeout and a nonzero exit code both count as
    // failure.
    if (!WaitFor([&] { return openssl.state() == QProcess::NotRunning; }, 60000) || openssl.exitCode() != 0) {
        ADD_FAILURE() << "openssl: " << openssl.readAll().toStdString();
        return std::nullopt;
    }
    QFile pem(made.certificateFile);
    // The assignment inside the condition keeps the parsed certificate in `made`; a null one means
    // the file held no readable PEM certificate.
    if (!pem.open(QIODevice::ReadOnly) || (made.certificate = QSslCertificate(pem.readAll(), QSsl::Pem)).isNull()) {
        ADD_FAILURE() << "no certificate in " << made.certificateFile.toStdString();
        return std::nullopt;
    }
    return made;
}
