#include "runner/single_instance.h"

#include "runner/launch_arguments.h"
#include "runner/platform/runner_platform.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace belmiq::runner {

namespace {

constexpr char kServerName[] = "belmiq-instance";
constexpr char kLockName[] = "belmiq-instance.lock";
constexpr quint8 kActivate = 1;
constexpr char kConfirmed = '\x01';
constexpr int kAttemptMs = 500;
constexpr int kRetryPauseMs = 100;
constexpr int kServeTimeoutMs = 5000;

QByteArray activationFrame(const QStringList& links) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kActivate << links;
    QByteArray frame;
    QDataStream framed(&frame, QIODevice::WriteOnly);
    framed << static_cast<quint32>(body.size());
    return frame + body;
}

// The links of a complete frame, or none when it is not an activation.
std::optional<QStringList> readActivation(const QByteArray& body) {
    QDataStream in(body);
    quint8 kind = 0;
    QStringList links;
    in >> kind >> links;
    if (in.status() != QDataStream::Ok || kind != kActivate || !in.atEnd())
        return std::nullopt;
    return acceptedLinks(links);
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , _folder(std::move(folder))
    , _lock(QDir(_folder).filePath(QString::fromLatin1(kLockName))) {
    // The lock is stale only when its process is gone, however long the app has run.
    _lock.setStaleLockTime(0);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
}

QString SingleInstance::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::serverPath() const {
    return QDir(_folder).filePath(QString::fromLatin1(kServerName));
}

bool SingleInstance::claim() {
    // Without a private folder there is no safe place to meet: run alone.
    return _folder.isEmpty() || _lock.tryLock(0);
}

bool SingleInstance::listen() {
    if (_folder.isEmpty() || !_lock.isLocked())
        return false;
    // Holding the lock means no other instance listens there: what is left is a crash's.
    QLocalServer::removeServer(serverPath());
    return _server.listen(serverPath());
}

bool SingleInstance::handOver(const QStringList& links, QDeadlineTimer deadline) {
    const QByteArray frame = activationFrame(acceptedLinks(links));
    while (true) {
        if (tryHandOver(frame, deadline))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

bool SingleInstance::tryHandOver(const QByteArray& frame, QDeadlineTimer deadline) {
    const int attemptMs = deadline.isForever()
                              ? kAttemptMs
                              : static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, kAttemptMs));
    QLocalSocket socket;
    socket.connectToServer(serverPath());
    if (!socket.waitForConnected(attemptMs))
        return false;
    // Another user's socket under this name must never receive this user's links.
    if (!peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(frame);
    if (!socket.waitForBytesWritten(attemptMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    return socket.read(1) == QByteArray(1, kConfirmed);
}

void SingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        return;
    }
    // A client that never finishes its message is dropped.
    QTimer::singleShot(kServeTimeoutMs, socket, [socket] { socket->abort(); });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4)
            return;
        quint32 size = 0;
        QDataStream(*buffer) >> size;
        if (size > kMaxMessageBytes || buffer->size() > 4 + qsizetype(size)) {
            socket->abort();
            return;
        }
        if (buffer->size() < 4 + qsizetype(size))
            return;
        const auto links = readActivation(buffer->mid(4));
        if (!links) {
            socket->abort();
            return;
        }
        socket->write(QByteArray(1, kConfirmed));
        socket->disconnectFromServer();
        emit activationRequested(*links);
    });
}

} // namespace belmiq::runner
