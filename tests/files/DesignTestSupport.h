// A document record with its own layered view, palette and work area, as a
// document window holds them, for the design-file tests; and small helpers
// to paint and read whole images.
#pragma once

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// QString in test messages.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}

namespace designtest {

// Entry i: red i, green 255 - i, blue 3i (mod 256); 0 black, 255 white.
inline void fillPalette(TPalette& palette)
{
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
    palette.SetRGB(0, 0, 0, 0);
    palette.SetRGB(255, 255, 255, 255);
    palette.SetUseColor(40);
}

inline uint8_t patternByte(int32_t x, int32_t y, int32_t byte, int seed)
{
    return uint8_t(x * 7 + y * 13 + byte * 101 + (x ^ y) + seed * 31);
}

// Every pixel written through line access; 8-bit images get design colours
// 2 to 251.
inline void paint(TUnionBitmap& image, int seed)
{
    ASSERT_TRUE(image.BeginLineAccess());
    const int bytes = image.BitsPerPixel / 8;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            for (int b = 0; b < bytes; ++b)
                row[x * bytes + b] = bytes == 1 ? uint8_t(2 + patternByte(x, y, 0, seed) % 250)
                                                : patternByte(x, y, b, seed);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The image's pixel bytes, row after row without padding (1-bit rows packed).
inline QByteArray pixels(TUnionBitmap& image)
{
    QByteArray all;
    const qsizetype rowBytes = image.BitsPerPixel == 1 ? (image.Width + 7) / 8 : image.Width * (image.BitsPerPixel / 8);
    if (!image.BeginLineAccess())
        return all;
    for (int32_t y = 0; y < image.Height; ++y)
        all.append(reinterpret_cast<const char*>(image.ReadLine(y)), rowBytes);
    image.EndLineAccess();
    return all;
}

inline uint8_t pixel8(TUnionBitmap& image, int32_t x, int32_t y)
{
    image.BeginLineAccess();
    const uint8_t value = image.ReadLine(y)[x];
    image.EndLineAccess();
    return value;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The folders first: the view makes its layer file names in the temporary
// folder they point at.
struct Folders {
    Folders()
    {
        scratch.redirectUserFolders();
        UserFolder = scratch.file("user");
        UserDezudezFolder = UserFolder + "/Dezudez";
        ColorFolder = scratch.file("color");
        QDir().mkpath(UserDezudezFolder);
        QDir().mkpath(ColorFolder);
        QDir().mkpath(designs());
    }
    QString designs() const { return scratch.file("designs"); }
    QString path(const QString& name) const { return designs() + "/" + name; }
    lumora::test::ScratchDir scratch;
};

// A document as a window holds it. Make the folders first: the view names
// its layer files in the temporary folder.
struct Design {
    Design()
    {
        document.Layers = view.get();
        document.Palette = &palette;
        document.WorkArea = &workArea;
        document.CanvasSize.DPI = 160;
    }

    // A fresh canvas of one layer, painted.
    void create(int32_t width, int32_t height, uint16_t bpp, int seed = 1)
    {
        fillPalette(palette);
        document.ColorTable = designfile::PaletteQuads(palette);
        const bool eight = bpp == 8;
        ASSERT_TRUE(view->Create(width, height, bpp, eight ? 0x01000001 : palette.GetColorRef(1),
            eight ? document.ColorTable.data() : nullptr));
        workArea.MaskDepth = eight ? 8 : 1;
        SetCanvasSize(document.CanvasSize, pkCustom, width, height);
        paint(*document.Image(), seed);
    }

    // Another layer on top, painted, its mask showing the layers below on
    // the left half.
    void addLayer(const QString& name, int seed)
    {
        TUnionBitmap& base = *document.Image();
        const bool eight = base.BitsPerPixel == 8;
        ASSERT_TRUE(view->AddLayer(name, base.Width, base.Height, base.BitsPerPixel,
            eight ? 0x01000001 : 0xFFFFFF, eight ? document.ColorTable.data() : nullptr));
        paint(*document.Image(), seed);
        TUnionBitmap& mask = *view->CurrentMask;
        mask.FillRect(eight ? 0x010000FF : 0xFFFFFF, 0, 0, mask.Width / 2, mask.Height);
    }

    // A rectangular work area (image pixels, right and bottom excluded).
    void selectRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        select(QRegion(left, top, right - left, bottom - top));
    }
    void select(const QRegion& region)
    {
        ASSERT_TRUE(workArea.SetRegion(&region));
        ASSERT_TRUE(workArea.Mask);
    }

    std::unique_ptr<VQLayerImage> view = std::make_unique<VQLayerImage>();
    TPalette palette;
    VQWorkArea workArea { &view->CurrentBitmap };
    TDesignDocument document;
};

// Adds a poly-line of `segments` straight segments on the document's current
// layer; its first x, `x`, tells it from the others.
inline void addVectorPath(TDesignDocument& document, double x, int32_t segments = 1)
{
    auto object = std::make_unique<TVecData>(document.Image() ? document.Image()->LayerKey : 0);
    object->Count = segments;
    object->ResizePoints(object->PointCountForKind());
    for (size_t i = 0; i < object->Points.size(); ++i)
        object->Points[i] = QPointF(x + double(i % 7), 2.5 + double(i / 7));
    object->LineWidth = 2.0;
    object->LineColor = 0x0000FF;
    object->UpdateBounds();
    document.VectorStore.Objects.push_back(std::move(object));
}

// The first x of each of the document's objects, in order.
inline std::vector<double> vectorNames(const TDesignDocument& document)
{
    std::vector<double> names;
    for (const auto& object : document.VectorStore.Objects)
        names.push_back(object->Points.empty() ? -1 : object->Points[0].x());
    return names;
}

// The size of the document's vector block in a design file.
inline qsizetype vectorBlockSize(TDesignDocument& document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    document.VectorStore.WriteObjects(buffer, VectorFlagInArea, 303, nullptr);
    return buffer.size();
}

} // namespace designtest
