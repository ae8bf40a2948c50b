#include "kiss/kisslink.h"

#include "common/retrypause.h"
#include "kiss/kisslogging.h"
#include "kiss/soundmodem.h"

#include <QTimer>

KissLink::KissLink(QObject *parent)
    : QObject(parent), client_(new KissClient(this)), soundmodem_(new Soundmodem(this))
{
    connect(client_, &KissClient::frameReceived, this, &KissLink::frameReceived);
    connect(client_, &KissClient::notice, this, &KissLink::notice);
    connect(soundmodem_, &Soundmodem::notice, this, &KissLink::notice);
}

// The parts go first, while the link they report through is still whole.
KissLink::~KissLink()
{
    delete soundmodem_;
    delete client_;
}

void KissLink::setRemote(const QString &host, std::optional<qint64> port)
{
    host_ = host;
    port_ = port;
    applyRemote();
}

void KissLink::fallBackTo(const QString &host, std::optional<qint64> port)
{
    client_->close();
    resetRetry();
    setRemote(host, port);
    client_->connectToRemote();
}

void KissLink::applyRemote()
{
    client_->setRemoteHost(host_);
    const qint64 port = port_.value_or(0);
    if (port >= 0 && port <= 65535)
        client_->setRemotePort(static_cast<int>(port));
}

QString KissLink::portText() const
{
    return port_ ? QString::number(*port_) : QString();
}

QString KissLink::remote() const
{
    return host_ + u':' + portText();
}

QString KissLink::clientHost() const
{
    return client_->remoteHost();
}

int KissLink::clientPort() const
{
    return client_->remotePort();
}

KissState KissLink::state() const
{
    return client_->state();
}

qint64 KissLink::soundmodemPid() const
{
    return soundmodem_->pid();
}

void KissLink::start()
{
    client_->connectToRemote();
}

void KissLink::stop()
{
    client_->close();
}

// The state's text; the lamp takes the state's colour (states without a text leave it as it is).
QString KissLink::errorText() const
{
    return client_->errorText();
}

QString KissLink::stateText()
{
    const ConnectionStateDisplay look = ConnectionStateText(client_->state());
    if (look.colour)
        lampColour_ = *look.colour;
    return look.text;
}

void KissLink::supervise(bool keepConnected)
{
    const KissState state = client_->state();
    connectionLine_ = remote() + QStringLiteral(" -> ") + stateText();
    // While a refused connection is tried again, the tries themselves are not news.
    const bool retryInProgress = retrying_
        && (state == KissState::Resolving || state == KissState::Connecting || state == KissState::Error);
    if (connectionLine_ != loggedLine_ && !retryInProgress) {
        emit connectionLineLogged(state == KissState::Error ? connectionLine_ + errorDetail(keepConnected) : connectionLine_);
        loggedLine_ = connectionLine_;
    }

    if (!keepConnected || state == KissState::Connected) {
        resetRetry();
        return;
    }
    if (state == KissState::Closed || state == KissState::PeerClosing)
        client_->connectToRemote();
    else if (state == KissState::Error)
        retryAfterPause();
}

// Why the connection failed and when it is tried again.
QString KissLink::errorDetail(bool keepConnected) const
{
    const QString why = client_->errorText().isEmpty() ? QString() : QStringLiteral(": ") + client_->errorText();
    if (!keepConnected)
        return why + QStringLiteral("; not tried again while \"TCP client\" is off (--tcp-client)");
    return why + QStringLiteral("; next try in %1 s, then at growing pauses up to %2 s")
                     .arg(NextRetryPauseMs(retryPauseMs_) / 1000)
                     .arg(LongestRetryPauseMs / 1000);
}

// A soundmodem that starts later, or restarts, is found again: from "Error" the client tries once
// more after the daemon links' pause, 1 s growing to 30 s (counted in 1 s ticks).
void KissLink::retryAfterPause()
{
    if (!retryCountdown_) {
        retryPauseMs_ = NextRetryPauseMs(retryPauseMs_);
        retryCountdown_ = retryPauseMs_ / 1000;
        return;
    }
    if (--*retryCountdown_ > 0)
        return;
    retryCountdown_.reset();
    retrying_ = true;
    qCDebug(lcKiss) << "trying" << host_ << port_.value_or(0) << "again after" << retryPauseMs_ << "ms";
    client_->connectToRemote();
}

void KissLink::resetRetry()
{
    retrying_ = false;
    retryPauseMs_ = 0;
    retryCountdown_.reset();
}

void KissLink::setKeepConnected(bool keepConnected)
{
    resetRetry();
    client_->close();
    if (keepConnected)
        client_->connectToRemote();
    connectionLine_ = stateText();
    if (keepConnected && client_->state() == KissState::Error)
        client_->close();
}

void KissLink::switchSoundmodem(const SoundmodemPlan &plan, std::function<void()> done)
{
    qCDebug(lcKiss) << "switching soundmodem to" << plan.command.value_or(QString());
    client_->close();
    QTimer::singleShot(SwitchPauseMs, this, [this, plan, done] {
        if (ending_)
            return;
        // The old soundmodem is gone before the new one starts, so that its port is free again.
        awaitSoundmodem(connect(soundmodem_, &Soundmodem::ended, this, [this, plan, done] {
            QTimer::singleShot(SwitchPauseMs, this, [this, plan, done] { startSoundmodem(plan, done); });
        }, Qt::SingleShotConnection));
        soundmodem_->end();
    });
}

// The sequence goes on once the program runs or could not be started, however long that takes.
void KissLink::startSoundmodem(const SoundmodemPlan &plan, std::function<void()> done)
{
    if (ending_)
        return;
    const auto started = [this, plan, done] {
        if (plan.host) {
            host_ = *plan.host;
            port_ = plan.port;
        }
        QTimer::singleShot(SwitchPauseMs, this, [this, done] {
            if (ending_)
                return;
            applyRemote();
            client_->connectToRemote();
            done();
        });
    };
    if (!plan.command) {
        started();
        return;
    }
    awaitSoundmodem(connect(soundmodem_, &Soundmodem::startFinished, this, started, Qt::SingleShotConnection));
    soundmodem_->start(*plan.command, plan.workingDir);
}

// One switch waits for the soundmodem at a time: a later switch replaces what an earlier one waited for.
void KissLink::awaitSoundmodem(const QMetaObject::Connection &step)
{
    disconnect(waitingFor_);
    waitingFor_ = step;
}

void KissLink::shutDown(std::function<void()> ended)
{
    client_->close();
    if (ended) {
        ending_ = true;
        awaitSoundmodem(connect(soundmodem_, &Soundmodem::ended, this, ended, Qt::SingleShotConnection));
    }
    soundmodem_->end();
}
