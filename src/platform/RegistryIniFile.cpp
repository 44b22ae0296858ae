/*
 * Builds one ini section name from the root key and a subkey, then works on two ini objects
 * created together in the constructor. A read first asks which object has the value and lets that
 * one convert it. A write changes the per-user object and ends in UpdateFile, so each setting goes
 * to disk before the call returns.
 */
#include "platform/RegistryIniFile.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString trimSlashes(QString key)
{
    // Turned first, so that the loops below need to look for only one kind of slash:
    // "/Software/Haldmere/" becomes "Software\Haldmere".
    key.replace(u'/', u'\\');
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}
} // namespace

TRegistryIniFile::TRegistryIniFile(const QString& rootKey)
    : root_(trimSlashes(rootKey))
    , user_(std::make_unique<TIniFile>(userFileName()))
    , defaults_(std::make_unique<TIniFile>(defaultsFileName()))
{
}

QString TRegistryIniFile::userFileName() { return configFolder() + QStringLiteral("/Haldmere/Registry.ini"); }

QString TRegistryIniFile::defaultsFileName()
{
    return installFolder() + QStringLiteral("/resources/Registry.ini");
}

QString TRegistryIniFile::section(const QString& subKey) const
{
    const QString sub = trimSlashes(subKey);
    if (root_.isEmpty())
        return sub;
    // An empty subkey means the root section itself, with no trailing backslash that would name a
    // different section.
    return sub.isEmpty() ? root_ : root_ + u'\\' + sub;
}

// The choice is made for each value, not each section, so one value saved by the user does not
// hide the shipped neighbours. When neither file has the value the defaults object is returned,
// and its reader falls back to the caller's default.
const TIniFile& TRegistryIniFile::holderOf(const QString& subKey, const QString& name) const
{
    return user_->ValueExists(section(subKey), name) ? *user_ : *defaults_;
}

QString TRegistryIniFile::ReadString(const QString& subKey, const QString& name, const QString& defaultValue) const
{
    return holderOf(subKey, name).ReadString(section(subKey), name, defaultValue);
}

int TRegistryIniFile::ReadInteger(const QString& subKey, const QString& name, int defaultValue) const
{
    return holderOf(subKey, name).ReadInteger(section(subKey), name, defaultValue);
}

bool TRegistryIniFile::ReadBool(const QString& subKey, const QString& name, bool defaultValue) const
{
    return holderOf(subKey, name).ReadBool(section(subKey), name, defaultValue);
}

bool TRegistryIniFile::ValueExists(const QString& subKey, const QString& name) const
{
    return user_->ValueExists(section(subKey), name) || defaults_->ValueExists(section(subKey), name);
}

void TRegistryIniFile::WriteString(const QString& subKey, const QString& name, const QString& value)
{
    user_->WriteString(section(subKey), name, value);
    UpdateFile();
}

void TRegistryIniFile::WriteInteger(const QString& subKey, const QString& name, int value)
{
    user_->WriteInteger(section(subKey), name, value);
    UpdateFile();
}

void TRegistryIniFile::WriteBool(const QString& subKey, const QString& name, bool value)
{
    user_->WriteBool(section(subKey), name, value);
    UpdateFile();
}

bool TRegistryIniFile::UpdateFile()
{
    // The folder has to exist before the file can be created in it.
    QDir().mkpath(QFileInfo(user_->FileName()).absolutePath());
    return user_->UpdateFile();
}

} // namespace platform
