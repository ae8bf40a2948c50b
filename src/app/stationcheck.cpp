/*
 * Checks a station directory the way start-up would read it and reports one CheckLine per part,
 * without changing any setting. run() calls checkFiles(), which appends the file-based lines
 * synchronously in a fixed order, then appends four placeholder lines for the network parts and
 * records their indexes in pending_. Each network part is either settled at once from its settings
 * or handed to probeTcp(), whose socket signals or deadline settle it later on the event loop.
 * settle() fills a placeholder and keeps its part name; once pending_ is empty it queues
 * finished() with every line. The free functions turn the lines into texts and an exit status.
 */
#include "app/stationcheck.h"

#include "common/files.h"
#include "common/text.h"
#include "kiss/catalogue.h"
#include "station/startupnotes.h"
#include "station/stationconfig.h"
#include "station/stationdir.h"
#include "statuspage/statussettings.h"
#include "timeutil/clock.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "upload/refusedrequests.h"
#include "upload/uploadjournal.h"
#include "upload/uploadpipeline.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTimer>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Element sets whose epoch lies more than this many days before the clock's now get a warning
// instead of ok.
constexpr double OldElementSetDays = 14;

// The network parts, in the order their lines are shown after the file parts.
enum Slot { KissSlot, ServerSlot, RotatorSlot, RadioSlot, SlotCount };

// Probe results are built with an empty part, which settle() replaces with the placeholder's part
// name.
CheckLine Ok(const QString &part, const QString &text) { return {part, CheckLevel::Ok, text}; }
CheckLine Warning(const QString &part, const QString &text) { return {part, CheckLevel::Warning, text}; }
CheckLine Problem(const QString &part, const QString &text) { return {part, CheckLevel::Problem, text}; }

// YYDDD.dddddddd as a moment in UTC.
QDateTime EpochOf(double epoch)
{
    // The two-digit year stands before the day of the year: 24001.5 gives yy 24 and day 1.5.
    const int yy = int(epoch / 1000);
    const double day = std::fmod(epoch, 1000.0);
    // Years 57 to 99 fall in the 1900s and 0 to 56 in the 2000s, so yy 24 is 2024.
    const QDate first(yy < 57 ? 2000 + yy : 1900 + yy, 1, 1);
    // Day 1 starts at midnight of the year's first day, hence day - 1; day 1.5 adds half a day,
    // giving noon UTC.
    return QDateTime(first, QTime(0, 0), QTimeZone::utc()).addMSecs(qint64((day - 1) * 86400000.0));
}

// Only the first failing test is reported, in this order: missing call sign, unusable position
// (both problems), placeholder call sign, then a 0/0 position (both warnings).
CheckLine CallAndPosition(const SettingsFromFile &s)
{
    const QString part = QStringLiteral("call sign and position");
    const QString call = s.MyCall.value_or(QString());
    if (call.isEmpty())
        return Problem(part, QStringLiteral("MYCALL is missing: set your call sign"));
    // A problem in either coordinate makes this a problem; the coordinate without one shows as
    // "ok" in the text.
    if (!s.QthLatProblem.isEmpty() || !s.QthLongProblem.isEmpty())
        return Problem(part, QStringLiteral("the position cannot be used (QTH_LAT %1, QTH_LONG %2): set QTH_LAT and QTH_LONG in degrees")
                                 .arg(s.QthLatProblem.isEmpty() ? QStringLiteral("ok") : s.QthLatProblem,
                                      s.QthLongProblem.isEmpty() ? QStringLiteral("ok") : s.QthLongProblem));
    if (IsPlaceholderCallSign(call))
        return Warning(part, QStringLiteral("MYCALL is the placeholder %1: set your call sign").arg(call));
    if (s.QthLat == 0 && s.QthLong == 0)
        return Warning(part, QStringLiteral("the position is 0/0: set QTH_LAT and QTH_LONG"));
    return Ok(part, QStringLiteral("%1 at %2, %3").arg(call, s.QthLatText.value_or(QString()), s.QthLongText.value_or(QString())));
}

// Sums the sizes of all files below folder, subfolders included; a folder that does not exist
// gives 0.
qint64 FolderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// Whether a file can be made in `folder` (or, when it does not exist yet, in its parent).
bool Writable(const QString &folder)
{
    // The probe goes into folder when it is a directory, otherwise into the directory part of its
    // path; QTemporaryFile removes it again when probe goes out of scope.
    const QString where = QFileInfo(folder).isDir() ? folder : QFileInfo(folder).path();
    QTemporaryFile probe(QDir(where).filePath(QStringLiteral(".tellwick-check-XXXXXX")));
    return probe.open();
}

// An unwritable folder is a problem before anything else is looked at, and refused requests are
// reported ahead of a nearly full backlog.
CheckLine Backlog(const QString &stationDir, const SettingsFromFile &s)
{
    const QString part = QStringLiteral("upload backlog");
    const QString folder = QDir(stationDir).filePath(QLatin1String(UploadJournal::FolderName));
    if (!Writable(folder))
        return Problem(part, QStringLiteral("%1 cannot be written: make the station directory writable for Tellwick").arg(folder));
    // The cap is UPLOAD_BACKLOG_MB when set, else the pipeline's default; both sizes count
    // megabytes of 1024 × 1024 bytes.
    const double capMb = s.UploadBacklogMb.value_or(UploadPipeline::DefaultBacklogMegabytes);
    const double usedMb = double(FolderBytes(folder)) / (1024.0 * 1024.0);
    const QString size = QStringLiteral("%1 of %2 MB used").arg(usedMb, 0, 'f', 1).arg(capMb, 0, 'f', 0);
    RefusedRequests refused(stationDir, 1);
    refused.open();
    if (refused.count() > 0)
        return Warning(part, QStringLiteral("%1; %2 refused upload(s) kept in %3: mend the cause, then tellwick --resend-refused")
                                 .arg(size)
                                 .arg(refused.count())
                                 .arg(QLatin1String(RefusedRequests::FolderName)));
    // More than 80 percent of the cap warns: with a cap of 100 MB, 85.0 MB used warns and 80.0 MB
    // does not.
    if (usedMb > 0.8 * capMb)
        return Warning(part, size + QStringLiteral(": requests wait for the server; raise UPLOAD_BACKLOG_MB or mend the server"));
    return Ok(part, size);
}

// An unset STATUS_HTTP is ok; an address that cannot be read or cannot be bound is a problem.
CheckLine StatusPageAddress(const SettingsFromFile &s)
{
    const QString part = QStringLiteral("status page");
    const QString text = s.unattended.StatusHttp;
    if (text.isEmpty())
        return Ok(part, QStringLiteral("off (STATUS_HTTP not set)"));
    const StatusAddressRead read = ReadStatusAddress(text);
    if (!read.settings)
        return Problem(part, QStringLiteral("STATUS_HTTP %1: %2").arg(text, read.error));
    // The listener only tests the bind and closes when it is destroyed at the end of the function,
    // so the port is free again for start-up.
    QTcpServer listener;
    if (!listener.listen(read.settings->address, read.settings->port))
        return Problem(part, QStringLiteral("%1 cannot be bound (%2): choose a free port of this machine for STATUS_HTTP")
                                 .arg(text, listener.errorString()));
    return Ok(part, QStringLiteral("%1 is free").arg(text));
}

} // namespace

QString CheckLineText(const CheckLine &line)
{
    // Indexed by the CheckLevel value, so this order must match Ok, Warning, Problem.
    static const char *const levels[] = {"ok", "warning", "problem"};
    return QStringLiteral("%1: %2: %3").arg(line.part, QLatin1String(levels[int(line.level)]), line.text);
}

int ExitStatusOf(const QList<CheckLine> &lines)
{
    int status = 0;
    // The worst level wins, with 0 for ok, 1 for warning and 2 for problem; an empty list gives 0.
    for (const CheckLine &line : lines)
        status = std::max(status, int(line.level));
    return status;
}

QString VerdictText(const QList<CheckLine> &lines)
{
    const auto count = [&lines](CheckLevel level) {
        return std::count_if(lines.begin(), lines.end(), [level](const CheckLine &l) { return l.level == level; });
    };
    // Only the count of the worst level is shown: two warnings and one problem read "1 problem(s)
    // to mend first".
    switch (ExitStatusOf(lines)) {
    case 0: return QStringLiteral("verdict: ready");
    case 1: return QStringLiteral("verdict: works, with %1 warning(s)").arg(count(CheckLevel::Warning));
    default: return QStringLiteral("verdict: %1 problem(s) to mend first").arg(count(CheckLevel::Problem));
    }
}

StationCheck::StationCheck(const QString &stationDir, const Clock &clock, QString satellite, int timeoutMs, QObject *parent)
    : QObject(parent), stationDir_(stationDir), clock_(clock), satellite_(std::move(satellite)), timeoutMs_(timeoutMs)
{
}

// Results come only through finished(), which is emitted from the event loop after run() has
// returned.
void StationCheck::run()
{
    checkFiles();
}

// The parts read from files; the network parts are started here and fill their lines later.
void StationCheck::checkFiles()
{
    const QDir dir(stationDir_);
    const FileRead conf = ReadWholeFile(dir.filePath(QStringLiteral("conf.ini")));
    // Without a readable conf.ini nothing else is checked, and finished() carries only this line.
    if (!conf.ok()) {
        lines_ << Problem(QStringLiteral("conf.ini"), conf.missing ? QStringLiteral("not found: write one with tellwick --init %1").arg(stationDir_)
                                                                   : conf.error);
        // The emission is queued, as in settle(), so the receiver never gets finished() while
        // run() is still on the stack.
        QTimer::singleShot(0, this, [this] { emit finished(lines_); });
        return;
    }
    const SettingsFromFile s = ReadStationConfig(conf.bytes);
    // Every line the config reader could not use goes into one warning, the lines joined by
    // semicolons.
    lines_ << (s.problems.isEmpty() ? Ok(QStringLiteral("conf.ini"), QStringLiteral("read"))
                                    : Warning(QStringLiteral("conf.ini"), s.problems.join(QStringLiteral("; "))
                                                  + QStringLiteral(": correct or remove these lines")));
    lines_ << CallAndPosition(s);

    // Element sets and the satellite start-up would select.
    const QString elements = QStringLiteral("element sets");
    QString satName;
    if (!s.TleFilePath || s.TleFilePath->isEmpty()) {
        lines_ << Problem(elements, QStringLiteral("no TLEFILE: frames have no satellite; set TLEFILE to an element-set file"));
    } else {
        const QString path = StationFilePath(stationDir_, *s.TleFilePath);
        const FileRead file = ReadWholeFile(path);
        ElementTable table;
        // An unreadable file leaves read default-constructed, so names stays empty; the branches
        // below report the file error first.
        const ElementReadResult read = file.ok() ? ReadElementSets(file.bytes.toStdString(), table) : ElementReadResult{};
        QStringList names;
        for (const std::string &name : read.Names)
            names << EightBitText(name);
        // The sort is case-insensitive, so without satellite_ the alphabetically first name is
        // selected.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // names.value(0) is an empty string when no name was read.
        const QString selected = satellite_.isEmpty() ? names.value(0) : satellite_;
        // The name must appear in names exactly, case included, before the table is searched.
        const auto chosen = names.contains(selected) ? SelectElementSet(table, EightBitString(selected)) : std::nullopt;
        if (!file.ok()) {
            lines_ << Problem(elements, file.error + QStringLiteral(": set TLEFILE to a readable element-set file"));
        } else if (names.isEmpty()) {
            lines_ << Problem(elements, QStringLiteral("%1 lists no usable satellite: put element sets in it").arg(path));
        } else if (!chosen) {
            lines_ << Problem(elements, QStringLiteral("%1 is not in %2: choose one it lists").arg(selected, path));
        } else {
            satName = EightBitText(chosen->SatName);
            // Age in days from the element-set epoch to the clock's now; an element set 20 days
            // old exceeds OldElementSetDays and warns.
            const double age = double(EpochOf(chosen->CurrentElements.Epoch).msecsTo(clock_.now())) / 86400000.0;
            const QString text = QStringLiteral("%1 satellite(s); %2 selected, its element set %3 days old")
                                     .arg(names.size())
                                     .arg(selected)
                                     .arg(age, 0, 'f', 1);
            lines_ << (age > OldElementSetDays ? Warning(elements, text + QStringLiteral(": fetch new ones (TLE_URL)")) : Ok(elements, text));
        }
    }

    const QString catalogue = QStringLiteral("sat_app.ini");
    const FileRead catalogueFile = ReadWholeFile(dir.filePath(catalogue));
    // The catalogue is read even when unused, but only SOUNDMODEM = AUTO makes its absence a
    // problem; the satellite's line is looked up only when an element set was chosen.
    if (!s.SoundmodemAuto.value_or(false))
        lines_ << Ok(catalogue, QStringLiteral("not used (SOUNDMODEM is not AUTO)"));
    else if (!catalogueFile.ok())
        lines_ << Problem(catalogue, catalogueFile.error + QStringLiteral(": SOUNDMODEM = AUTO starts no soundmodem; write one with Options / make sat_app.ini file"));
    else if (!satName.isEmpty() && !FindCatalogueLine(catalogueFile.bytes, satName))
        lines_ << Warning(catalogue, QStringLiteral("%1 has no line: no soundmodem is started for it; add its line").arg(satName));
    else
        lines_ << Ok(catalogue, QStringLiteral("read"));

    // Both checks run synchronously, so their lines come before the network placeholders.
    lines_ << Backlog(stationDir_, s) << StatusPageAddress(s);

    // The network parts: placeholders, in slot order, filled as their answers come.
    const int first = int(lines_.size());
    lines_ << Ok(QStringLiteral("soundmodem KISS port"), {}) << Ok(QStringLiteral("telemetry server"), {})
           << Ok(QStringLiteral("rotator"), {}) << Ok(QStringLiteral("radio"), {});
    // Every slot is pending before any is settled, so a settle() made at once below cannot find
    // pending_ empty and emit finished() early.
    for (int slot = 0; slot < SlotCount; ++slot)
        pending_ << first + slot;

    const bool autoStart = s.SoundmodemAuto.value_or(false);
    const QString kissHost = s.TcpServer.value_or(QString());
    const qint64 kissPort = s.TcpPort.value_or(0);
    // A missing host or a port outside 1 to 65535 is settled at once as a problem, and no
    // connection is tried.
    if (kissHost.isEmpty() || kissPort < 1 || kissPort > 65535)
        settle(first + KissSlot, Problem(QString(), QStringLiteral("set TCP_SERVER and TCP_PORT to the soundmodem's KISS TCP port")));
    else
        probeTcp(first + KissSlot, kissHost, quint16(kissPort), false, {},
                 autoStart ? QStringLiteral("Tellwick starts the soundmodem itself (SOUNDMODEM = AUTO); if it does not, check sat_app.ini")
                           : QStringLiteral("start the soundmodem with its KISS TCP port there, or set TCP_SERVER and TCP_PORT"));
    if (autoStart && pending_.contains(first + KissSlot))
        lines_[first + KissSlot].level = CheckLevel::Warning; // marks a failure as a warning when it comes

    const QUrl server(s.ServerUrl.value_or(QString()));
    // The probe uses the URL's own port, or 443 for https and 80 for http when it has none; https
    // also asks probeTcp for a TLS handshake.
    const QString scheme = server.scheme().toLower();
    // A missing SERVER only warns, because frames are still logged; a URL without a host, or with
    // a scheme other than http or https, is a problem.
    if (!s.ServerUrl || s.ServerUrl->isEmpty())
        settle(first + ServerSlot, Warning(QString(), QStringLiteral("no SERVER: frames are logged but not forwarded; set SERVER")));
    else if (!server.isValid() || server.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        settle(first + ServerSlot, Problem(QString(), QStringLiteral("SERVER \"%1\" is not an http or https address").arg(*s.ServerUrl)));
    else
        probeTcp(first + ServerSlot, server.host(), quint16(server.port(scheme == u"https" ? 443 : 80)), scheme == u"https", {},
                 QStringLiteral("check SERVER and this machine's network"));

    // A rotator or radio daemon that is not configured is ok; a configured one must send something
    // back after "\dump_state" within the deadline.
    const auto daemon = [this](int slot, const std::optional<DaemonAddress> &address, const char *key, const char *program) {
        if (!address)
            settle(slot, Ok(QString(), QStringLiteral("off (%1 not set)").arg(QLatin1String(key))));
        else
            probeTcp(slot, address->host, address->port, false, "\\dump_state\n",
                     QStringLiteral("start %1 there, or correct %2").arg(QLatin1String(program), QLatin1String(key)));
    };
    daemon(first + RotatorSlot, s.hamlib.rotator.address, "ROTATOR", "rotctld");
    daemon(first + RadioSlot, s.hamlib.rig.receiver, "RIG", "rigctld");
}

// Connects (with a TLS handshake when asked), sends `request` if any and waits for its first
// answer; whatever happens first within the deadline settles the line.
void StationCheck::probeTcp(int slot, const QString &host, quint16 port, bool tls, const QByteArray &request, const QString &fix)
{
    // The socket is a child of this and the deadline a child of the socket, so deleting the socket
    // also removes its timer.
    auto *socket = new QSslSocket(this);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const bool failIsWarning = lines_[slot].level == CheckLevel::Warning;
    // Settles the slot once: stopping the deadline and disconnecting the socket from this keep a
    // later timeout, error or read, including any caused by abort(), from settling it again.
    const auto done = [this, slot, socket, deadline](CheckLine line) {
        deadline->stop();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        settle(slot, std::move(line));
    };
    // Failure texts read "host:port: reason: fix", for example "host:443: no answer within 5 s:
    // check SERVER and this machine's network".
    const auto fail = [done, where, fix, failIsWarning](const QString &why) {
        const QString text = QStringLiteral("%1: %2: %3").arg(where, why, fix);
        done(failIsWarning ? Warning(QString(), text) : Problem(QString(), text));
    };
    // The deadline starts before the connection, so it covers name lookup, connect, any TLS
    // handshake and the answer; 5000 ms reads as "5".
    connect(deadline, &QTimer::timeout, this, [fail, this] { fail(QStringLiteral("no answer within %1 s").arg(timeoutMs_ / 1000.0)); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [fail, socket] { fail(socket->errorString()); });
    connect(socket, &QSslSocket::sslErrors, this, [fail](const QList<QSslError> &errors) {
        fail(QStringLiteral("TLS: ") + errors.value(0).errorString());
    });
    // Without a request, reaching the host (after the handshake when TLS is on) is the answer;
    // with a request, it is sent and the line waits for readyRead.
    const auto reached = [done, where, request, socket, tls] {
        if (request.isEmpty()) {
            done(Ok(QString(), where + (tls ? QStringLiteral(" answers, TLS handshake done") : QStringLiteral(" answers"))));
            return;
        }
        socket->write(request);
    };
    if (tls)
        connect(socket, &QSslSocket::encrypted, this, reached);
    else
        connect(socket, &QAbstractSocket::connected, this, reached);
    // Any bytes that come back count as the answer; their content is not examined.
    connect(socket, &QIODevice::readyRead, this, [done, where] { done(Ok(QString(), where + QStringLiteral(" answers \\dump_state"))); });
    // All signals are connected before the connection starts, so none is missed.
    deadline->start(timeoutMs_);
    if (tls)
        socket->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
}

void StationCheck::settle(int slot, CheckLine line)
{
    // Probe results carry no part, so the placeholder's part name is kept.
    line.part = lines_[slot].part;
    lines_[slot] = std::move(line);
    pending_.removeOne(slot);
    // The last pending slot to settle queues finished() with every line, in placeholder order.
    if (pending_.isEmpty())
        QTimer::singleShot(0, this, [this] { emit finished(lines_); });
}
