// The program's window on a real X server with a window manager: the frame the manager adds must
// neither move the window between runs nor leave the manager's own caption in place of the empty one.
#include "tempstation.h"
#include "waitfor.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class UnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XSession::Installed())
            GTEST_SKIP() << "no Xvfb, openbox, xwininfo and xprop here";
        if (!x.start())
            GTEST_SKIP() << "no X server could start";
    }

    // Starts the program with a window and returns the id of its window once the manager shows it.
    QByteArray startProgram()
    {
        program.setProcessEnvironment(x.environment());
        program.start(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick"),
                      {QStringLiteral("--station-dir"), dir.path()});
        QList<QByteArray> shown;
        WaitFor([&] { return !(shown = x.viewableWindows("tellwick")).isEmpty(); }, 10000);
        RunEventsFor(300); // the manager settles the frame
        return shown.value(0);
    }

    void closeProgram()
    {
        program.terminate(); // closes the window as its close box does
        WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000);
    }

    // Types `keys` (xdotool's names) into `window`, one at a time as an operator would.
    void press(const QByteArray &window, const QStringList &keys)
    {
        for (const QString &key : keys) {
            x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(window),
                                              QStringLiteral("key"), key});
            RunEventsFor(300);
        }
    }

    QString setting(const char *key) const
    {
        const QRegularExpression line(QStringLiteral("(?:^|\\n)%1 = ([^\\r]*)\\r").arg(QLatin1String(key)));
        return line.match(QString::fromLatin1(dir.read(QStringLiteral("conf.ini")))).captured(1);
    }

    XSession x;
    TempStation dir;
    QProcess program;
};

bool HasXdotool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

TEST_F(UnderWindowManager, StartCloseStartKeepsTheSavedPosition)
{
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n"
                                          "LEFT = 3000\r\nTOP = 4500\r\n");
    for (int run = 1; run <= 2; ++run) {
        ASSERT_FALSE(startProgram().isEmpty()) << "run " << run;
        closeProgram();
        EXPECT_EQ(setting("LEFT").toStdString(), "3000") << "run " << run;
        EXPECT_EQ(setting("TOP").toStdString(), "4500") << "run " << run;
    }
}

TEST_F(UnderWindowManager, WithoutServerTheCaptionIsEmpty)
{
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n");
    const QByteArray window = startProgram();
    ASSERT_FALSE(window.isEmpty());
    const QByteArray name = x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(window),
                                                           QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    EXPECT_FALSE(name.contains("tellwick")) << name.toStdString();
    EXPECT_FALSE(name.contains("Tellwick")) << name.toStdString();
    closeProgram();
}

// Without conf.ini the window program says so ("conf.ini not found") and waits; turning the
// question down ends it with status 1.
TEST_F(UnderWindowManager, WithoutConfIniTheWindowSaysSoAndDecliningEndsTheProgram)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to answer";
    const QByteArray asked = startProgram();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(asked), QStringLiteral("_NET_WM_NAME")})
                    .contains("conf.ini not found"));
    RunEventsFor(500);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program waits for the answer";
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(asked),
                                      QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(dir.exists(QStringLiteral("conf.ini")));
}

// From the keyboard alone: Alt+O and "p" open the passes window, Alt+F and "x" close the main window,
// and the program ends with both, releasing the station directory.
TEST_F(UnderWindowManager, ClosingTheMainWindowWithThePassesWindowOpenEndsTheProgram)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to type";
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n");
    const QByteArray main = startProgram();
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(dir.exists(QStringLiteral("tellwick.lock")));
    press(main, {QStringLiteral("alt+o"), QStringLiteral("p")});
    ASSERT_TRUE(WaitFor([&] { return x.viewableWindows("tellwick").size() == 2; }, 5000)) << "the passes window opens";
    press(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000)) << "the program ends";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(dir.exists(QStringLiteral("tellwick.lock"))) << "the station directory is free again";
}

// A second program on a station directory in use says which process holds it and ends with status 1
// once the operator has read it.
TEST_F(UnderWindowManager, ASecondProgramOnAStationInUseSaysWhoHoldsItAndEnds)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to answer";
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n");
    QProcess first;
    first.start(qEnvironmentVariable("TELLWICK_BIN") + QStringLiteral("/tellwick"),
                {QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
    QByteArray firstOutput;
    ASSERT_TRUE(WaitFor([&] { return (firstOutput += first.readAllStandardOutput()).contains("Winsock RemotePort"); }));

    const QByteArray message = startProgram();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(message), QStringLiteral("_NET_WM_NAME")})
                    .contains("station in use"));
    RunEventsFor(300);
    EXPECT_EQ(program.state(), QProcess::Running) << "the message waits to be read";
    press(message, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("process " + QByteArray::number(first.processId())));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    WaitFor([&] { return first.state() == QProcess::NotRunning; }, 5000);
}

} // namespace
