// One running program per user. The first start holds a lock file in the
// private temporary folder for its whole life and listens on a local socket
// beside it; a later start finds the lock held and hands its design path over
// the socket as a copy-data record, then ends.
//
// The socket accepts only the same user: the folder is private, the socket
// file is user-only, and every connection's peer credentials are checked.
// A record that is malformed or longer than a path may be, or whose path is
// not an absolute path of an existing regular file, is refused; one naming a
// file that is not there is reported, so that the user learns of it.
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <sys/types.h>

class QSocketNotifier;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { First, Second, Unavailable };

    // Lock and socket live in folder (by default the private temporary folder).
    explicit SingleInstance(const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock: First when this is the only instance, Second when
    // another one holds it, Unavailable when the lock cannot be made at all.
    Role Acquire();
    // After First: listens for second starts. False when the socket cannot be made.
    bool Listen();

    QString LockPath() const;
    QString SocketPath() const;

    // A second start's side: sends one path (made absolute against the
    // current folder unless empty) and waits until the running program has
    // handled it. True when it was accepted.
    static bool SendPath(const QString& socketPath, const QString& path, int timeoutMs = 5000);
    // Sends raw bytes, for tests of refused records; returns the reply byte, or -1.
    static int SendRaw(const QString& socketPath, const QByteArray& bytes, int timeoutMs = 5000);

    // Whether a peer user id may talk to this program.
    static bool AcceptsPeer(uid_t peer);
    // Whether a received path may be handed on.
    static bool AcceptsPath(const QString& path);
    // An absolute path at which there is nothing: the running program tells
    // the user it cannot find the file.
    static bool IsMissingPath(const QString& path);

    static constexpr int ConnectionTimeoutMs = 5000;

signals:
    void PathReceived(const QString& path);
    // A well-formed record naming a file that is not there (refused all the same).
    void MissingPathReceived(const QString& path);
    void RecordRefused();

private:
    class Connection;
    void onNewConnection();
    void onReadable(Connection& connection);
    static bool peerIsSameUser(int fd);
    void stopListening();

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
