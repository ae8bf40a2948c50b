/*
 * Builds on one DaemonClient a list of wanted settings, a periodic reading and an optional
 * greeting, and feeds the client one command at a time. pump chooses the next command whenever the
 * client is Ready. It is called after each event: a new value, a poll tick, a new connection, or
 * an answer. onAnswered sorts each reply into greeting, reading or setting, and updates the
 * setting's applied, refused or heldBack before calling pump again, so commands run back to back.
 * failing_ keeps errors per command name so each cause is logged once, and logCondition keeps the
 * log to one line per connection condition.
 */
#include "hamlib/daemonlink.h"

#include <algorithm>

DaemonLink::DaemonLink(const QString &what, QObject *parent) : QObject(parent), what_(what)
{
    // The link polls every second until setPollInterval changes it.
    pollTimer_.setInterval(1000);
    connect(&pollTimer_, &QTimer::timeout, this, [this] {
        // Each tick makes a reading due and releases the settings held back after an error, so a
        // failed set is tried again once per poll interval.
        readingDue_ = true;
        for (Setting &s : settings_)
            s.heldBack = false;
        pump();
    });
    connect(&client_, &DaemonClient::connected, this, &DaemonLink::onConnected);
    connect(&client_, &DaemonClient::answered, this, &DaemonLink::onAnswered);
    connect(&client_, &DaemonClient::dropped, this, &DaemonLink::onDropped);
    connect(&client_, &DaemonClient::stateChanged, this, &DaemonLink::changed);
    connect(&client_, &DaemonClient::finished, this, &DaemonLink::closed);
}

// The client's last signals would reach a link already half gone.
DaemonLink::~DaemonLink()
{
    client_.disconnect(this);
}

void DaemonLink::setRemote(const QString &host, quint16 port)
{
    client_.setRemote(host, port);
}

void DaemonLink::setPollInterval(int ms)
{
    pollTimer_.setInterval(ms);
}

void DaemonLink::start()
{
    pollTimer_.start();
    client_.start();
}

void DaemonLink::stop()
{
    pollTimer_.stop();
    client_.stop();
    // A stopped link reports no answering daemon until a command is answered after the next start.
    answering_ = false;
}

void DaemonLink::quit(const QByteArray &lastCommands)
{
    pollTimer_.stop();
    answering_ = false;
    client_.quit(lastCommands);
}

void DaemonLink::addSetting(const QByteArray &name, const QByteArray &replyName, bool readFirst)
{
    Setting s;
    s.name = name;
    s.replyName = replyName;
    s.readFirst = readFirst;
    settings_.push_back(s);
}

void DaemonLink::setReading(const QByteArray &name, const QByteArray &replyName)
{
    // Readings carry no arguments; an empty name (never set) turns every reading off in pump.
    reading_ = DaemonCommand{name, {}, replyName};
}

void DaemonLink::setGreeting(const QByteArray &name, const QByteArray &replyName)
{
    greeting_ = DaemonCommand{name, {}, replyName};
}

DaemonLink::Setting *DaemonLink::settingNamed(const QByteArray &name)
{
    for (Setting &s : settings_) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

bool DaemonLink::isPending(const QByteArray &name) const
{
    for (const Setting &s : settings_) {
        if (s.name == name)
            return s.wanted && s.wanted != s.applied && s.wanted != s.refused;
    }
    return false;
}

void DaemonLink::want(const QByteArray &name, const QByteArray &arguments, bool again)
{
    Setting *s = settingNamed(name);
    // Unknown names are ignored, and an unchanged value is skipped unless `again` is set, so
    // repeated calls with the same value cost no command.
    if (!s || (s->wanted == arguments && !again))
        return;
    s->wanted = arguments;
    // With readFirst set, the value waits in pump until the next answered reading clears
    // readPending.
    s->readPending = s->readFirst;
    if (again)
        s->applied.reset();
    // A new value gets its chance at once instead of waiting for the next poll tick.
    s->heldBack = false;
    pump();
}

void DaemonLink::forget(const QByteArray &name)
{
    if (Setting *s = settingNamed(name)) {
        s->wanted.reset();
        // refused is kept, so wanting that same refused value again still sends nothing.
        s->applied.reset();
    }
}

// The next command when none is in flight: a wanted value the daemon has not taken yet, in the
// order of the settings, otherwise the reading when it is due.
void DaemonLink::pump()
{
    // In Waiting, Connecting, Pausing or Off no command goes out; the answer or connection that
    // ends these states calls pump again.
    if (client_.state() != DaemonState::Ready)
        return;
    // Nothing else goes out until the greeting is answered, whatever its code; an empty greeting
    // name means no greeting is used.
    if (!greeted_ && !greeting_.name.isEmpty()) {
        client_.send(greeting_);
        emit sent(greeting_);
        return;
    }
    for (const Setting &s : settings_) {
        if (s.wanted && s.wanted != s.applied && !s.heldBack && s.wanted != s.refused) {
            // A readFirst value sends the reading in its place; that reading's answer clears
            // readPending, and the value follows on the next pump.
            if (s.readPending && !reading_.name.isEmpty()) {
                client_.send(reading_);
                emit sent(reading_);
                return;
            }
            const DaemonCommand command{s.name, *s.wanted, s.replyName};
            client_.send(command);
            emit sent(command);
            return;
        }
    }
    // The reading comes only when no setting is waiting, so set commands go ahead of the poll.
    if (readingDue_ && !reading_.name.isEmpty()) {
        readingDue_ = false;
        client_.send(reading_);
        emit sent(reading_);
    }
}

void DaemonLink::onConnected()
{
    for (Setting &s : settings_) {
        // The daemon may have started over, so every wanted value goes out again on the new
        // connection.
        s.applied.reset();
        s.heldBack = false;
    }
    // A reading follows soon after connecting, once the greeting and the settings have gone out.
    readingDue_ = true;
    greeted_ = false;
    emit renewed();
    pump();
}

void DaemonLink::onAnswered(const DaemonCommand &command, const DaemonReply &reply)
{
    // The first answer on a connection, not the TCP connect, is what marks it as connected in the
    // log.
    if (!answering_) {
        answering_ = true;
        dropReason_.clear();
        logCondition(QStringLiteral("connected"));
    }
    if (reply.code == 0)
        takeSuccess(command);
    else
        takeError(command, reply.code);
    Setting *setting = settingNamed(command.name);
    // The greeting is matched by name only until it has been answered once on this connection.
    if (command.name == greeting_.name && !greeted_) {
        greeted_ = true;
        takeGreeting(reply);
    } else if (!setting) {  // a reading, done or not: the values waiting for it may go
        // Values are taken only on success; a failed reading still releases the values that were
        // waiting for one.
        if (reply.code == 0)
            takeReading(reply);
        for (Setting &s : settings_)
            s.readPending = false;
    } else if (RefusesTheValue(reply.code)) {
        // Codes -1, -17 and -21 stop this value from being sent again, but a different wanted
        // value will still go out.
        setting->refused = command.arguments;
    } else if (reply.code != 0) {
        // Other errors hold the value back until the next poll tick clears heldBack.
        setting->heldBack = true;
    } else {
        setting->applied = command.arguments;
        readingDue_ = true;  // what the daemon made of it
    }
    emit exchanged(command, reply);
    emit changed();
    // The client is already Ready here, because DaemonClient sets Ready before it emits answered.
    pump();
}

namespace {

QString CodeText(int code)
{
    const QString meaning = ReportCodeText(code);
    // Example: -1 gives "RPRT -1 (invalid argument)", and a code with no text, such as 3, gives
    // just "RPRT 3".
    return QStringLiteral("RPRT ") + QString::number(code) + (meaning.isEmpty() ? QString() : " (" + meaning + ')');
}

QString Times(int times)
{
    return times == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(times);
}

} // namespace

// A command failing the same way again, with a new value or not, is the same cause: counted, not
// logged again, so that a device that refuses everything leaves a line per command, not per cycle.
void DaemonLink::takeError(const DaemonCommand &command, int code)
{
    ++errorCount_;
    // Example: "+F 145800000: RPRT -9 (rejected)".
    lastError_ = QString::fromLatin1(command.line().trimmed()) + QStringLiteral(": ") + CodeText(code);
    auto it = std::find_if(failing_.begin(), failing_.end(), [&](const Failing &f) { return f.name == command.name; });
    // Same name and same code: only the count grows, and no line is logged.
    if (it != failing_.end() && it->code == code) {
        ++it->times;
        return;
    }
    QString line = what_ + u' ' + client_.remote() + QStringLiteral(": ") + lastError_;
    // Same name with a new code: the line reports the old cause with its count, such as " (RPRT -9
    // (rejected) before: 3 times)", and the entry starts over at one.
    if (it != failing_.end()) {
        line += QStringLiteral(" (%1 before: %2)").arg(it->text, Times(it->times));
        *it = Failing{command.name, code, CodeText(code), 1};
    } else {
        failing_.push_back(Failing{command.name, code, CodeText(code), 1});
    }
    emit notice(line);
}

void DaemonLink::takeSuccess(const DaemonCommand &command)
{
    auto it = std::find_if(failing_.begin(), failing_.end(), [&](const Failing &f) { return f.name == command.name; });
    if (it == failing_.end())
        return;
    // Example: "Rotator host:port: +P works again after RPRT -5 (timeout) once".
    emit notice(what_ + u' ' + client_.remote() + QStringLiteral(": +%1 works again after %2 %3")
                                                       .arg(QString::fromLatin1(command.name), it->text, Times(it->times)));
    failing_.erase(it);
}

void DaemonLink::onDropped(const QString &why)
{
    answering_ = false;
    dropReason_ = why;
    // Repeated drops for the same reason log a single line, because logCondition skips unchanged
    // text.
    logCondition(why + QStringLiteral("; connecting again"));
    emit changed();
}

void DaemonLink::logCondition(const QString &condition)
{
    if (condition == loggedCondition_)
        return;
    loggedCondition_ = condition;
    emit notice(what_ + u' ' + client_.remote() + QStringLiteral(": ") + condition);
}

QString DaemonLink::conditionText() const
{
    switch (client_.state()) {
    case DaemonState::Off:
        return QStringLiteral("off");
    case DaemonState::Connecting:
        return dropReason_.isEmpty() ? QStringLiteral("connecting") : dropReason_ + QStringLiteral(", connecting");
    case DaemonState::Pausing:
        // Example: a pause of 4000 ms with the reason "closed by the daemon" shows "closed by the
        // daemon, again in 4 s".
        return dropReason_ + QStringLiteral(", again in %1 s").arg(client_.pauseMs() / 1000);
    case DaemonState::Ready:
    case DaemonState::Waiting:
        // Connected, but nothing has been answered since the link started or last dropped.
        return answering_ ? QStringLiteral("connected") : QStringLiteral("connected, waiting for an answer");
    }
    return {};
}
