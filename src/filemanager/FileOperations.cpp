#include "filemanager/FileOperations.h"

#include "files/Backup.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace filemanager {

namespace {

bool removeSource(const QString& source)
{
    QFile file(source);
    if (!QFileInfo(source).isWritable())
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return file.remove();
}

bool sameFile(const QString& a, const QString& b)
{
    const QString x = QFileInfo(a).canonicalFilePath();
    return !x.isEmpty() && x == QFileInfo(b).canonicalFilePath();
}

// Replaces destination with a copy of source: the copy goes to a temporary
// name first, so a failed copy leaves the old destination.
bool copyOver(const QString& source, const QString& destination)
{
    const QString temporary = destination + QStringLiteral(".lumora-part");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    QFile::remove(destination);
    if (QFile::rename(temporary, destination))
        return true;
    QFile::remove(temporary);
    return false;
}

} // namespace

void PasteFile(const QString& source, const QString& folder, const QString& name, bool move,
    const OverwriteQuestion& ask)
{
    const QString destination = QDir(folder).filePath(name);
    if (!QFileInfo(source).isFile())
        return;
    if (QFile::copy(source, destination)) {
        if (move)
            removeSource(source);
        return;
    }
    if (!QFileInfo::exists(destination) || !ask || !ask(destination))
        return;
    if (sameFile(source, destination))
        return;  // a file copied onto itself stays as it is
    if (move)
        BackupFile(folder, name);
    if (copyOver(source, destination) && move)
        removeSource(source);
}

QStringList MoveToTrash(const QStringList& paths)
{
    // The desktop trash lives in the data folder, which a new account lacks.
    QDir().mkpath(platform::dataFolder());
    QStringList failed;
    for (const QString& path : paths)
        if (!QFile::moveToTrash(path))
            failed << path;
    return failed;
}

TMessageCode RenameFile(const QString& folder, const QString& oldName, const QString& newName)
{
    if (newName.isEmpty() || oldName.isEmpty())
        return NameMissing;
    // "v1..2.vaz" is a name like any other; only a path or a dot folder is not.
    if (newName.contains(QLatin1Char('/')) || newName == QLatin1String("..") || newName == QLatin1String("."))
        return NameLeavesFolder;
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(newName)) && newName != oldName)
        return RenameFailed;
    return QFile::rename(dir.filePath(oldName), dir.filePath(newName)) ? NoError : RenameFailed;
}

} // namespace filemanager
