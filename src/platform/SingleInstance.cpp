#include "platform/SingleInstance.h"

#include "platform/CopyData.h"
#include "platform/UserFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char Accepted = 1;
constexpr char Refused = 0;

// The socket address of path; false when the path does not fit.
bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

int remainingMs(const QDeadlineTimer& deadline) { return int(std::max<qint64>(1, deadline.remainingTime())); }

// Waits until fd is ready for events; false at the deadline or on an error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        const int ready = poll(&entry, 1, remainingMs(deadline));
        if (ready > 0)
            return true;  // ready, hung up or failed: the next call tells which
        if (ready == 0 || errno != EINTR || deadline.hasExpired())
            return false;
    }
}

} // namespace

// One accepted peer: its socket, the record read so far and its time limit.
class SingleInstance::Connection : public QObject {
public:
    Connection(int fd, QObject* parent) : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {}
    ~Connection() override { Close(); }

    int Descriptor() const { return fd_; }
    QSocketNotifier& Notifier() { return notifier_; }
    QByteArray Record;

    void Close()
    {
        notifier_.setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closed now, freed once back in the event loop.
    void Drop()
    {
        Close();
        deleteLater();
    }

private:
    int fd_;
    QSocketNotifier notifier_;
};

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? tempFolder() : folder)
{
}

SingleInstance::~SingleInstance() { stopListening(); }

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
    if (!lock_ || !lock_->isLocked() || listener_ >= 0)
        return false;
    sockaddr_un address {};
    if (!socketAddress(SocketPath(), address))
        return false;
    // We hold the lock, so a socket file left behind belongs to a dead instance.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file is made user-only from its creation (the socket's own
    // mode is the file's), and again by name in case the system ignores that.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        ::unlink(address.sun_path);
        return false;
    }
    listener_ = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::stopListening()
{
    if (listener_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(listener_);
    listener_ = -1;
    ::unlink(QFile::encodeName(SocketPath()).constData());
}

bool SingleInstance::AcceptsPeer(uid_t peer) { return peer == geteuid(); }

bool SingleInstance::AcceptsPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SingleInstance::IsMissingPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool SingleInstance::peerIsSameUser(int fd)
{
    struct ucred cred {};
    socklen_t size = sizeof cred;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return AcceptsPeer(cred.uid);
}

void SingleInstance::onNewConnection()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // none left (or none to take now)
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            emit RecordRefused();
            continue;
        }
        auto* connection = new Connection(fd, this);
        // A peer that stalls is dropped rather than held open.
        QTimer::singleShot(ConnectionTimeoutMs, connection, [connection] { connection->Drop(); });
        connect(&connection->Notifier(), &QSocketNotifier::activated, connection,
            [this, connection] { onReadable(*connection); });
    }
}

void SingleInstance::onReadable(Connection& connection)
{
    const qsizetype limit = qsizetype(CopyDataHeaderSize + MaxCopyDataBytes) + 1;
    uint32_t dwData = 0;
    QString path;
    CopyDataResult result = CopyDataResult::NeedMore;
    for (;;) {
        const qsizetype room = limit - connection.Record.size();
        if (room <= 0) {
            result = CopyDataResult::Malformed;
            break;
        }
        char chunk[4096];
        const ssize_t got = ::recv(connection.Descriptor(), chunk, size_t(std::min<qsizetype>(room, sizeof chunk)), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) {
            // The peer went away (or failed) before a whole record came.
            connection.Drop();
            return;
        }
        connection.Record.append(chunk, got);
        result = DecodeCopyData(connection.Record, dwData, path);
        if (result != CopyDataResult::NeedMore)
            break;
    }
    if (result == CopyDataResult::NeedMore)
        return;
    const bool complete = result == CopyDataResult::Complete;
    const bool accepted = complete && AcceptsPath(path);
    const char reply = accepted ? Accepted : Refused;
    (void)::send(connection.Descriptor(), &reply, 1, MSG_NOSIGNAL);
    connection.Drop();
    if (accepted)
        emit PathReceived(path);
    else if (complete && IsMissingPath(path))
        emit MissingPathReceived(path);
    else
        emit RecordRefused();
}

int SingleInstance::SendRaw(const QString& socketPath, const QByteArray& bytes, int timeoutMs)
{
    sockaddr_un address {};
    if (!socketAddress(socketPath, address))
        return -1;
    QDeadlineTimer deadline(timeoutMs);
    int fd = -1;
    // The running program may still be starting: try until the deadline.
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        ::close(fd);
        fd = -1;
        if (deadline.hasExpired())
            return -1;
        QThread::msleep(50);
    }
    // From here on the socket does not block: every wait has the deadline.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    int reply = -1;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        ::close(fd);
        return -1;
    }
    while (waitFor(fd, POLLIN, deadline)) {
        char byte = Refused;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1)
            reply = byte;
        if (n == 1 || n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    ::close(fd);
    return reply;
}

bool SingleInstance::SendPath(const QString& socketPath, const QString& path, int timeoutMs)
{
    const QString full = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    return SendRaw(socketPath, EncodeCopyData(CopyDataOpenFile, full), timeoutMs) == Accepted;
}

} // namespace platform
