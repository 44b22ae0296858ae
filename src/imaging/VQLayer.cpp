#include "imaging/VQLayer.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

VQLayer::VQLayer(bool hasMask) : VQLayer(QString(), QString(), hasMask) {}

VQLayer::VQLayer(const QString& name, const QString& tempFileName, bool hasMask)
    : HasMask(hasMask ? 1 : 0), Name(name), TempFileName(tempFileName), Preview(std::make_unique<TSarvikBitmap>()),
      Image(std::make_unique<TUnionBitmap>())
{
    if (hasMask)
        Mask = std::make_unique<TUnionBitmap>();
}

VQLayer::~VQLayer()
{
    if (!TempFileName.isEmpty() && QFile::exists(TempFileName))
        QFile::remove(TempFileName);
}

void VQLayer::PageOut()
{
    if (Mask)
        Mask->PageOutAll();
    Image->PageOutAll();
}

QString MakeLayerTempName()
{
    const QString folder = platform::tempFolder();
    for (;;) {
        const uint32_t n = QRandomGenerator::global()->generate() & 0xFFFFF;
        const QString name = QDir(folder).filePath(QStringLiteral("VQL%1.TMP").arg(n, 5, 16, QChar('0')).toUpper());
        if (!QFile::exists(name))
            return name;
    }
}
