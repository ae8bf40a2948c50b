#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <memory>

// The soundmodem program that this station started. Only that child process is ever ended, never
// a bare process id that may by now belong to another program. Starting and ending return at once
// and report by signal, so a slow program never holds the event loop; the program's close waits for
// `ended` too.
class Soundmodem : public QObject {
    Q_OBJECT

public:
    // A soundmodem that ignores terminate is killed after the grace period; one that does not even
    // go on kill is given up on after the second.
    static constexpr int TerminateGraceMs = 1000;
    static constexpr int KillTimeoutMs = 1000;

    explicit Soundmodem(QObject *parent = nullptr);
    ~Soundmodem() override;

    // Splits the command line the way a shell would and starts it; `startFinished` tells whether
    // it runs, errorText() why not (no process is left then). A soundmodem still running is ended
    // first, as end() does, and this one starts once it is gone (normally end() has ended it already).
    void start(const QString &commandLine, const QString &workingDir);
    bool starting() const;
    QString errorText() const;

    qint64 pid() const; // the running child's process id, 0 while none runs
    bool running() const;

    // Asks the child to terminate and kills it when it is still there after a grace period;
    // `ended` follows once it is gone (from the event loop also when none was running). Tells
    // nothing when no child runs. A start under way is given up (told as failed); an end under way
    // goes on, and its `ended` is the one that follows.
    void end();

signals:
    void startFinished(bool started);
    void ended();
    void notice(const QString &text); // a line for the event log

private:
    void onStarted();
    void onStartError(QProcess::ProcessError error);
    void onFinished(qint64 pid, int exitCode, QProcess::ExitStatus status);
    void onEnded();
    void killStubbornChild();
    void abandonStart();

    std::unique_ptr<QProcess> process_;
    QProcess *ending_ = nullptr; // the child being ended by end()
    QTimer graceTimer_;          // terminate, then kill after this
    QString commandLine_;
    QString errorText_;
};
