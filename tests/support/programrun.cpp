/*
 * Runs a program built under TELLWICK_BIN, gathers its standard output into output_ whenever
 * output() is called, and waits on that text through the event loop.
 */
#include "programrun.h"

#include "waitfor.h"

ProgramRun::ProgramRun(const QString &program) : program_(program) {}

ProgramRun::~ProgramRun()
{
    // A process still running is killed and waited for, so it is gone before the QProcess is
    // destroyed.
    if (state() == QProcess::NotRunning)
        return;
    kill();
    waitForFinished();
}

QString ProgramRun::PathOf(const QString &program)
{
    return qEnvironmentVariable("TELLWICK_BIN") + u'/' + program;
}

void ProgramRun::run(const QStringList &arguments)
{
    output_.clear();
    start(PathOf(program_), arguments);
}

const QByteArray &ProgramRun::output()
{
    // Appends, since readAllStandardOutput hands each byte out only once; only run() clears what
    // was gathered.
    output_ += readAllStandardOutput();
    return output_;
}

bool ProgramRun::waitForOutput(const QByteArray &text, int timeoutMs)
{
    return WaitFor([&] { return output().contains(text); }, timeoutMs);
}

bool ProgramRun::waitForOutputCount(const QByteArray &text, qsizetype count, int timeoutMs)
{
    return WaitFor([&] { return output().count(text) == count; }, timeoutMs);
}

bool ProgramRun::end(int timeoutMs)
{
    terminate();
    return WaitFor([this] { return state() == QProcess::NotRunning; }, timeoutMs);
}
