#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One of the programs built beside the tests (tellwick, tellwick-sink, ...) started as a script or
// a service starts it, with its standard output gathered as it comes. Killed if it still runs when
// the test ends.
class ProgramRun : public QProcess {
public:
    explicit ProgramRun(const QString &program = QStringLiteral("tellwick"));
    ~ProgramRun() override;

    static QString PathOf(const QString &program);

    // Starts the program; the output of an earlier run is forgotten.
    void run(const QStringList &arguments);
    // The standard output so far.
    const QByteArray &output();
    // Runs the event loop until the output holds `text` (or `count` of them).
    bool waitForOutput(const QByteArray &text, int timeoutMs = 5000);
    bool waitForOutputCount(const QByteArray &text, qsizetype count, int timeoutMs = 5000);
    // SIGTERM; whether the program ended within `timeoutMs`.
    bool end(int timeoutMs);

private:
    QString program_;
    QByteArray output_;
};
