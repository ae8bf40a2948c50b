/*
 * Writes a new station's conf.ini. The whole text is built in memory from the answers, each
 * setting under its own comment, and then written in one call to a file that must not exist yet.
 * Every answer passes through OneLine, so none can break the KEY = value layout, and settings left
 * unanswered go in commented out. The status page's lines are added only when a token is given.
 */
#include "station/confinit.h"

#include "common/text.h"

#include <QDir>
#include <QFile>

namespace {

// A value on one line: a line break in an answer would start a setting of its own.
QByteArray OneLine(const QString &value)
{
    // Example: " 51.5\r\nN " becomes "51.5  N", with two blanks where the line break was.
    QString line = value.trimmed();
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return EightBitBytes(line); // conf.ini is read back one character per byte
}

// Every line, the last one too, gets CR LF, so texts built this way can simply be joined.
QByteArray CrLfLines(std::initializer_list<QByteArray> lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

QByteArray StatusPageLines(const QByteArray &token)
{
    // Only STATUS_HTTP and STATUS_TOKEN go in live; the TLS lines go in commented out.
    return CrLfLines({
        "# The read-only status page, /status.json and /metrics; every request carries the token",
        "# (?token=... or \"Authorization: Bearer ...\"). 0.0.0.0:8073 serves it on the network too, and",
        "# with a certificate and its key (PEM files) it is served over HTTPS. See docs/statuspage.md.",
        "STATUS_HTTP = 127.0.0.1:8073",
        "STATUS_TOKEN = " + token,
        "# STATUS_TLS_CERT = status-cert.pem",
        "# STATUS_TLS_KEY = status-key.pem",
    });
}

} // namespace

QByteArray NewConfText(const NewStation &station)
{
    // OneLine trims, so an answer of blanks counts as empty and the commented-out example SERVER
    // line is written.
    const QByteArray server = OneLine(station.server);
    // The element-set answer is also checked after trimming, so blanks leave TLEFILE commented
    // out.
    QByteArray text = CrLfLines({
        "# Tellwick station settings: KEY = value, one per line; keys are upper case; \"#\" starts a comment.",
        "# Read once at start; LEFT and TOP (the window position) are written back at every exit.",
        "",
        "# Where the KISS log files go, relative to this folder or absolute.",
        "FILE_PATH = logs",
        "# The telemetry server that receives every frame as a form post.",
        server.isEmpty() ? QByteArray("# SERVER = https://telemetry.example/submit") : "SERVER = " + server,
        "# The soundmodem's KISS TCP port (sat_app.ini may name another per satellite).",
        "TCP_SERVER = 127.0.0.1",
        "TCP_PORT = 8100",
        "# The two-line element sets of the satellites to choose from, relative to this folder or absolute.",
        station.elementSets.trimmed().isEmpty() ? QByteArray("# TLEFILE = amateur.tle")
                                                : "TLEFILE = " + OneLine(station.elementSets),
        "# The station: call sign (1 to 45 characters), position in degrees (-33.87, 33.87S, S 33.87",
        "# or 33 52.2 S; west and south negative), height above sea level in metres.",
        "MYCALL = " + OneLine(station.callSign),
        "QTH_LAT = " + OneLine(station.latitude),
        "QTH_LONG = " + OneLine(station.longitude),
        "QTH_HEIGHT = 0",
        "# AUTO starts the selected satellite's soundmodem as sat_app.ini names it.",
        "SOUNDMODEM = OFF",
        "# ON ticks \"allow data transfer\" at start and after every selection, so every frame is forwarded",
        "# to SERVER (the service's --allow-upload does the same); absent, tick it after each selection.",
        "# ALLOW_UPLOAD = ON",
        "# The antenna rotator and the radio through Hamlib's rotctld and rigctld, host:port (off while",
        "# commented out); radio.ini beside sat_app.ini gives each satellite's frequencies. See the README.",
        "# ROTATOR = 127.0.0.1:4533",
        "# ROTATOR_PARK = 180 90",
        "# RIG = 127.0.0.1:4532",
    });
    // An empty token leaves STATUS_HTTP and STATUS_TOKEN out of the file.
    if (!station.statusToken.isEmpty())
        text += StatusPageLines(station.statusToken);
    return text;
}

QString WriteNewConf(const QString &dir, const NewStation &station)
{
    const QDir stationDir(dir);
    const QString path = stationDir.filePath(QStringLiteral("conf.ini"));
    // The logs folder is made first, with any missing parents, the station folder included; if
    // that fails, no conf.ini is written.
    if (!QDir().mkpath(stationDir.filePath(QStringLiteral("logs"))))
        return QStringLiteral("cannot create %1").arg(stationDir.filePath(QStringLiteral("logs")));
    QFile file(path);
    // NewOnly: a conf.ini that appeared meanwhile is kept, never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.exists() ? QStringLiteral("%1 exists already; it is left as it is").arg(path)
                             : QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    const QByteArray text = NewConfText(station);
    // Fewer bytes written than the text holds, or a failed flush, both report the file's error
    // text.
    if (file.write(text) != text.size() || !file.flush())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}
