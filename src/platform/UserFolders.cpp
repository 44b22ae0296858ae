/*
 * Derives folder paths from environment variables, the user id and the executable's location, and
 * keeps nothing between calls. The temporary folder is created and checked whenever it is asked
 * for, while the XDG getters only name their folders and EnsureUserFolders creates them. The
 * install folder is found by looking for a resources folder in a list of candidates.
 */
#include "platform/UserFolders.h"

#include "platform/BuildSourceTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Unset and empty variables both give an empty string, so callers test for one case only.
QString envPath(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? QDir::cleanPath(QString::fromLocal8Bit(v)) : QString();
}

// True when path is a real directory of ours (not a link to one); a folder of
// ours that others could enter is closed to them first.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a directory fails the directory test.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // Any group or other bit counts: mode 0755 leaves 055 here and is cut to 0700, while 0700
    // leaves 0 and needs no change.
    if ((st.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString tempFolderPath()
{
    QString base = envPath("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    return base + QStringLiteral("/lumora-") + QString::number(geteuid());
}

QString tempFolder()
{
    const QString folder = tempFolderPath();
    const QByteArray native = QFile::encodeName(folder);
    // EEXIST is the normal result on every call after the first; isPrivateFolder then decides
    // whether the existing entry may be used.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(native) ? folder : QString();
}

namespace {

QString xdgFolder(const char* variable, const char* underHome)
{
    const QString xdg = envPath(variable);
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(underHome));
}

// mkdir -p with mode 0700 for each folder it makes.
bool makePrivatePath(const QString& folder)
{
    // Ends the recursion at the nearest folder that exists, whose mode is not touched; the missing
    // ones are then made from the top down.
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !makePrivatePath(parent))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    if (mkdir(native.constData(), 0700) == 0)
        return true;
    // Another process may have made the folder since the check above, which is fine; a plain file
    // of that name is not.
    return errno == EEXIST && QFileInfo(folder).isDir();
}

} // namespace

QString configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

QString dataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

QString cacheFolder() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }

bool EnsureUserFolders(QString* failedFolder)
{
    for (const QString& folder : { configFolder(), dataFolder(), cacheFolder() }) {
        if (!makePrivatePath(folder)) {
            if (failedFolder)
                *failedFolder = folder;
            return false;
        }
    }
    return true;
}

QStringList installFolderCandidates()
{
    QStringList candidates;
    // Qt knows the executable's folder only once an application object exists.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty())
        candidates << exeDir << exeDir + QStringLiteral("/..") << exeDir + QStringLiteral("/../share/lumora");
    candidates << QStringLiteral(LUMORA_SOURCE_TREE);
    // Resolves the "..", so "/opt/lumora/bin/.." is listed as "/opt/lumora".
    for (QString& c : candidates)
        c = QDir::cleanPath(c);
    return candidates;
}

QString installFolder()
{
    // Taken as given, without looking for resources in it; installFolderFound makes that check.
    const QString home = envPath("LUMORA_HOME");
    if (!home.isEmpty())
        return home;
    const QStringList candidates = installFolderCandidates();
    for (const QString& c : candidates)
        if (QFileInfo(c + QStringLiteral("/resources")).isDir())
            return c;
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return exeDir.isEmpty() ? QDir::currentPath() : exeDir;
}

bool installFolderFound()
{
    return QFileInfo(installFolder() + QStringLiteral("/resources")).isDir();
}

} // namespace platform
