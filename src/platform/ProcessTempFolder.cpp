#include "platform/ProcessTempFolder.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int MaxNameAttempts = 100;
const QString LockSuffix = QStringLiteral(".lock");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// An exclusive flock on an open lock file. The kernel drops it when the
// process ends, however it ends, so a lock that can be taken belongs to a
// process that is gone. The descriptor is closed on exec: a child program
// must not keep the lock alive after its parent.
int openLocked(const QString& path, int flags)
{
    const int fd = ::open(native(path).constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One process folder and the lock that marks it as in use. Going (at exit)
// it removes the folder with whatever is still in it, then the lock.
class HeldFolder {
public:
    HeldFolder(QString folder, int lock) : folder_(std::move(folder)), lock_(lock), owner_(getpid()) {}
    ~HeldFolder()
    {
        // A forked child that exits without exec must not take its parent's folder.
        if (getpid() != owner_)
            return;
        QDir(folder_).removeRecursively();
        ::unlink(native(folder_ + LockSuffix).constData());
        ::close(lock_);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    int lock_;
    pid_t owner_;
};

std::mutex heldMutex;

// This process's folders by the private temporary folder they lie in (a test
// may move TMPDIR); destroyed, and so removed, at exit.
std::map<QString, std::unique_ptr<HeldFolder>>& heldFolders()
{
    static std::map<QString, std::unique_ptr<HeldFolder>> folders;
    return folders;
}

// Removes the folders under base whose locks no living process holds, never
// one of this process's own. A folder is made after its lock and removed
// before it, so a folder without a lock is left alone. Called with
// heldMutex held.
int removeDeadUnder(const QString& base)
{
    QSet<QString> own;
    for (const auto& [unused, held] : heldFolders())
        own.insert(held->folder());
    const QDir dir(base);
    int removed = 0;
    for (const QString& entry : dir.entryList({ QStringLiteral("run-*") + LockSuffix }, QDir::Files | QDir::Hidden)) {
        const QString folder = dir.filePath(entry.chopped(LockSuffix.size()));
        if (own.contains(folder))
            continue;
        const int fd = openLocked(folder + LockSuffix, 0);
        if (fd < 0)
            continue;
        QDir(folder).removeRecursively();
        ::unlink(native(folder + LockSuffix).constData());
        ::close(fd);
        ++removed;
    }
    return removed;
}

// Makes "run-<pid>[-<n>].lock" under base, locked before it gets its name
// (so no sweep can ever take it while it is made), then the folder of that
// name.
std::unique_ptr<HeldFolder> takeFolder(const QString& base)
{
    const QString pid = QString::number(getpid());
    const QString making = QDir(base).filePath(QStringLiteral(".making-") + pid);
    const QString stem = QDir(base).filePath(QStringLiteral("run-") + pid);
    ::unlink(native(making).constData());  // our own, left by a process that had our number
    const int fd = openLocked(making, O_CREAT | O_EXCL);
    if (fd < 0)
        return nullptr;
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString folder = attempt == 0 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        if (::link(native(making).constData(), native(folder + LockSuffix).constData()) != 0)
            continue;
        if (::mkdir(native(folder).constData(), 0700) == 0) {
            ::unlink(native(making).constData());
            return std::make_unique<HeldFolder>(folder, fd);
        }
        ::unlink(native(folder + LockSuffix).constData());
    }
    ::unlink(native(making).constData());
    ::close(fd);
    return nullptr;
}

} // namespace

QString processTempFolder()
{
    const QString base = tempFolder();
    if (base.isEmpty())
        return QString();
    const std::lock_guard<std::mutex> guard(heldMutex);
    auto& held = heldFolders();
    const auto found = held.find(base);
    if (found != held.end())
        return found->second->folder();
    removeDeadUnder(base);
    std::unique_ptr<HeldFolder> folder = takeFolder(base);
    if (!folder)
        return QString();
    const QString path = folder->folder();
    held[base] = std::move(folder);
    return path;
}

int RemoveDeadProcessFolders()
{
    const QString base = tempFolder();
    if (base.isEmpty())
        return 0;
    const std::lock_guard<std::mutex> guard(heldMutex);
    return removeDeadUnder(base);
}

} // namespace platform
