/*
 * Tests KissClient against a QTcpServer on loopback that stands in for a soundmodem. The fixture
 * points the client at the server's port and records each frame and notice the client emits.
 * connectClient connects and returns the server side of the connection, which each test uses to
 * write bytes or to close. The tests cover frames split or joined across writes, state changes,
 * partial and pending frames at a close, a large flood handed out without holding the event loop,
 * reconnects, and the text and lamp colour for each state number.
 */
#include "hexbytes.h"
#include "kiss/kissclient.h"

#include "waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A soundmodem's KISS port on loopback; the test writes to the one connection it accepts.
class KissClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which is read back below.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.setRemoteHost(QStringLiteral("127.0.0.1"));
        client.setRemotePort(server.serverPort());
        // The handlers are connected before any test runs, so no frame is missed, and they append
        // in the order of emission.
        QObject::connect(&client, &KissClient::frameReceived, [this](const QByteArray &f) { frames << f; });
        QObject::connect(&client, &KissClient::notice, [this](const QString &n) { notices << n; });
    }

    QTcpSocket *connectClient()
    {
        client.connectToRemote();
        // Waits for both sides: the server must hold the connection and the client must report
        // Connected. Otherwise it returns null, which each test asserts against.
        if (!WaitFor([this] { return server.hasPendingConnections() && client.state() == KissState::Connected; }))
            return nullptr;
        return server.nextPendingConnection();
    }

    void send(QTcpSocket *peer, const QByteArray &bytes)
    {
        peer->write(bytes);
        // flush pushes the bytes out at once instead of waiting for the event loop.
        peer->flush();
    }

    QTcpServer server;
    KissClient client;
    QList<QByteArray> frames;
    QStringList notices;
};

TEST_F(KissClientTest, ConnectsAndGivesWholeFramesWhateverTheWrites)
{
    EXPECT_EQ(client.state(), KissState::Closed);
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(client.state(), KissState::Connected);

    // b holds the escape DB DC inside a frame. Frames come out byte for byte as sent, escapes
    // included.
    const QByteArray a = Hex("C0 00 86 A2 40 40 40 40 60 9C 60 86 82 98 98 63 03 F0 41 C0");
    const QByteArray b = Hex("C0 00 42 DB DC C0");
    send(peer, a); // one per write
    ASSERT_TRUE(WaitFor([this] { return frames.size() == 1; }));
    send(peer, a + b + a); // several per write
    ASSERT_TRUE(WaitFor([this] { return frames.size() == 4; }));
    // b is sent in three pieces with the loop run between them, so the client gets separate reads
    // and must join them.
    send(peer, b.left(2)); // split over writes
    // Waits until the first piece has left the peer, so that it does not merge with the next piece
    // into one write.
    ASSERT_TRUE(WaitFor([peer] { return peer->bytesToWrite() == 0; }));
    RunEventsFor(50);
    send(peer, b.mid(2, 2));
    RunEventsFor(50);
    send(peer, b.mid(4));
    ASSERT_TRUE(WaitFor([this] { return frames.size() == 5; }));

    EXPECT_EQ(frames, (QList<QByteArray>{a, a, b, a, b}));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(KissClientTest, PeerCloseHoldsState8AndReportsAPartialFrame)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    // One whole frame and then four bytes of an unfinished one. After the peer closes, only the
    // whole frame is emitted, and the notice names the four bytes left over.
    send(peer, Hex("C0 00 41 C0 C0 00 42 43"));
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([this] { return client.state() == KissState::PeerClosing; }));
    ASSERT_TRUE(WaitFor([this] { return notices.size() == 1; }));
    EXPECT_EQ(frames, QList<QByteArray>{Hex("C0 00 41 C0")});
    EXPECT_TRUE(notices[0].contains(QStringLiteral(" 4 bytes"))) << notices[0].toStdString();
    RunEventsFor(100);
    // PeerClosing is held and does not turn into Closed by itself.
    EXPECT_EQ(client.state(), KissState::PeerClosing); // until closed

    client.close();
    EXPECT_EQ(client.state(), KissState::Closed);
    // The close adds no notice, so the partial frame is reported only once.
    EXPECT_EQ(notices.size(), 1);
}

// A flood in one write, closed at once: every frame comes out in order, the state turns 8 only
// after the last one, and a 10 ms timer keeps firing meanwhile (the loop is never held for long).
TEST_F(KissClientTest, AFloodIsHandedOutInSlicesWithoutStarvingTheLoop)
{
    constexpr int Count = 200000;
    QByteArray flood;
    for (int i = 0; i < Count; ++i)
        flood += "\xC0\x00" + QByteArray::number(i) + "\xC0";
    QObject::connect(&client, &KissClient::frameReceived, [this](const QByteArray &) {
        EXPECT_NE(client.state(), KissState::PeerClosing); // not while frames are still coming
        QElapsedTimer work; // a handler that costs something, like the station's
        work.start();
        // The 5 microsecond busy wait makes 200000 frames cost about a second, enough for several
        // 10 ms ticks if the client gives the loop back between slices.
        while (work.nsecsElapsed() < 5000) {
        }
    });
    // Ticks that came while frames were still being handed out: none would if one pass of the
    // event loop handed out the whole flood.
    int ticksAmidFrames = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Counts only ticks that come after the first frame and before the last.
        if (!frames.isEmpty() && frames.size() < Count)
            ++ticksAmidFrames;
    });

    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    send(peer, flood);
    peer->disconnectFromHost();
    tick.start();
    // The whole flood is allowed 15 seconds. On failure, the number of frames received so far is
    // printed.
    ASSERT_TRUE(WaitFor([this] { return client.state() == KissState::PeerClosing; }, 15000)) << frames.size();
    tick.stop();

    ASSERT_EQ(frames.size(), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(frames[i], "\xC0\x00" + QByteArray::number(i) + "\xC0") << i;
    // At least two ticks amid frames shows that the client returned to the loop during the flood.
    EXPECT_GE(ticksAmidFrames, 2);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(KissClientTest, CloseDropsWhatIsPendingAndSaysSo)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    QByteArray flood;
    for (int i = 0; i < 50000; ++i)
        flood += QByteArray::fromHex("C0004142C0");
    int seen = 0;
    QObject::connect(&client, &KissClient::frameReceived, [this, &seen](const QByteArray &) {
        if (++seen == 10)
            client.close(); // from inside a handler, as a change of satellite does
    });
    send(peer, flood);
    // Closing from inside the handler leaves frames undelivered, and the client reports them in a
    // notice.
    ASSERT_TRUE(WaitFor([this] { return !notices.isEmpty(); }));
    RunEventsFor(50);
    // No frame is emitted after the tenth, even after the loop runs again.
    EXPECT_EQ(frames.size(), 10);
    EXPECT_EQ(client.state(), KissState::Closed);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices[0].contains(QStringLiteral("dropped on close"))) << notices[0].toStdString();
}

TEST_F(KissClientTest, ReconnectsAfterThePeerClosedWithAFreshDeframer)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    // An unfinished frame just before the peer closes.
    send(peer, Hex("C0 00 41"));
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([this] { return client.state() == KissState::PeerClosing; }));

    QTcpSocket *again = connectClient();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(client.state(), KissState::Connected);
    send(again, Hex("42 C0 00 43 C0")); // the old partial frame must not be completed by these bytes
    ASSERT_TRUE(WaitFor([this] { return frames.size() == 1; }));
    // On the fresh deframer, the leading 42 C0 gives no frame, and only the frame started on the
    // new connection comes out.
    EXPECT_EQ(frames[0], Hex("C0 00 43 C0"));
}

TEST_F(KissClientTest, NothingListeningGivesState9UntilClosed)
{
    // The port is taken from the server and then the server is closed, so nothing listens there.
    const int port = server.serverPort();
    server.close();
    client.setRemotePort(port);
    client.connectToRemote();
    ASSERT_TRUE(WaitFor([this] { return client.state() == KissState::Error; }));
    RunEventsFor(100);
    // Error stays after the loop has run, and only close brings the client back to Closed.
    EXPECT_EQ(client.state(), KissState::Error);
    client.close();
    EXPECT_EQ(client.state(), KissState::Closed);
}

TEST_F(KissClientTest, CloseWhileConnectedGivesState0)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    client.close();
    EXPECT_EQ(client.state(), KissState::Closed);
    ASSERT_TRUE(WaitFor([peer] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(KissClientTest, AConnectThatCannotStartLeavesState9)
{
    // Ports outside 1 to 65535 give Error at once, before the event loop runs.
    for (const int port : {0, -1, 65536, 70000}) {
        client.setRemotePort(port);
        client.connectToRemote();
        EXPECT_EQ(client.state(), KissState::Error) << port;
    }
    client.setRemotePort(server.serverPort());
    // An empty host also gives Error at once, and no connection reaches the server.
    client.setRemoteHost(QString());
    client.connectToRemote();
    EXPECT_EQ(client.state(), KissState::Error);
    RunEventsFor(50);
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(KissClientTest, StatesPassThroughConnectingBeforeConnected)
{
    QList<KissState> seen;
    // Records the state at each stateChanged signal.
    QObject::connect(&client, &KissClient::stateChanged, [this, &seen] { seen << client.state(); });
    ASSERT_NE(connectClient(), nullptr);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), KissState::Connected);
    // Connecting must appear on the way, and other states may come between.
    EXPECT_TRUE(seen.contains(KissState::Connecting)) << seen.size();
}

TEST(ConnectionStateText, TextsAndLampColours)
{
    struct Row {
        int state;
        const char *text;
        std::optional<quint32> colour;
    };
    // Grey for Closed, yellow for the states in between, green for Connected and red for Error.
    // Numbers outside 0 to 9 give empty text and no colour.
    const Row rows[] = {
        {0, "Closed", 0xC0C0C0},       {1, "Open", 0xFFFF00},
        {2, "Listening", 0xFFFF00},    {3, "Connection pending", 0xFFFF00},
        {4, "Resolving host", 0xFFFF00}, {5, "Host resolved", 0xFFFF00},
        {6, "Connecting", 0xFFFF00},   {7, "Connected", 0x00FF00},
        {8, "Peer is closing the connection", 0xFFFF00},
        {9, "Error", 0xFF0000},        {10, "", std::nullopt},
        {-1, "", std::nullopt},
    };
    for (const Row &row : rows) {
        const ConnectionStateDisplay display = ConnectionStateText(row.state);
        EXPECT_EQ(display.text.toStdString(), row.text) << row.state;
        EXPECT_EQ(display.colour, row.colour) << row.state;
    }
}

} // namespace
