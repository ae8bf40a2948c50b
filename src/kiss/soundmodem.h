#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

// The soundmodem program that this station started. Only that child process is ever ended, never
// a bare process id that may by now belong to another program.
class Soundmodem : public QObject {
    Q_OBJECT

public:
    explicit Soundmodem(QObject *parent = nullptr);
    ~Soundmodem() override;

    // Splits the command line the way a shell would and starts it; a soundmodem started before and
    // still running is ended first. Returns false, with errorText() saying why, when the program
    // cannot be started; no process is left then.
    bool start(const QString &commandLine, const QString &workingDir);
    QString errorText() const;

    qint64 pid() const; // the running child's process id, 0 while none runs
    bool running() const;

    // Asks the child to terminate, waits a short bounded time, then kills it. Does nothing and
    // reports nothing when no child runs.
    void end();

signals:
    void notice(const QString &text); // a line for the event log

private:
    void onFinished(qint64 pid, int exitCode, QProcess::ExitStatus status);
    bool stopChild();

    std::unique_ptr<QProcess> process_;
    QString errorText_;
};
