// The upload backlog with the real program (build/bin/tellwick, headless) and a local HTTP server.
//   bench_backlog outage [SECONDS [PER_SECOND [ANSWER_MS]]]
//       frames at PER_SECOND (200) for SECONDS (60) while the server is down, then the server
//       back, answering after ANSWER_MS (100): every frame taken once, the drain rate, peak memory
//   bench_backlog kill [REQUESTS]
//       REQUESTS (50,000) queued while the server is down, kill -9, a start with the server up:
//       start to the first frame received, every request taken once
//   bench_backlog start [LINES]
//       a journal of LINES (1,000,000) requests left by an earlier run: start to the first frame
//       received, how long counting it takes, peak memory
//   bench_backlog
//       all three with their defaults
#include "stationrun.h"

#include "upload/requestbody.h"
#include "upload/uploadjournal.h"
#include "waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// The upper bound passed to WaitFor for a full drain: an hour, well past the 30 s to 10 min used
// for starting and queuing.
constexpr int LongWaitMs = 60 * 60 * 1000;

// One stream on stdout that every function uses. It is made on first use, so all reports go out
// through the same buffer in order.
QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

// Bytes shown as megabytes of 1024 × 1024 with one decimal, so 1,572,864 bytes print as "1.5 MB".
QString Mb(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// How many of frames [0, count) the server took, and how many posts came twice or more.
struct Taken {
    qint64 frames = 0;
    qint64 extraPosts = 0;
};

// Each key of accepted() inside [0, count) adds one to frames. Each key adds its post count minus
// one to extraPosts, whether or not it is in range. A body with no readable number is keyed -1, so
// it never counts as a frame but can still count as a repeat.
Taken TakenOf(const StationRun &run, qint64 count)
{
    Taken taken;
    const QHash<qint64, int> accepted = run.accepted();
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
        // The comparison adds 1 only for a number in range.
        taken.frames += it.key() >= 0 && it.key() < count;
        // A frame posted once adds 0; posted three times it adds 2.
        taken.extraPosts += it.value() - 1;
    }
    return taken;
}

// Returns false so a scenario can end as failed with a single `return Fail(...)`.
bool Fail(const QString &why)
{
    Out() << "FAILED: " << why << Qt::endl;
    return false;
}

bool Outage(const QString &program, int seconds, int perSecond, int answerMs)
{
    // With the defaults, 60 s × 200 a second gives 12,000 frames.
    const qint64 frames = qint64(seconds) * perSecond;
    Out() << "outage: " << perSecond << " frames/s for " << seconds << " s with the server down, then the server back answering after "
          << answerMs << " ms" << Qt::endl;
    StationRun run(program);
    if (!run.ready() || !run.start())
        return Fail(QStringLiteral("the program did not start"));
    // Every frame must show as queued before the server comes back; otherwise the drain would mix
    // queuing and posting.
    if (!run.sendFrames(0, frames, perSecond) || !run.waitQueued(frames, 120000))
        return Fail(QStringLiteral("not every frame was queued"));
    RunEventsFor(1000);
    Out() << "  frames queued:          " << frames << ", journal " << Mb(run.journalBytes()) << Qt::endl;

    // Each post is now answered 201 only after answerMs, so the drain rate reflects a slow server.
    HttpTestReply slow = HttpTestReply::Status(201);
    slow.delayMs = answerMs;
    run.server().setReply(slow);
    if (!run.server().restart())
        return Fail(QStringLiteral("the server could not listen again"));
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    qint64 firstMs = -1;
    // The predicate runs repeatedly during the wait. Each run samples memory, so the peak covers
    // the drain, and the first run that sees a request stamps its arrival.
    const bool all = WaitFor([&] {
        run.peakRssKb();
        if (firstMs < 0 && !run.server().requests().isEmpty())
            firstMs = sinceReturn.elapsed();
        // This counts requests, not distinct frames, so repeats could end the wait early; TakenOf
        // checks for them afterwards.
        return run.server().requests().size() >= frames;
    }, LongWaitMs);
    // Drain time starts at the first post rather than at the restart, so the program's back-off
    // before retrying stays out of the rate.
    const qint64 drainMs = sinceReturn.elapsed() - firstMs;
    RunEventsFor(2000); // a post sent twice would arrive now
    const Taken taken = TakenOf(run, frames);
    run.terminate();
    // The rate divides by at least 1 ms, so a drain that took 0 ms does not divide by zero.
    Out() << "  first post after:       " << firstMs / 1000.0 << " s (the back-off of the outage)\n"
          << "  frames taken:           " << taken.frames << " of " << frames << ", posts taken twice: " << taken.extraPosts << "\n"
          << "  drain:                  " << drainMs / 1000.0 << " s, " << QString::number(frames * 1000.0 / std::max<qint64>(drainMs, 1), 'f', 1)
          << " frames/s\n"
          << "  peak RSS:               " << run.peakRssKb() / 1024 << " MB\n"
          << "  queue lines in the log: " << run.queueLines().size() << Qt::endl;
    for (const QByteArray &line : run.queueLines())
        Out() << "    " << line << '\n';
    // Passes only if the wait ended in time, every number in [0, frames) was taken, and nothing
    // was taken twice.
    return all && taken.frames == frames && taken.extraPosts == 0;
}

// Queues `requests` frames with the server down, then kills the program outright. It restarts with
// the server up and sends one fresh frame, number `requests`, to time how soon new frames show
// while the restored backlog drains.
bool KillAndRestart(const QString &program, qint64 requests)
{
    Out() << "kill: " << requests << " requests queued while the server is down, kill -9, start with the server up" << Qt::endl;
    StationRun run(program);
    if (!run.ready() || !run.start())
        return Fail(QStringLiteral("the program did not start"));
    // Sends 2000 a second and allows up to 10 minutes to queue them.
    if (!run.sendFrames(0, requests, 2000) || !run.waitQueued(requests, 600000))
        return Fail(QStringLiteral("not every frame was queued"));
    RunEventsFor(1000);
    const qint64 rss = run.peakRssKb();
    Out() << "  journal at the kill:    " << Mb(run.journalBytes()) << ", peak RSS " << rss / 1024 << " MB" << Qt::endl;
    // QProcess::kill sends SIGKILL on Unix, so the restart must work from the journal files
    // exactly as they were left.
    run.kill();

    run.server().setReply(HttpTestReply::Status(201));
    // The fresh frame is numbered one past the last queued one, so its display time is its own and
    // not a restored entry's.
    if (!run.server().restart() || !run.start() || !run.sendFrames(requests, 1, 1))
        return Fail(QStringLiteral("the program did not start again"));
    // shownAfterMs stays -1 until the program logs this frame's request body.
    if (!WaitFor([&] { return run.shownAfterMs(requests) >= 0; }, 30000))
        return Fail(QStringLiteral("the first frame after the start was not received"));
    const qint64 firstFrameMs = run.shownAfterMs(requests);
    QElapsedTimer drain;
    drain.start();
    const bool all = WaitFor([&] {
        run.peakRssKb();
        // requests + 1 covers the backlog and the fresh frame.
        return run.server().requests().size() >= requests + 1;
    }, LongWaitMs);
    const qint64 drainMs = drain.elapsed();
    RunEventsFor(2000);
    const Taken taken = TakenOf(run, requests + 1);
    run.terminate();
    Out() << "  start to first frame:   " << firstFrameMs << " ms\n"
          << "  requests taken:         " << taken.frames << " of " << requests + 1 << ", posts taken twice: " << taken.extraPosts << "\n"
          << "  drain:                  " << drainMs / 1000.0 << " s, "
          << QString::number((requests + 1) * 1000.0 / std::max<qint64>(drainMs, 1), 'f', 0) << " requests/s (server answering at once)\n"
          << "  peak RSS after start:   " << run.peakRssKb() / 1024 << " MB" << Qt::endl;
    // Also fails when the fresh frame took 2 s or more after the start to show.
    return all && taken.frames == requests + 1 && taken.extraPosts == 0 && firstFrameMs < 2000;
}

// A journal as a run that queued `lines` requests and was killed would leave it.
bool WriteJournal(const QString &stationDir, qint64 lines)
{
    UploadJournal journal(stationDir);
    if (!journal.open(1024 * 1024))
        return false;
    for (qint64 n = 0; n < lines; ++n) {
        UploadQueue::Entry entry;
        entry.id = journal.nextId();
        entry.queuedAt = QDateTime::currentDateTimeUtc();
        // "SEQ" and n padded to nine digits, as in the frames StationRun sends, so FrameNumberOf
        // reads n back; n = 42 gives SEQ000000042.
        const QByteArray frame = QByteArray::fromHex("86A240404040609C60868298986303F0") + "SEQ" + QByteArray::number(n).rightJustified(9, '0');
        // The body carries the frame as uppercase hex and the queue time in ISO form with
        // milliseconds.
        entry.body = BuildRequestBody({{}, QStringLiteral("N0CALL"), QStringLiteral("13.40"), QStringLiteral("52.52"),
                                       QString::fromLatin1(frame.toHex().toUpper())},
                                      entry.queuedAt.toString(Qt::ISODateWithMs));
        // A failed append stops the writing, and the scenario reports the journal as unwritten.
        if (!journal.append(entry))
            return false;
    }
    return true;
}

// The journal is written before the program starts, and the server is never brought up, so the
// program restores the journal while new frames keep arriving.
bool StartOnALargeJournal(const QString &program, qint64 lines)
{
    Out() << "start: a journal of " << lines << " requests, the server down" << Qt::endl;
    StationRun run(program);
    // Written into the station directory the program will be pointed at.
    if (!run.ready() || !WriteJournal(run.stationDir(), lines))
        return Fail(QStringLiteral("the journal could not be written"));
    Out() << "  journal:                " << Mb(run.journalBytes()) << Qt::endl;
    // Frame `lines` is one past the journal's numbers, so it is the only fresh frame.
    if (!run.start() || !run.sendFrames(lines, 1, 1))
        return Fail(QStringLiteral("the program did not start"));
    if (!WaitFor([&] { return run.shownAfterMs(lines) >= 0; }, 30000))
        return Fail(QStringLiteral("the first frame after the start was not received"));
    QElapsedTimer counting;
    counting.start();
    // The log text waited for: with the default count it is "1000000 queued upload(s) restored".
    const QByteArray restored = QByteArray::number(lines) + " queued upload(s) restored";
    const bool counted = WaitFor([&] {
        run.peakRssKb();
        // queueLines only holds lines that IsQueueLine kept, and this text qualifies through
        // "restored".
        return std::any_of(run.queueLines().cbegin(), run.queueLines().cend(), [&](const QByteArray &l) { return l.contains(restored); });
    }, 600000);
    // The counting time runs from the fresh frame's arrival here, not from the start.
    Out() << "  start to first frame:   " << run.shownAfterMs(lines) << " ms\n"
          << "  counted:                " << (counted ? "yes" : "NO") << ", " << counting.elapsed() << " ms after the first frame\n"
          << "  peak RSS:               " << run.peakRssKb() / 1024 << " MB" << Qt::endl;
    run.kill();
    // Passes only if the restored count appeared within 10 minutes and the fresh frame showed
    // within 2 s of the start.
    return counted && run.shownAfterMs(lines) < 2000;
}

} // namespace

// With no mode, all three scenarios run in turn. The exit code is 0 when all pass, 1 when any
// fails, and 2 for an unknown mode.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tellwick");
    const QStringList args = app.arguments().mid(1);
    // A missing argument gives the fallback; text that is not a number gives 0 through toLongLong.
    const auto number = [&args](int i, qint64 fallback) { return args.size() > i ? args[i].toLongLong() : fallback; };
    const QString mode = args.value(0);
    bool ok = true;
    if (mode.isEmpty() || mode == QLatin1String("outage"))
        ok = Outage(program, int(number(1, 60)), int(number(2, 200)), int(number(3, 100))) && ok;
    if (mode.isEmpty() || mode == QLatin1String("kill"))
        ok = KillAndRestart(program, number(1, 50000)) && ok;
    if (mode.isEmpty() || mode == QLatin1String("start"))
        ok = StartOnALargeJournal(program, number(1, 1000000)) && ok;
    // An unknown mode matches none of the branches above, so nothing has run by the time the usage
    // is printed.
    if (!mode.isEmpty() && mode != QLatin1String("outage") && mode != QLatin1String("kill") && mode != QLatin1String("start")) {
        QTextStream(stderr) << "usage: bench_backlog [outage [SECONDS [PER_SECOND [ANSWER_MS]]] | kill [REQUESTS] | start [LINES]]" << Qt::endl;
        return 2;
    }
    return ok ? 0 : 1;
}
