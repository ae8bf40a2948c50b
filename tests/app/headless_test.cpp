// The program run headless, as a script or a service would run it.
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>

namespace {

QString Program()
{
    return qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick");
}

class Headless : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kiss.listen(QHostAddress::LocalHost));
        dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = " + QByteArray::number(kiss.serverPort())
                                                  + "\r\nMYCALL = N0CALL\r\n");
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    void start()
    {
        program.start(Program(), {QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
        ASSERT_TRUE(program.waitForStarted());
    }

    bool waitForOutput(const QByteArray &text, int timeoutMs = 5000)
    {
        return WaitFor([&] {
            output += program.readAllStandardOutput();
            return output.contains(text);
        }, timeoutMs);
    }

    void sendSignal(const char *name)
    {
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-") + QLatin1String(name), QString::number(program.processId())});
    }

    TempStation dir;
    QTcpServer kiss;
    QProcess program;
    QByteArray output;
};

TEST_F(Headless, PrintsTheStartUpLinesAndConnectionChangesAsTheyHappen)
{
    start();
    ASSERT_TRUE(waitForOutput("Winsock RemotePort: " + QByteArray::number(kiss.serverPort())));
    ASSERT_TRUE(waitForOutput("127.0.0.1:" + QByteArray::number(kiss.serverPort()) + " -> Connected"));
    EXPECT_LT(output.indexOf("Winsock RemotePort"), output.indexOf("-> Connected"));
}

TEST_F(Headless, EndsWithinTwoSecondsOfSigtermWithAnEmptyQueue)
{
    start();
    ASSERT_TRUE(waitForOutput("-> Connected"));
    QElapsedTimer timer;
    timer.start();
    program.terminate();
    ASSERT_TRUE(WaitFor([&] { return program.state() == QProcess::NotRunning; }, 2000));
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(Headless, WritesTheDebugReportOnSigusr1)
{
    start();
    ASSERT_TRUE(waitForOutput("Winsock RemotePort"));
    sendSignal("USR1");
    ASSERT_TRUE(waitForOutput(".txt\n"));
    const QString path = QString::fromUtf8(output.mid(output.lastIndexOf("\n", output.size() - 2) + 1).trimmed());
    EXPECT_TRUE(path.startsWith(dir.file(QStringLiteral("debug_N0CALL_"))));
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("Winsock RemotePort"));
}

TEST_F(Headless, WithoutConfIniSaysSoAndFails)
{
    QFile::remove(dir.file(QStringLiteral("conf.ini")));
    start();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().startsWith("conf.ini not found\n"));
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

} // namespace
