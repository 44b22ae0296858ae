/*
 * Lists the shortcut sets found in two folders, checks set names and works out where a set lies.
 * The user's folder is read before the shipped one, so a name found in both is listed at its first
 * place. Nothing is cached: each call looks at the disk again. Paths are built from a name as
 * given, so callers check it with IsValidShortcutSetName first.
 */
#include "tools/HotKeySets.h"

#include "tools/LumActionManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString KeyFileSuffix = QStringLiteral(".hkf");
const QString ProtectedSetName = QStringLiteral("Dezudez");

void addSetNames(const QString& folder, QStringList& names)
{
    // QDir takes an empty path as the current directory, whose files would then be listed as sets.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({ QStringLiteral("*") }, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.isHidden() || !file.fileName().toLower().endsWith(KeyFileSuffix))
            continue;
        // Cuts by length, so "Mine.HKF" gives "Mine" too.
        const QString name = file.fileName().chopped(KeyFileSuffix.size());
        if (IsValidShortcutSetName(name) && !names.contains(name))
            names << name;
    }
}

QString canonicalSetPath(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QStringList ShortcutSetNames()
{
    QStringList names;
    addSetNames(TLumActionManager::UserShortcutFolder(), names);
    addSetNames(TLumActionManager::ShippedShortcutFolder(), names);
    return names;
}

bool IsValidShortcutSetName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0)) && !name.contains(QStringLiteral(".."));
}

bool IsProtectedShortcutSet(const QString& name)
{
    if (name.compare(ProtectedSetName, Qt::CaseInsensitive) == 0)
        return true;
    const QString shipped = canonicalSetPath(TLumActionManager::ShippedShortcutFolder() + u'/' + ProtectedSetName + KeyFileSuffix);
    // A missing file has an empty canonical path; without this test two missing files would
    // compare as equal and the name would count as protected.
    if (shipped.isEmpty() || !IsValidShortcutSetName(name))
        return false;
    // A link or a folder that is the shipped one by another way.
    for (const QString& path : { UserShortcutSetPath(name),
             TLumActionManager::ShippedShortcutFolder() + u'/' + name + KeyFileSuffix })
        if (canonicalSetPath(path) == shipped)
            return true;
    return false;
}

QString UserShortcutSetPath(const QString& name)
{
    const QString folder = TLumActionManager::UserShortcutFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name + KeyFileSuffix;
}

bool IsShippedOnlyShortcutSet(const QString& name)
{
    return !QFileInfo(UserShortcutSetPath(name)).isFile()
        && QFileInfo(TLumActionManager::ShippedShortcutFolder() + u'/' + name + KeyFileSuffix).isFile();
}
