#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Clock;

enum class CheckLevel { Ok, Warning, Problem };

// The verdict on one part of the station, with the fix when it is not ok.
struct CheckLine {
    QString part;
    CheckLevel level = CheckLevel::Ok;
    QString text;
};

// "conf.ini: warning: <text>"
QString CheckLineText(const CheckLine &line);
// "verdict: ready" / "... N warning(s)" / "... N problem(s)", and the exit status 0, 1 or 2.
QString VerdictText(const QList<CheckLine> &lines);
int ExitStatusOf(const QList<CheckLine> &lines);

// Checks a station as start-up would read it, changing nothing: conf.ini, call sign and position,
// element sets, the catalogue, the soundmodem's KISS port, the telemetry server (resolved,
// connected, TLS handshake for https; nothing posted), the rotator and radio daemons (they answer
// "\dump_state"), the status page address (free to bind) and the upload backlog folder. The
// network parts run side by side on the event loop, each with a deadline; finished() gives every
// line in a fixed order.
class StationCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 5000;

    StationCheck(const QString &stationDir, const Clock &clock, QString satellite = {},
                 int timeoutMs = DefaultTimeoutMs, QObject *parent = nullptr);

    void run();

signals:
    void finished(const QList<CheckLine> &lines);

private:
    void checkFiles();
    void probeTcp(int slot, const QString &host, quint16 port, bool tls, const QByteArray &request,
                  const QString &fix);
    void settle(int slot, CheckLine line);

    QString stationDir_;
    const Clock &clock_;
    QString satellite_;
    int timeoutMs_;
    QList<CheckLine> lines_;
    QList<int> pending_; // slots of lines_ a probe still fills
};
