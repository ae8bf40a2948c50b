#pragma once

#include "statuspage/statussettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class Clock;
class StationStatus;
class StationView;
class StatusServer;
class Unattended;

// Where STATUS_HTTP, STATUS_TOKEN and STATUS_HOSTS (conf.ini; host names apart by commas or
// blanks) and --status-http lead: the page's settings, an error text, or neither when it is off.
struct StatusPageChoice {
    std::optional<StatusPageSettings> settings;
    QString error;
};
StatusPageChoice ChooseStatusPage(const QString &confAddress, const QString &confToken, const QString &optionAddress,
                                  const QString &confHosts = {});

// The station's read-only web face, beside the window or headless mode: a page, /status.json and
// /metrics. It reads the station and never changes it.
class StatusPage : public QObject {
    Q_OBJECT

public:
    StatusPage(const StationView &view, const Unattended &unattended, const Clock &clock, QObject *parent = nullptr);
    ~StatusPage() override;

    // Starts serving, once the station has started; an error text saying why it did not.
    QString start(const StatusPageSettings &settings);
    // "http://address:port/" once it serves.
    QString url() const;
    // The event log's line once it serves: where a browser opens it, and whether a token is needed.
    QString startLine() const;

signals:
    void eventLine(const QString &text); // for the event log

private:
    const StationView &view_;
    const Unattended &unattended_;
    const Clock &clock_;
    QDateTime started_; // the program's start, near enough: the page is made as it starts
    std::unique_ptr<StationStatus> status_;
    std::unique_ptr<StatusServer> server_;
};
