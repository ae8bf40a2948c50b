#pragma once

#include <QSslConfiguration>
#include <QString>

#include <optional>

// The page's certificate (with the chain after it) and private key, read from PEM files, as a
// server's TLS configuration; or the error text that names the file and what is wrong with it.
struct StatusTlsRead {
    std::optional<QSslConfiguration> configuration;
    QString error;
};
StatusTlsRead ReadStatusTls(const QString &certificateFile, const QString &keyFile);
