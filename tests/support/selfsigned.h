#pragma once

#include <QSslCertificate>
#include <QString>

#include <optional>

// A self-signed certificate for localhost and 127.0.0.1 with its private key, as PEM files made
// by the openssl command in a directory.
struct SelfSigned {
    QString certificateFile;
    QString keyFile;
    QSslCertificate certificate;
};

// Whether the openssl command and Qt's TLS support are there.
bool CanMakeSelfSigned();
// Nothing (and the test failed with openssl's words) when it could not be made.
std::optional<SelfSigned> MakeSelfSigned(const QString &dir);
