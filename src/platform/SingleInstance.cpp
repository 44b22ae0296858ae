#include "platform/SingleInstance.h"

#include "platform/CopyData.h"
#include "platform/UserFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr char Accepted = 1;
constexpr char Refused = 0;
} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? tempFolder() : folder)
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::LockPath() const { return folder_ + QStringLiteral("/lumora.lock"); }

QString SingleInstance::SocketPath() const { return folder_ + QStringLiteral("/lumora.socket"); }

SingleInstance::Role SingleInstance::Acquire()
{
    if (folder_.isEmpty())
        return Role::Unavailable;
    lock_ = std::make_unique<QLockFile>(LockPath());
    // The program runs for hours: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Role::First;
    const bool held = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    return held ? Role::Second : Role::Unavailable;
}

bool SingleInstance::Listen()
{
    if (!lock_ || !lock_->isLocked())
        return false;
    // We hold the lock, so a socket file left behind belongs to a dead instance.
    QLocalServer::removeServer(SocketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(SocketPath())) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

bool SingleInstance::AcceptsPeer(uid_t peer) { return peer == geteuid(); }

bool SingleInstance::AcceptsPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SingleInstance::peerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t size = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return AcceptsPeer(cred.uid);
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            emit RecordRefused();
            continue;
        }
        // A peer that stalls is dropped rather than held open.
        QTimer::singleShot(ConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("record").toByteArray();
    const qint64 room = qint64(CopyDataHeaderSize + MaxCopyDataBytes) + 1 - buffer.size();
    buffer += socket->read(room > 0 ? room : 0);
    socket->setProperty("record", buffer);
    uint32_t dwData = 0;
    QString path;
    const CopyDataResult result = DecodeCopyData(buffer, dwData, path);
    if (result == CopyDataResult::NeedMore)
        return;
    socket->setProperty("record", QByteArray());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const bool accepted = result == CopyDataResult::Complete && AcceptsPath(path);
    socket->write(QByteArray(1, accepted ? Accepted : Refused));
    socket->flush();
    socket->disconnectFromServer();
    if (accepted)
        emit PathReceived(path);
    else
        emit RecordRefused();
}

int SingleInstance::SendRaw(const QString& socketPath, const QByteArray& bytes, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running program may still be starting: try until the deadline.
    for (;;) {
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return -1;
        QThread::msleep(50);
    }
    socket.write(bytes);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return -1;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return -1;
    }
    char reply = Refused;
    socket.getChar(&reply);
    return reply;
}

bool SingleInstance::SendPath(const QString& socketPath, const QString& path, int timeoutMs)
{
    const QString full = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return SendRaw(socketPath, EncodeCopyData(CopyDataOpenFile, full), timeoutMs) == Accepted;
}

} // namespace platform
