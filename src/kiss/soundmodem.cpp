#include "kiss/soundmodem.h"

#include "kiss/kisslogging.h"

namespace {

// A bounded wait while the program ends, for an object that goes while its child still runs. The
// program's own close ends the soundmodem with end() and waits for `ended` on the event loop, so
// this is reached only once that loop is gone (a program ending on an error, a test), where nothing
// asynchronous is left. The wait is bounded by the grace and kill times (terminate, then kill), so
// the child is gone before we are; QProcess's own destructor would wait up to 30 s instead.
void EndWhileClosing(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(Soundmodem::TerminateGraceMs)) {
        qCDebug(lcKiss) << "child ignored terminate, killing it";
        child.kill();
        child.waitForFinished(Soundmodem::KillTimeoutMs);
    }
}

} // namespace

Soundmodem::Soundmodem(QObject *parent) : QObject(parent)
{
    graceTimer_.setSingleShot(true);
    graceTimer_.setInterval(TerminateGraceMs);
    connect(&graceTimer_, &QTimer::timeout, this, &Soundmodem::killStubbornChild);
}

// Whoever listened may be gone already: the end is not told.
Soundmodem::~Soundmodem()
{
    blockSignals(true);
    for (QProcess *child : {ending_, process_.get()}) {
        if (child && child->state() != QProcess::NotRunning) {
            child->disconnect(this);
            EndWhileClosing(*child);
        }
    }
    delete ending_;
}

void Soundmodem::start(const QString &commandLine, const QString &workingDir)
{
    // A soundmodem still running or being ended goes first, without holding the event loop
    // (normally end() has ended it already); this one starts once it is gone.
    if (running() || ending_) {
        connect(this, &Soundmodem::ended, this, [this, commandLine, workingDir] { start(commandLine, workingDir); },
                Qt::SingleShotConnection);
        if (!ending_)
            end();
        return;
    }
    abandonStart();
    errorText_.clear();
    commandLine_ = commandLine;
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        errorText_ = QStringLiteral("empty command line");
        emit notice(QStringLiteral("Soundmodem could not be started: ") + errorText_);
        emit startFinished(false);
        return;
    }
    const QString program = arguments.takeFirst();
    process_ = std::make_unique<QProcess>();
    process_->setWorkingDirectory(workingDir);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process_.get(), &QProcess::started, this, &Soundmodem::onStarted);
    connect(process_.get(), &QProcess::errorOccurred, this, &Soundmodem::onStartError);
    process_->start(program, arguments);
}

bool Soundmodem::starting() const
{
    return process_ && process_->state() == QProcess::Starting;
}

void Soundmodem::onStarted()
{
    QProcess *process = process_.get();
    disconnect(process, &QProcess::errorOccurred, this, &Soundmodem::onStartError);
    const qint64 pid = process->processId();
    connect(process, &QProcess::finished, this,
            [this, pid](int exitCode, QProcess::ExitStatus status) { onFinished(pid, exitCode, status); });
    emit notice(QStringLiteral("Soundmodem started (pid %1): %2").arg(pid).arg(commandLine_));
    emit startFinished(true);
}

// Only a failure to start comes here; the process object goes at the next start or end.
void Soundmodem::onStartError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    errorText_ = process_->errorString();
    process_->disconnect(this);
    emit notice(QStringLiteral("Soundmodem could not be started: %1: %2").arg(commandLine_, errorText_));
    emit startFinished(false);
}

QString Soundmodem::errorText() const
{
    return errorText_;
}

qint64 Soundmodem::pid() const
{
    return running() ? process_->processId() : 0;
}

bool Soundmodem::running() const
{
    return process_ && process_->state() == QProcess::Running;
}

void Soundmodem::end()
{
    abandonStart();
    if (ending_)
        return;
    if (!running()) {
        process_.reset();
        QTimer::singleShot(0, this, &Soundmodem::ended);
        return;
    }
    // The child is ended on purpose here; its finished signal is no news but the end of the wait.
    ending_ = process_.release();
    ending_->disconnect(this);
    const qint64 pid = ending_->processId();
    connect(ending_, &QProcess::finished, this, [this, pid] {
        emit notice(QStringLiteral("Soundmodem (pid %1) ended").arg(pid));
        onEnded();
    });
    ending_->terminate();
    graceTimer_.start();
}

void Soundmodem::killStubbornChild()
{
    if (!ending_)
        return;
    qCDebug(lcKiss) << "child ignored terminate, killing it";
    ending_->kill();
    // A child that does not even go on kill is given up on: the next start must not wait for it.
    QTimer::singleShot(KillTimeoutMs, ending_, [this] { onEnded(); });
}

void Soundmodem::onEnded()
{
    if (!ending_)
        return;
    graceTimer_.stop();
    ending_->disconnect(this);
    ending_->deleteLater();
    ending_ = nullptr;
    emit ended();
}

// A start under way is given up (the child is killed as it starts) and told as failed, so that
// whoever waits for it is not left hanging.
void Soundmodem::abandonStart()
{
    if (!starting())
        return;
    process_->disconnect(this);
    process_.reset();
    errorText_ = QStringLiteral("ended while starting");
    emit startFinished(false);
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
