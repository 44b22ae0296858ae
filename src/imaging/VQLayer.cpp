/*
 * Holds a layer's image, optional mask and small preview, and ties its temporary file to its
 * lifetime. The preview bitmap is allocated on the first thumbnail request and repainted from the
 * image on later ones. Paging out passes to the mask and image, and a free function picks unused
 * temp file names.
 */
#include "imaging/VQLayer.h"

#include "platform/ProcessTempFolder.h"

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
    // AutoImage may point at the same object as Image; releasing it first keeps the two owners
    // from deleting it twice.
    if (AutoImage.get() == Image.get())
        (void)AutoImage.release();
    if (AutoMask && AutoMask.get() == Mask.get())
        (void)AutoMask.release();
}

void VQLayer::MakeThumbnail(const RGBQUAD* palette, bool allTiles, const QRect&)
{
    if (!Image || Image->Tiles[0].empty())
        return;
    const bool eightBit = Image->BitsPerPixel == 8;
    // Only a new preview gets the background and a pass with all tiles; later calls paint over the
    // old picture, after refreshing an 8-bit palette.
    if (!Preview->KitHandle.allocated) {
        if (!Preview->Create(PreviewSide, PreviewSide, eightBit ? palette : nullptr, eightBit ? 8 : 24))
            return;
        HDC dc = Preview->GetDC();
        if (!dc)
            return;
        gdi::FillSolidRect(*dc, QRect(0, 0, PreviewSide, PreviewSide), Image->BackgroundColor);
        Image->PaintRect(dc, PreviewSide, PreviewSide, 0, 0, Image->Width, Image->Height, true, Image.get(), false);
        Preview->ReleaseDC(dc);
    } else if (eightBit && palette) {
        Preview->SetPalette(0, 256, palette);
    }
    HDC dc = Preview->GetDC();
    if (!dc)
        return;
    dc->setStretchMode(gdi::COLORONCOLOR);
    Image->PaintRect(dc, PreviewSide, PreviewSide, 0, 0, Image->Width, Image->Height, allTiles, Image.get(), false);
    Preview->ReleaseDC(dc);
}

void VQLayer::PageOut()
{
    if (Mask)
        Mask->PageOutAll();
    Image->PageOutAll();
}

QString MakeLayerTempName()
{
    const QString folder = platform::processTempFolder();
    for (;;) {
        // Twenty random bits fill five hex digits: 0x2AF gives VQL002AF.TMP. A name already on
        // disk is drawn again.
        const uint32_t n = QRandomGenerator::global()->generate() & 0xFFFFF;
        const QString name = QDir(folder).filePath(QStringLiteral("VQL%1.TMP").arg(n, 5, 16, QChar('0')).toUpper());
        if (!QFile::exists(name))
            return name;
    }
}
