#include "app/headless.h"

#include "app/signalwatch.h"
#include "app/station.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void WriteLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

constexpr int DrainPollMs = 100;

} // namespace

void EchoLogsToStdout(Station &station)
{
    QObject::connect(&station, &Station::eventLogAdded, [](const QString &entry) { WriteLine(stdout, entry); });
    QObject::connect(&station, &Station::frameListAdded, [](const QString &line) { WriteLine(stdout, line); });
}

Headless::Headless(Station &station, QObject *parent) : QObject(parent), station_(station)
{
    auto *watch = new SignalWatch(this);
    connect(watch, &SignalWatch::terminateRequested, this, &Headless::close);
    connect(watch, &SignalWatch::reportRequested, this, &Headless::writeReport);
    drainTimer_.setInterval(DrainPollMs);
    connect(&drainTimer_, &QTimer::timeout, this, &Headless::drainTick);
}

// A second request while requests are still being sent gives them up at once.
void Headless::close()
{
    if (closing_) {
        finish();
        return;
    }
    closing_ = true;
    if (station_.requestClose() == CloseDecision::Close) {
        finish();
        return;
    }
    // Without an operator to ask, the queue gets a few seconds to go out; nothing new is taken.
    station_.setCheck(CheckBox::Check5, false);
    drainTimer_.start();
}

void Headless::drainTick()
{
    drainElapsedMs_ += DrainPollMs;
    if (station_.queuedRequests() == 0 || drainElapsedMs_ >= DrainTimeoutMs)
        finish();
}

void Headless::finish()
{
    drainTimer_.stop();
    const int lost = station_.queuedRequests();
    if (lost > 0)
        WriteLine(stderr, QStringLiteral("%1 upload request(s) were not sent and are lost").arg(lost));
    station_.finalCleanUp();
    QCoreApplication::exit(0);
}

void Headless::writeReport()
{
    const QString path = station_.writeDebugReport();
    WriteLine(path.isEmpty() ? stderr : stdout,
              path.isEmpty() ? station_.display().Label3 : path);
}
