// The program headless with an antenna rotator and a radio: what the daemons receive under a German
// locale, and what SIGTERM does with a daemon that is gone, hung or well.
#include "hamlib/daemonclient.h"

#include "fakedaemon.h"
#include "hamlibdaemon.h"
#include "programrun.h"
#include "tempstation.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <clocale>
#include <csignal>
#include <memory>

#include <signal.h>

namespace {

QByteArray Address(quint16 port)
{
    return "127.0.0.1:" + QByteArray::number(port);
}

// A station whose satellite stands still above it (the demo's geostationary element set over its
// longitude, with the epoch now), so that the antenna points at it and the radio tunes at once.
class HamlibProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        QProcess::execute(QStringLiteral("python3"), {QStringLiteral(TELLWICK_DEMO_DIR "/make-elements.py"),
                                                      QStringLiteral("--lon"), QStringLiteral("13.40"), QStringLiteral("--out"),
                                                      dir.file(QStringLiteral("geo.tle"))});
        ASSERT_TRUE(dir.exists(QStringLiteral("geo.tle")));
        dir.write(QStringLiteral("radio.ini"), "TW1SAT;437800000;FM;15000;145990000;FM\r\n");
    }

    void start(const QByteArray &conf, const QStringList &environment = {})
    {
        dir.write(QStringLiteral("conf.ini"), "MYCALL = N0CALL\r\nQTH_LAT = 52.52\r\nQTH_LONG = 13.40\r\nTLEFILE = geo.tle\r\n" + conf);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        program.setProcessEnvironment(env);
        program.run({QStringLiteral("--headless"), QStringLiteral("--station-dir"), dir.path()});
        ASSERT_TRUE(program.waitForStarted());
    }

    bool waitForOutput(const QByteArray &text) { return program.waitForOutput(text, 8000); }

    // A closing program waits for a hung daemon no longer than the quit deadline (1 s), never for
    // an answer's deadline (3 s); between the two is slack for a loaded machine to end a process.
    static constexpr int EndsWithinMs = DaemonClient::DeadlineMs;
    static_assert(DaemonClient::QuitDeadlineMs < EndsWithinMs);

    // SIGTERM, and how long until the program has ended (-1: not within twice the bound).
    qint64 terminate()
    {
        QElapsedTimer timer;
        timer.start();
        program.terminate();
        if (!WaitFor([&] { return program.state() == QProcess::NotRunning; }, 2 * EndsWithinMs))
            return -1;
        return timer.elapsed();
    }

    TempStation dir;
    ProgramRun program;
};

// Every number goes to the daemons with a decimal point, the German comma nowhere.
TEST_F(HamlibProgram, NumbersWithAPointUnderAGermanLocale)
{
    // Without the locale installed the program would run in the C locale and prove nothing.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    if (!german)
        GTEST_SKIP() << "de_DE.UTF-8 is not installed here: the program would run in the C locale";
    FakeDaemon rotator, radio, uplink;
    start("ROTATOR = " + Address(rotator.port()) + "\r\nRIG = " + Address(radio.port()) + "\r\nRIG_TX = "
              + Address(uplink.port()) + "\r\nROTATOR_THRESHOLD = 0.5\r\n",
          {QStringLiteral("LC_ALL=de_DE.UTF-8")});
    const auto has = [](const FakeDaemon &d, const QByteArray &start) {
        return std::any_of(d.received.begin(), d.received.end(), [&](const QByteArray &l) { return l.startsWith(start); });
    };
    ASSERT_TRUE(WaitFor([&] {
        return has(rotator, "+P ") && has(radio, "+M FM 15000") && has(radio, "+F 437") && has(uplink, "+F 1459");
    }, 8000)) << rotator.received.join('|').constData() << radio.received.join('|').constData();
    const QRegularExpression position(QStringLiteral("^\\+P \\d+\\.\\d\\d \\d+\\.\\d\\d$"));
    for (const FakeDaemon *d : {&rotator, &radio, &uplink}) {
        for (const QByteArray &line : d->received) {
            EXPECT_FALSE(line.contains(',')) << line.constData();
            if (line.startsWith("+P")) {
                EXPECT_TRUE(position.match(QString::fromLatin1(line)).hasMatch()) << line.constData();
            }
        }
    }
    ASSERT_TRUE(waitForOutput("Rotator " + Address(rotator.port()) + ": connected"));
}

// SIGUSR1 prints the antenna's and the radio's lines with the endpoints' status.
TEST_F(HamlibProgram, Sigusr1PrintsTheAntennaAndRadioLines)
{
#ifdef SIGUSR1
    FakeDaemon rotator, radio;
    start("ROTATOR = " + Address(rotator.port()) + "\r\nRIG = " + Address(radio.port()) + "\r\n");
    ASSERT_TRUE(waitForOutput("Radio " + Address(radio.port()) + ": connected"));
    ASSERT_TRUE(waitForOutput("Rotator " + Address(rotator.port()) + ": connected"));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGUSR1), 0);
    ASSERT_TRUE(waitForOutput("antenna and radio:\n  Rotator " + Address(rotator.port()) + ": az ")) << program.output().constData();
    EXPECT_TRUE(waitForOutput("\n  Radio " + Address(radio.port()) + ": dial ")) << program.output().constData();
#else
    GTEST_SKIP() << "no SIGUSR1 here";
#endif
}

// SIGUSR2 parks the antenna of a running headless station, the next one lets it follow again.
TEST_F(HamlibProgram, Sigusr2ParksAndGivesTheAntennaBack)
{
#ifdef SIGUSR2
    FakeDaemon rotator;
    start("ROTATOR = " + Address(rotator.port()) + "\r\nROTATOR_PARK = 123 45\r\n");
    ASSERT_TRUE(waitForOutput("Rotator " + Address(rotator.port()) + ": connected"));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGUSR2), 0);
    ASSERT_TRUE(waitForOutput("Rotator: parked by hand at az 123.0 el 45.0")) << program.output().constData();
    EXPECT_TRUE(WaitFor([&] { return rotator.received.contains("+P 123.00 45.00"); }));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGUSR2), 0);
    EXPECT_TRUE(waitForOutput("Rotator: following again")) << program.output().constData();
#else
    GTEST_SKIP() << "no SIGUSR2 here";
#endif
}

// SIGTERM: with the rotator's daemon gone or hung the program ends at once; with a live one the
// park position and "q" reach it first.
TEST_F(HamlibProgram, SigtermEndsAtOnceAndParksALiveRotator)
{
    struct Row {
        const char *name;
        FakeDaemon::Fault fault;
    };
    for (const Row row : {Row{"gone", FakeDaemon::Fault::None}, Row{"hung", FakeDaemon::Fault::Silent},
                          Row{"live", FakeDaemon::Fault::None}}) {
        FakeDaemon daemon(row.fault);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = std::string(row.name) == "gone" ? closed.serverPort() : daemon.port();
        closed.close();
        start("ROTATOR = " + Address(port) + "\r\nROTATOR_PARK = 123 45\r\n");
        ASSERT_TRUE(waitForOutput("Winsock RemotePort")) << row.name;
        const bool live = std::string(row.name) == "live";
        if (live) {
            ASSERT_TRUE(WaitFor([&] {
                return std::any_of(daemon.received.begin(), daemon.received.end(), [](const QByteArray &l) { return l.startsWith("+P "); });
            })) << daemon.received.join('|').constData();
        } else {
            RunEventsFor(500);
        }
        const qint64 ms = terminate();
        EXPECT_GE(ms, 0) << row.name;
        EXPECT_LT(ms, EndsWithinMs) << row.name;
        if (live) {
            ASSERT_TRUE(WaitFor([&] {
                return daemon.received.mid(daemon.received.size() - 2) == QList<QByteArray>{"+P 123.00 45.00", "q"};
            }, 1000)) << daemon.received.join('|').constData();
        }
    }
}

// The same against the real rotctld: after the program has ended, the rotator turns to the park position.
TEST_F(HamlibProgram, RotctldParksAfterSigterm)
{
    if (!HamlibDaemon::Installed())
        GTEST_SKIP() << "rotctld not installed (libhamlib-utils)";
    HamlibDaemon rotctld(HamlibDaemon::Kind::Rotator);
    rotctld.start(true);
    ASSERT_TRUE(WaitFor([&] { return rotctld.isListening(); }));
    start("ROTATOR = " + Address(rotctld.port()) + "\r\nROTATOR_PARK = 3 4\r\n");
    ASSERT_TRUE(waitForOutput("Rotator " + Address(rotctld.port()) + ": connected"));
    const qint64 ms = terminate();
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, EndsWithinMs);
    ASSERT_TRUE(WaitFor([&] { return rotctld.output().contains("rot_set_position called az=3.00 el=4.00"); }, 2000))
        << rotctld.output().right(2000).toStdString();
}

} // namespace
