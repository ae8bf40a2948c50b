#include "kiss/kissclient.h"

#include "kiss/kisslogging.h"

namespace {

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
    connect(&socket_, &QTcpSocket::readyRead, this, &KissClient::readFrames);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &KissClient::onErrorOccurred);
    connect(&socket_, &QTcpSocket::disconnected, this, &KissClient::onDisconnected);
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
        holdState(KissState::Error);
        return;
    }
    socket_.connectToHost(host_, quint16(port_));
}

void KissClient::close()
{
    socket_.abort();
    dropPartialFrame();
    if (heldState_) {
        heldState_.reset();
        emit stateChanged();
    }
}

KissState KissClient::state() const
{
    return heldState_.value_or(KissStateOf(socket_.state()));
}

void KissClient::readFrames()
{
    const DeframedBytes out = deframer_.feed(socket_.readAll());
    for (const QString &text : out.notices)
        emit notice(text);
    for (const QByteArray &frame : out.frames)
        emit frameReceived(frame);
}

void KissClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    qCDebug(lcKiss) << "socket error" << error << socket_.errorString();
    holdState(error == QAbstractSocket::RemoteHostClosedError ? KissState::PeerClosing : KissState::Error);
}

void KissClient::onDisconnected()
{
    // Bytes that came with the peer's close may still be waiting; frames among them count.
    if (socket_.bytesAvailable() > 0)
        readFrames();
    dropPartialFrame();
}

void KissClient::dropPartialFrame()
{
    const QString dropped = deframer_.reset();
    if (!dropped.isEmpty())
        emit notice(dropped);
}

void KissClient::holdState(KissState state)
{
    // An error after the peer closed its side does not hide that the peer closed it.
    if (heldState_ == KissState::PeerClosing)
        return;
    heldState_ = state;
    emit stateChanged();
}
