#include "kiss/kissclient.h"

#include "kiss/kisslogging.h"

#include <QElapsedTimer>

namespace {

// How long one turn of the event loop may spend handing out frames, and how many bytes are taken
// from the socket at a time (bounding what waits deframed in memory).
constexpr qint64 SliceBudgetNs = 5'000'000;
constexpr qint64 ReadChunkBytes = 16 * 1024;

constexpr quint32 Silver = 0xC0C0C0;
constexpr quint32 Yellow = 0xFFFF00;
constexpr quint32 Green = 0x00FF00;
constexpr quint32 Red = 0xFF0000;

KissState KissStateOf(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::HostLookupState:
        return KissState::Resolving;
    case QAbstractSocket::ConnectingState:
        return KissState::Connecting;
    case QAbstractSocket::ConnectedState:
        return KissState::Connected;
    case QAbstractSocket::ClosingState:
        return KissState::PeerClosing;
    default:
        return KissState::Closed;
    }
}

} // namespace

ConnectionStateDisplay ConnectionStateText(int state)
{
    static const ConnectionStateDisplay States[] = {
        {QStringLiteral("Closed"), Silver},
        {QStringLiteral("Open"), Yellow},
        {QStringLiteral("Listening"), Yellow},
        {QStringLiteral("Connection pending"), Yellow},
        {QStringLiteral("Resolving host"), Yellow},
        {QStringLiteral("Host resolved"), Yellow},
        {QStringLiteral("Connecting"), Yellow},
        {QStringLiteral("Connected"), Green},
        {QStringLiteral("Peer is closing the connection"), Yellow},
        {QStringLiteral("Error"), Red},
    };
    if (state < 0 || state >= int(std::size(States)))
        return {};
    return States[state];
}

ConnectionStateDisplay ConnectionStateText(KissState state)
{
    return ConnectionStateText(static_cast<int>(state));
}

KissClient::KissClient(QObject *parent) : QObject(parent)
{
    nextSlice_.setSingleShot(true);
    nextSlice_.setInterval(0);
    connect(&nextSlice_, &QTimer::timeout, this, &KissClient::deliverSlice);
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (!nextSlice_.isActive())
            deliverSlice();
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, &KissClient::onErrorOccurred);
    connect(&socket_, &QTcpSocket::stateChanged, this, &KissClient::stateChanged);
}

KissClient::~KissClient()
{
    // The socket aborts itself when destroyed, after the members its signals would touch are gone.
    socket_.disconnect(this);
}

void KissClient::setRemoteHost(const QString &host)
{
    host_ = host;
}

void KissClient::setRemotePort(int port)
{
    port_ = port;
}

QString KissClient::remoteHost() const
{
    return host_;
}

int KissClient::remotePort() const
{
    return port_;
}

void KissClient::connectToRemote()
{
    close();
    if (host_.isEmpty() || port_ < 1 || port_ > 65535) {
        qCDebug(lcKiss) << "cannot connect to" << host_ << port_;
        errorText_ = host_.isEmpty() ? QStringLiteral("no host given (TCP_SERVER)") : QStringLiteral("no valid port given (TCP_PORT)");
        holdState(KissState::Error);
        return;
    }
    socket_.connectToHost(host_, quint16(port_));
}

void KissClient::close()
{
    dropPending();
    socket_.abort();
    const QString dropped = deframer_.reset();
    if (!dropped.isEmpty())
        emit notice(dropped);
    if (heldState_) {
        heldState_.reset();
        emit stateChanged();
    }
}

KissState KissClient::state() const
{
    // Until the last frame before the peer's close is out, the stream has not ended.
    if (peerClosed_)
        return KissState::Connected;
    return heldState_.value_or(KissStateOf(socket_.state()));
}

void KissClient::deliverSlice()
{
    QElapsedTimer slice;
    slice.start();
    do {
        if (ready_.empty() && !deframeNextChunk())
            break;
        if (ready_.empty())
            continue;
        const QByteArray frame = std::move(ready_.front());
        ready_.pop_front();
        emit frameReceived(frame); // may close() the client, which empties ready_
    } while (slice.nsecsElapsed() < SliceBudgetNs);
    continueOrFinish();
}

// Feeds the next chunk of received bytes to the deframer; false when no bytes are waiting.
bool KissClient::deframeNextChunk()
{
    if (socket_.bytesAvailable() <= 0)
        return false;
    const DeframedBytes out = deframer_.feed(socket_.read(ReadChunkBytes));
    for (const QString &text : out.notices)
        emit notice(text);
    ready_.insert(ready_.end(), out.frames.begin(), out.frames.end());
    return true;
}

void KissClient::continueOrFinish()
{
    if (!ready_.empty() || socket_.bytesAvailable() > 0) {
        nextSlice_.start();
        return;
    }
    if (!peerClosed_)
        return;
    peerClosed_ = false;
    const QString dropped = deframer_.reset();
    if (!dropped.isEmpty())
        emit notice(dropped);
    holdState(KissState::PeerClosing);
}

void KissClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    qCDebug(lcKiss) << "socket error" << error << socket_.errorString();
    if (error != QAbstractSocket::RemoteHostClosedError) {
        errorText_ = socket_.errorString();
        holdState(KissState::Error);
        return;
    }
    // The bytes that came with the close may still be waiting; they are handed out first.
    if (heldState_ == KissState::PeerClosing || peerClosed_)
        return;
    peerClosed_ = true;
    if (!nextSlice_.isActive())
        deliverSlice();
}

// Frames read but not yet handed out are lost with the connection, like a partial frame.
void KissClient::dropPending()
{
    nextSlice_.stop();
    peerClosed_ = false;
    const qint64 frames = qint64(ready_.size());
    const qint64 bytes = socket_.bytesAvailable();
    ready_.clear();
    if (frames > 0 || bytes > 0)
        emit notice(QStringLiteral("KISS input dropped on close: %1 frames and %2 bytes not yet handled")
                        .arg(frames)
                        .arg(bytes));
}

void KissClient::holdState(KissState state)
{
    // An error after the peer closed its side does not hide that the peer closed it.
    if (heldState_ == KissState::PeerClosing)
        return;
    heldState_ = state;
    emit stateChanged();
}
