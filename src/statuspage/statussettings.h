#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// Where the status page listens and the token it asks for.
struct StatusPageSettings {
    QHostAddress address;
    quint16 port = 0;   // 0: a free port, chosen when it starts
    QByteArray token;   // empty: none asked for
    QStringList hostNames{}; // Host names answered besides the address and loopback's (no token)
    QString tlsCertificateFile{}; // PEM files (STATUS_TLS_CERT, STATUS_TLS_KEY): both set, it serves HTTPS
    QString tlsKeyFile{};
};

// A token shorter than this could be guessed: the page does not start with it.
constexpr int MinTokenLength = 16;

// A fresh random token (32 characters of base64url, 192 bits), for STATUS_TOKEN.
QByteArray NewStatusToken();

// Reads "ADDR:PORT" (STATUS_HTTP, --status-http): an IPv4 address, "[IPv6]" or "localhost", and a
// port 0..65535. An error text names what is wrong.
struct StatusAddressRead {
    std::optional<StatusPageSettings> settings;
    QString error;
};
StatusAddressRead ReadStatusAddress(const QString &text);

// Why the page must not start with these settings (an address other than loopback without a
// token, a token shorter than MinTokenLength), or nothing.
std::optional<QString> StatusPageRefusal(const StatusPageSettings &settings);

// The two tokens compared in a time that does not depend on where they differ, or on the length
// of the right one.
bool TokensEqual(const QByteArray &given, const QByteArray &expected);
