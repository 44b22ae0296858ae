// For the benchmarks that open the program's windows: the program's folders
// (configuration, temporary files, data, cache) in a private scratch folder
// for the run, and the paths and configuration read from there.
#pragma once

#include "foundation/Configuration.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace bench {

class ProgramFolders {
public:
    ProgramFolders()
    {
        for (const char* name : { "config", "tmp", "data", "cache" })
            QDir(scratch_.path()).mkpath(QString::fromLatin1(name));
        qputenv("XDG_CONFIG_HOME", (scratch_.path() + "/config").toUtf8());
        qputenv("TMPDIR", (scratch_.path() + "/tmp").toUtf8());
        qputenv("XDG_DATA_HOME", (scratch_.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (scratch_.path() + "/cache").toUtf8());
        InitProgramPaths();
        LoadConfiguration();
    }

private:
    const QTemporaryDir scratch_;
};

} // namespace bench
