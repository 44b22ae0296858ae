#include "support/TestSupport.h"

#include <QDir>
#include <cstdlib>

namespace lumora::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/lumora-test-XXXXXX") {}

void ScratchDir::redirectUserFolders() const
{
    QDir(path()).mkpath("config");
    QDir(path()).mkpath("tmp");
    setenv("XDG_CONFIG_HOME", QDir(path()).filePath("config").toLocal8Bit().constData(), 1);
    setenv("TMPDIR", QDir(path()).filePath("tmp").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", QDir(path()).filePath("data").toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", QDir(path()).filePath("cache").toLocal8Bit().constData(), 1);
}

QString dataFile(const QString& name)
{
    const char* root = std::getenv("LUMORA_TEST_DATA");
    return QDir(root ? QString::fromLocal8Bit(root) : QStringLiteral("tests/data")).filePath(name);
}

} // namespace lumora::test
