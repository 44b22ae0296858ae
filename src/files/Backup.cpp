/*
 * Copies a file into the backup folder and can put it back during the same run. BackupFile records
 * the source of each backup in a map held in memory, and RestoreBackupFile demands a matching
 * entry, so after a restart older backups are refused.
 */
#include "files/Backup.h"

#include "files/AtomicFile.h"
#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace {

// Which file each backup of this run was taken from.
std::map<QString, QString>& backupSources()
{
    static std::map<QString, QString> sources;
    return sources;
}

QString sourcePath(const QString& folder, const QString& name)
{
    return folder == QLatin1String("0") ? name : CombinePath(folder, name);
}

QString identity(const QString& path)
{
    // The path is made absolute, but links are not resolved: one file reached through two paths
    // counts as two.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString BackupFolder()
{
    return UserFolder.isEmpty() ? QString() : UserFolder + QStringLiteral("/Backup");
}

QString BackupFilePath(const QString& folder, const QString& name)
{
    const QString base = QFileInfo(sourcePath(folder, name)).fileName();
    if (BackupFolder().isEmpty() || base.isEmpty())
        return QString();
    return BackupFolder() + u'/' + base + QStringLiteral(".bak");
}

bool BackupFile(const QString& folder, const QString& name)
{
    const QString backup = BackupFilePath(folder, name);
    if (backup.isEmpty() || !QDir().mkpath(BackupFolder()))
        return false;
    const QString source = sourcePath(folder, name);
    // A backup that failed half way must not pass for the old one.
    backupSources().erase(backup);
    // If the copy fails, an older backup stays on disk, but with its entry erased it can no longer
    // be restored.
    if (!CopyFileAtomic(source, backup))
        return false;
    backupSources()[backup] = identity(source);
    return true;
}

bool RestoreBackupFile(const QString& folder, const QString& name)
{
    const QString backup = BackupFilePath(folder, name);
    if (backup.isEmpty() || !QFileInfo(backup).isFile())
        return false;
    const QString target = sourcePath(folder, name);
    const auto it = backupSources().find(backup);
    // "a/x.vaz" and "b/x.vaz" share "x.vaz.bak". Once b's file is backed up, restoring a's is
    // refused here.
    if (it == backupSources().end() || it->second != identity(target))
        return false;
    return CopyFileAtomic(backup, target);
}
