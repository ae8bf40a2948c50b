#include "kiss/soundmodem.h"

#include "kiss/kisslogging.h"

namespace {

// Bounds of the blocking waits on the child. Starting reports success or failure within
// milliseconds; a soundmodem that ignores terminate is killed after the grace period.
constexpr int StartTimeoutMs = 5000;
constexpr int TerminateGraceMs = 1000;
constexpr int KillTimeoutMs = 1000;

} // namespace

Soundmodem::Soundmodem(QObject *parent) : QObject(parent) {}

Soundmodem::~Soundmodem()
{
    stopChild();
}

bool Soundmodem::start(const QString &commandLine, const QString &workingDir)
{
    end();
    errorText_.clear();
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        errorText_ = QStringLiteral("empty command line");
        emit notice(QStringLiteral("Soundmodem could not be started: ") + errorText_);
        return false;
    }
    const QString program = arguments.takeFirst();

    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(workingDir);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted(StartTimeoutMs)) {
        errorText_ = process->errorString();
        if (process->state() != QProcess::NotRunning) { // still starting after the timeout
            process->kill();
            process->waitForFinished(KillTimeoutMs);
        }
        emit notice(QStringLiteral("Soundmodem could not be started: %1: %2").arg(commandLine, errorText_));
        return false;
    }
    const qint64 pid = process->processId();
    connect(process.get(), &QProcess::finished, this,
            [this, pid](int exitCode, QProcess::ExitStatus status) { onFinished(pid, exitCode, status); });
    process_ = std::move(process);
    emit notice(QStringLiteral("Soundmodem started (pid %1): %2").arg(pid).arg(commandLine));
    return true;
}

QString Soundmodem::errorText() const
{
    return errorText_;
}

qint64 Soundmodem::pid() const
{
    return process_ ? process_->processId() : 0;
}

bool Soundmodem::running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

void Soundmodem::end()
{
    const qint64 endedPid = pid();
    if (stopChild())
        emit notice(QStringLiteral("Soundmodem (pid %1) ended").arg(endedPid));
}

void Soundmodem::onFinished(qint64 pid, int exitCode, QProcess::ExitStatus status)
{
    const QString how = status == QProcess::NormalExit
        ? QStringLiteral("exited with code %1").arg(exitCode)
        : QStringLiteral("crashed");
    qCDebug(lcKiss) << "child" << how;
    emit notice(QStringLiteral("Soundmodem (pid %1) %2").arg(pid).arg(how));
    // The process object is not deleted inside its own signal; it goes at the next start or end.
}

// Ends the running child, if any, and forgets it; returns whether one was running.
bool Soundmodem::stopChild()
{
    if (!running()) {
        process_.reset();
        return false;
    }
    // The child is ended on purpose here; its finished signal is no news.
    process_->disconnect(this);
    process_->terminate();
    if (!process_->waitForFinished(TerminateGraceMs)) {
        qCDebug(lcKiss) << "child ignored terminate, killing it";
        process_->kill();
        process_->waitForFinished(KillTimeoutMs);
    }
    process_.reset();
    return true;
}
