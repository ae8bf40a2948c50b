/*
 * Ties a Station to standard output and standard error for running without a window. Log lines are
 * echoed as they arrive, SignalWatch signals close the station or print a report, and the view's
 * second ticks drive a timed status line. Once the station reports it has closed, Headless tells
 * how many upload requests were kept or lost and leaves the application with exit code 0.
 */
#include "app/headless.h"

#include "app/signalwatch.h"
#include "station/station.h"
#include "equipment/stationequipment.h"
#include "station/stationview.h"
#include "station/statusline.h"
#include "passes/unattended.h"
#include "timeutil/timestamps.h"
#include "upload/uploadpipeline.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void WriteLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Each line is flushed at once, so a reader following the pipe sees it even when output is
    // buffered.
    std::fflush(stream);
}

} // namespace

void EchoLogsToStdout(Station &station)
{
    QObject::connect(&station, &Station::eventLogAdded, [](const QString &entry) { WriteLine(stdout, entry); });
    QObject::connect(&station, &Station::frameListAdded, [](const QString &line) { WriteLine(stdout, line); });
}

Headless::Headless(Station &station, const Unattended &unattended, const Clock &clock, QObject *parent)
    : QObject(parent), station_(station), unattended_(unattended), clock_(clock)
{
    connect(&station_.view(), &StationView::secondTick, this, &Headless::writeStatusLineWhenDue);
    auto *watch = new SignalWatch(this);
    connect(watch, &SignalWatch::terminateRequested, &station_, &Station::closeUnattended);
    connect(watch, &SignalWatch::reportRequested, this, &Headless::writeReport);
    connect(&station_, &Station::closed, this, &Headless::finish);
    // Without a window to look at, what start-up holds back is said where an operator sees errors.
    connect(&station_, &Station::startUpProblem, this, [](const QString &text) { WriteLine(stderr, text); });
}

void Headless::finish(int unsentRequests)
{
    // The unsent count is called kept only when the uploads keep their queue for the next start;
    // otherwise it is reported as lost, and a count of 0 says nothing.
    if (unsentRequests > 0 && station_.uploads().queueKeptForNextStart())
        WriteLine(stderr, QStringLiteral("%1 upload request(s) stay queued for the next start").arg(unsentRequests));
    else if (unsentRequests > 0)
        WriteLine(stderr, QStringLiteral("%1 upload request(s) were not sent and are lost").arg(unsentRequests));
    QCoreApplication::exit(0);
}

void Headless::writeReport()
{
    WriteLine(stdout, QStringLiteral("upload endpoints:\n  ") + station_.uploads().endpointStatus().join(QStringLiteral("\n  ")));
    const QStringList devices = station_.equipment().lines();
    if (!devices.isEmpty())
        WriteLine(stdout, QStringLiteral("antenna and radio:\n  ") + devices.join(QStringLiteral("\n  ")));
    const DebugReportResult report = station_.writeDebugReport();
    // A failed report writes its error to standard error; a written one prints its path to
    // standard output.
    WriteLine(report.error.isEmpty() ? stdout : stderr, report.error.isEmpty() ? report.path : report.error);
}

void Headless::writeStatusLineWhenDue()
{
    const int minutes = unattended_.settings().StatusMinutes;
    const QDateTime now = UtcNow(clock_);
    // Nothing is written before the unattended run starts or while STATUS_MINUTES is 0 or less;
    // the first tick after that writes at once, since nextStatus_ starts null.
    if (!unattended_.isStarted() || minutes <= 0 || (!nextStatus_.isNull() && now < nextStatus_))
        return;
    // The next line is due StatusMinutes after this tick: with 15 minutes and a tick at 12:00:00,
    // it comes at the first tick at or after 12:15:00.
    nextStatus_ = now.addSecs(minutes * 60);
    StationFigures f = FiguresOf(station_.view());
    f.nextPass = unattended_.nextPassText(now);
    WriteLine(stdout, StatusLineText(f));
}
