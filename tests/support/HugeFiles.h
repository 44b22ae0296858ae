// Small files that claim huge images: every tile blank, so a few kilobytes
// on disk stand for side x side pixels. Readers must not lay the whole image
// out in memory for them: what they may cost is hugeFileBudget.
#pragma once

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/LibraryData.h"
#include "files/SarvikFile.h"
#include "foundation/CanvasSize.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {

inline DesignFileHeader hugeHeader(uint16_t bpp, int32_t side)
{
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    SetCanvasSize(header.CanvasSize, pkCustom, side, side);
    header.CanvasSize.DPI = 160;
    header.BitsPerPixel = bpp;
    header.Storage = StorageModeZlib;
    return header;
}

inline std::unique_ptr<TUnionBitmap> blankImage(uint16_t bpp, int32_t side)
{
    auto image = std::make_unique<TUnionBitmap>();
    RGBQUAD colours[256] {};
    EXPECT_TRUE(image->Create(side, side, bpp == 8 ? colours : nullptr, bpp));
    return image;
}

// One design-file container (as an after-processing table is).
inline void writeHugeContainer(const QString& path, uint16_t bpp, int32_t side)
{
    std::unique_ptr<TUnionBitmap> image = blankImage(bpp, side);
    TSarvikBitmap tag;
    ASSERT_TRUE(tag.Create(TagWidth, TagHeight, nullptr, 8));
    TPalette palette;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(SaveToSarvikFile(file, palette, hugeHeader(bpp, side), nullptr, image.get(), tag));
}

// A raster library item.
inline void writeHugeLibraryItem(const QString& path, uint16_t bpp, int32_t side)
{
    LibraryData::LibraryBitmapData item;
    item.Record = std::make_unique<LibraryData::BitmapInfo>();
    item.Record->SetInfoVersion(1);
    item.Record->SetWidth(side);
    item.Record->SetHeight(side);
    item.Record->SetBitsPerPixel(bpp);
    item.Record->SetColorCount(bpp == 8 ? 2 : 0);
    item.Record->SetFileVersion(DesignVersionCurrent);
    item.Record->Thumbnail = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(item.Record->Thumbnail->Create(LibraryData::ItemThumbnailSize, LibraryData::ItemThumbnailSize,
        nullptr, 24));
    item.Header = hugeHeader(bpp, side);
    item.Palette = std::make_unique<TPalette>();
    item.Image = blankImage(bpp, side);
    ASSERT_EQ(item.SaveToFile(path), 0u);
}

inline qint64 fileBytes(const QString& path)
{
    return QFileInfo(path).size();
}

// What any tiled image of side x side pixels holds whatever its pixels: a
// record of each tile on each level (about 1.4 KB), with room to spare for
// the reader's buffers.
inline uint64_t tiledImageTables(int32_t side)
{
    const uint64_t tiles = uint64_t((side + 479) / 480) * uint64_t((side + 479) / 480);
    return tiles * TUnionBitmap::MaxLevels * 2048 + (4u << 20);
}

// The bound every reader of these files keeps to: 1.5 times the file, the
// tiled image's tables and what the design needs of it.
inline uint64_t hugeFileBudget(const QString& path, int32_t side, uint64_t designNeeds)
{
    return uint64_t(1.5 * double(fileBytes(path))) + tiledImageTables(side) + designNeeds;
}

} // namespace lumora::test
