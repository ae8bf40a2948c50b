// The program's window on a real X server with a window manager: the frame the manager adds must
// neither move the window between runs nor leave the manager's own caption in place of the empty one.
#include "programrun.h"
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
            GTEST_SKIP() << "no X server could start: " << x.problem().toStdString();
    }

    // Starts the program with a window and returns the id of its window once the manager shows it.
    QByteArray startProgram()
    {
        program.setProcessEnvironment(x.environment());
        program.run({QStringLiteral("--station-dir"), dir.path()});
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

    QByteArray title(const QByteArray &window) const
    {
        return x.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(window), QStringLiteral("_NET_WM_NAME")});
    }

    QString setting(const char *key) const
    {
        const QRegularExpression line(QStringLiteral("(?:^|\\n)%1 = ([^\\r]*)\\r").arg(QLatin1String(key)));
        return line.match(QString::fromLatin1(dir.read(QStringLiteral("conf.ini")))).captured(1);
    }

    XSession x;
    TempStation dir;
    ProgramRun program;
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
// question down says that nothing was written and ends it with status 1.
TEST_F(UnderWindowManager, WithoutConfIniTheWindowSaysSoAndDecliningEndsTheProgram)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to answer";
    const QByteArray asked = startProgram();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(title(asked).contains("conf.ini not found"));
    RunEventsFor(500);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program waits for the answer";
    press(asked, {QStringLiteral("Escape")});
    QByteArray told;
    ASSERT_TRUE(WaitFor([&] {
        const QList<QByteArray> shown = x.viewableWindows("tellwick");
        told = shown.value(0);
        return shown.size() == 1 && told != asked;
    }, 5000)) << "a message says what was not written";
    EXPECT_TRUE(title(told).contains("conf.ini not written"));
    EXPECT_EQ(program.state(), QProcess::Running) << "the message waits to be read";
    press(told, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("No conf.ini was written: " + dir.path().toUtf8() + " is left as it was"));
    EXPECT_FALSE(dir.exists(QStringLiteral("conf.ini")));
}

// The new-station question answered from the keyboard: the call sign in capitals, the position as
// signed degrees, the element sets left for later, which the event log then says.
TEST_F(UnderWindowManager, AnsweringTheNewStationQuestionStartsTheStation)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to type";
    const QByteArray asked = startProgram();
    ASSERT_FALSE(asked.isEmpty());
    for (const QString &answer : {QStringLiteral("dl0abc"), QStringLiteral("33.9S"), QStringLiteral("70.6W")}) {
        press(asked, {QStringLiteral("ctrl+a")});
        x.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), answer});
        press(asked, {QStringLiteral("Tab")});
    }
    press(asked, {QStringLiteral("Return")});
    ASSERT_TRUE(program.waitForOutput("without an element-set file")) << program.output().toStdString();
    EXPECT_TRUE(program.output().contains("TLEFILE in conf.ini names one"));
    const QString conf = QString::fromLatin1(dir.read(QStringLiteral("conf.ini")));
    EXPECT_EQ(setting("MYCALL"), QStringLiteral("DL0ABC"));
    EXPECT_EQ(setting("QTH_LAT"), QStringLiteral("-33.9"));
    EXPECT_EQ(setting("QTH_LONG"), QStringLiteral("-70.6"));
    EXPECT_TRUE(conf.contains(QStringLiteral("# TLEFILE = ")));
    closeProgram();
    EXPECT_EQ(program.exitCode(), 0);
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

// The passes window opens where it was closed, at the size it had, run after run.
TEST_F(UnderWindowManager, ThePassesWindowOpensWhereItWasClosed)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to type";
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n");
    const auto openPasses = [&](const QByteArray &main) {
        press(main, {QStringLiteral("alt+o"), QStringLiteral("p")});
        QByteArray passes;
        WaitFor([&] {
            for (const QByteArray &id : x.viewableWindows("tellwick"))
                passes = id == main ? passes : id;
            return !passes.isEmpty();
        }, 5000);
        RunEventsFor(300);
        return passes;
    };
    const auto placeOf = [&](const QByteArray &window) {
        const QByteArray info = x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(window)});
        QStringList place;
        for (const char *field : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"})
            place << QString::fromLatin1(info.mid(info.indexOf(field) + qstrlen(field)).split('\n').first().trimmed());
        return place.join(u' ').toStdString();
    };
    QByteArray main = startProgram();
    QByteArray passes = openPasses(main);
    ASSERT_FALSE(passes.isEmpty());
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::fromLatin1(passes), QStringLiteral("880"), QStringLiteral("520")});
    x.run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::fromLatin1(passes), QStringLiteral("310"), QStringLiteral("270")});
    RunEventsFor(500);
    const std::string closedAt = placeOf(passes);
    press(main, {QStringLiteral("alt+f"), QStringLiteral("x")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000));
    EXPECT_TRUE(dir.exists(QStringLiteral("passes-window.ini")));

    main = startProgram();
    passes = openPasses(main);
    ASSERT_FALSE(passes.isEmpty());
    EXPECT_EQ(placeOf(passes), closedAt);
    EXPECT_TRUE(closedAt.find(" 880 520") != std::string::npos) << closedAt;
    closeProgram();
}

// A second program on a station directory in use says which process holds it and ends with status 1
// once the operator has read it.
TEST_F(UnderWindowManager, ASecondProgramOnAStationInUseSaysWhoHoldsItAndEnds)
{
    if (!HasXdotool())
        GTEST_SKIP() << "no xdotool to answer";
    dir.write(QStringLiteral("conf.ini"), "TCP_SERVER = 127.0.0.1\r\nTCP_PORT = 1\r\nMYCALL = N0CALL\r\n");
    ProgramRun first;
    first.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
    ASSERT_TRUE(first.waitForOutput("Winsock RemotePort"));

    const QByteArray message = startProgram();
    ASSERT_FALSE(message.isEmpty());
    EXPECT_TRUE(title(message).contains("station in use"));
    RunEventsFor(300);
    EXPECT_EQ(program.state(), QProcess::Running) << "the message waits to be read";
    press(message, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("process " + QByteArray::number(first.processId())));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(first.end(5000));
}

} // namespace
