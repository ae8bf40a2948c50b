// The installed programs as a user meets them: the command line, and the first run of a station.
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Installed programs are found in the directory named by TELLWICK_BIN. If the variable is unset,
// the path becomes "/name".
QString Program(const QString &name)
{
    return qEnvironmentVariable("TELLWICK_BIN") + u'/' + name;
}

// No display: what must work on a server has to work without one.
QProcessEnvironment WithoutDisplay()
{
    // Starts from the test's own environment and removes only the display variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// exitCode stays -1 unless the program finished normally, so a timeout or a crash never looks like
// exit 0.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits at most 10 seconds. Output is read only after a normal exit, and otherwise the run keeps
// its defaults.
ProgramRun RunProgram(const QString &path, const QStringList &arguments, const QProcessEnvironment &env = WithoutDisplay())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(path, arguments);
    ProgramRun run;
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesAnUnknownOption)
{
    for (const char *name : {"tellwick", "tellwick-track", "tellwick-replay", "tellwick-sink"}) {
        const QByteArray program(name);
        const ProgramRun help = RunProgram(Program(QString::fromLatin1(name)), {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << name;
        // Help goes to standard output and starts with a usage line that names the program.
        EXPECT_TRUE(help.out.startsWith("Usage: " + program + " [options]")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version")) << name;

        const ProgramRun version = RunProgram(Program(QString::fromLatin1(name)), {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0) << name;
        // The version output is exactly the program name, a space, the version the tests were
        // built with and a newline.
        EXPECT_EQ(version.out, program + " " TELLWICK_VERSION "\n");

        // --headless keeps tellwick from looking for a display before it reads its options.
        const ProgramRun unknown = RunProgram(Program(QString::fromLatin1(name)), {QStringLiteral("--headless"), QStringLiteral("--bogus")});
        // An unknown option exits with 2 and writes nothing to standard output. Its message on
        // standard error starts with the program name, names the option and includes the usage.
        EXPECT_EQ(unknown.exitCode, 2) << name;
        EXPECT_TRUE(unknown.out.isEmpty()) << name;
        EXPECT_TRUE(unknown.err.startsWith(program + ": ")) << unknown.err.toStdString();
        EXPECT_TRUE(unknown.err.contains("bogus") && unknown.err.contains("Usage: " + program)) << unknown.err.toStdString();
    }
}

// A program copied to a directory of its own, without a station beside it, and a home directory.
class FirstRun : public ::testing::Test {
protected:
    // Copying the program into a fresh directory means no conf.ini sits beside it, so the search
    // for a station falls through to the user's directory under HOME.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(Program(QStringLiteral("tellwick")), program()));
        env.insert(QStringLiteral("HOME"), home.path());
        // With XDG_CONFIG_HOME removed, the configuration directory comes from HOME, giving
        // HOME/.config/tellwick.
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        // This local server stands in for the soundmodem's KISS port. Its port goes into conf.ini
        // later.
        ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
    }

    void TearDown() override
    {
        // A station still running after a failed assertion is killed so it does not outlive the
        // test.
        if (station.state() != QProcess::NotRunning) {
            station.kill();
            station.waitForFinished();
        }
    }

    QString program() const { return programDir.file(QStringLiteral("tellwick")); }
    QString userStation() const { return home.file(QStringLiteral(".config/tellwick")); }

    TempStation programDir;
    TempStation home;
    QProcessEnvironment env = WithoutDisplay();
    QTcpServer kiss;
    QProcess station;
};

TEST_F(FirstRun, UsesTheUsersConfigurationDirectoryAndInitWritesAStationThatStarts)
{
    // Before --init, starting exits with 1. It names the directory it used and the conf.ini it
    // looked for, and shows the --init command that would create it.
    const ProgramRun missing = RunProgram(program(), {QStringLiteral("--headless")}, env);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.contains("Station directory: " + userStation().toUtf8())) << missing.out.toStdString();
    EXPECT_TRUE(missing.err.startsWith("conf.ini not found\n")) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(QDir(userStation()).filePath(QStringLiteral("conf.ini")).toUtf8()));
    EXPECT_TRUE(missing.err.contains("tellwick --init " + userStation().toUtf8())) << missing.err.toStdString();

    ASSERT_EQ(RunProgram(program(), {QStringLiteral("--init"), userStation()}, env).exitCode, 0);
    const QByteArray written = home.read(QStringLiteral(".config/tellwick/conf.ini"));
    EXPECT_TRUE(written.contains("MYCALL = N0CALL\r\n"));
    // A second --init refuses with exit 1 and leaves the written file byte for byte as it was.
    const ProgramRun again = RunProgram(program(), {QStringLiteral("--init"), userStation()}, env);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("exists")) << again.err.toStdString();
    EXPECT_EQ(home.read(QStringLiteral(".config/tellwick/conf.ini")), written);

    // The station starts on the new file; its KISS logs go into the logs folder beside conf.ini.
    home.write(QStringLiteral(".config/tellwick/conf.ini"),
               written + "TCP_PORT = " + QByteArray::number(kiss.serverPort()) + "\r\n");
    station.setProcessEnvironment(env);
    station.start(program(), {QStringLiteral("--headless"), QStringLiteral("--no-filter")});
    ASSERT_TRUE(WaitFor([&] { return kiss.hasPendingConnections(); }));
    QTcpSocket *soundmodem = kiss.nextPendingConnection();
    // One complete KISS frame between two C0 delimiters, so the station has something to log.
    soundmodem->write(QByteArray::fromHex("c000414243c0"));
    const QDir logs(home.file(QStringLiteral(".config/tellwick/logs")));
    // A .kss file appearing in the logs folder shows that the frame was logged beside conf.ini.
    EXPECT_TRUE(WaitFor([&] { return !logs.entryList({QStringLiteral("*.kss")}, QDir::Files).isEmpty(); }));
    // After the termination request the station is expected to exit by itself with code 0.
    station.terminate();
    ASSERT_TRUE(WaitFor([&] { return station.state() == QProcess::NotRunning; }));
    EXPECT_EQ(station.exitCode(), 0);
    // Standard output, read once the station has exited, starts with the station directory line.
    EXPECT_TRUE(station.readAllStandardOutput().startsWith("Station directory: " + userStation().toUtf8()));
}

} // namespace
