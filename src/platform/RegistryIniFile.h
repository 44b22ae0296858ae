// The registry stand-in: keys under a root become sections of ini files.
// Values are read from the per-user file first, then from the defaults the
// program ships (resources/Registry.ini), then the caller's default; writes go
// to the per-user file only. A section is the key path below the root with
// backslashes, e.g. "Software\Haldmere\LumoraViewer\11.0\Directory".
#pragma once

#include "platform/IniFile.h"

#include <memory>

namespace platform {

class TRegistryIniFile {
public:
    // rootKey: a backslash-separated key path; leading and trailing
    // backslashes do not matter.
    explicit TRegistryIniFile(const QString& rootKey);

    QString ReadString(const QString& subKey, const QString& name, const QString& defaultValue) const;
    int ReadInteger(const QString& subKey, const QString& name, int defaultValue) const;
    bool ReadBool(const QString& subKey, const QString& name, bool defaultValue) const;
    void WriteString(const QString& subKey, const QString& name, const QString& value);
    void WriteInteger(const QString& subKey, const QString& name, int value);
    void WriteBool(const QString& subKey, const QString& name, bool value);
    bool ValueExists(const QString& subKey, const QString& name) const;
    // Writes the per-user file now; false when it cannot be written.
    bool UpdateFile();

    // $XDG_CONFIG_HOME/Haldmere/Registry.ini
    static QString userFileName();
    // <install folder>/resources/Registry.ini
    static QString defaultsFileName();

private:
    QString section(const QString& subKey) const;
    const TIniFile& holderOf(const QString& subKey, const QString& name) const;

    QString root_;
    std::unique_ptr<TIniFile> user_;
    std::unique_ptr<TIniFile> defaults_;
};

} // namespace platform
