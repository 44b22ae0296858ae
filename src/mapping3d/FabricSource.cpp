/*
 * Loads fabric pictures and turns them into the bitmap and mean of a TFabricData. The extension
 * picks the loader: design files bring their own palette, other files load directly.
 * MakeFabricFromImage gets a loaded image into 24-bit rows, and MakeFabricFromRows converts them;
 * a plain colour enters at that last step too. FindFabricPaletteEntry goes the other way, from a
 * finished fabric back to a palette index.
 */
#include "mapping3d/FabricSource.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "platform/kit/KitColor.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <array>
#include <cstring>
#include <new>

bool IsFabricDesignFile(const QString& path)
{
    const uint8_t type = GetFileTypeFromExt(FileExtension(path).toLower());
    return type == ftVaz || type == ftTfc || type == ftKnt || type == ftWea;
}

TMessageCode LoadFabricPicture(const QString& path, TUnionBitmap& image)
{
    const uint8_t type = GetFileTypeFromExt(FileExtension(path).toLower());
    // Set before either loader runs, so it holds for design and raster files alike.
    image.PageFileOnDemand = true;
    if (!IsFabricDesignFile(path))
        return image.LoadFromFile(path) == 1 ? NoError : ErrReadFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TPalette palette;
    DesignFileHeader header;
    if (const TMessageCode code = LoadFromSarvikFile(file, palette, header, &image, type, true, nullptr))
        return code;
    // Pixels of an 8-bit design are palette indexes, so the file's own palette has to go into the
    // image. GetColorRef has red in the low byte while RGBQUAD starts with blue, so 0x0000FF
    // becomes { 0, 0, 255, 0 }.
    if (image.BitsPerPixel == 8) {
        std::array<RGBQUAD, 256> quads {};
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = palette.GetColorRef(i);
            quads[size_t(i)] = { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0 };
        }
        image.SetPalette(0, 256, quads.data());
    }
    return NoError;
}

TMessageCode LoadFabricDesignTag(const QString& path, QImage& tag)
{
    if (!IsFabricDesignFile(path))
        return ErrNotAPicture;
    const uint8_t type = GetFileTypeFromExt(FileExtension(path).toLower());
    TFileInfor entry;
    if (const TMessageCode code = LoadFromSarvikTag(path, QFileInfo(path).size(), entry, type))
        return code;
    // A tag that reads without error but holds no picture counts as a read failure, and tag keeps
    // its old content.
    if (!entry.Thumbnail || entry.Thumbnail->isNull())
        return ErrReadFile;
    tag = *entry.Thumbnail;
    return NoError;
}

bool MakeFabricFromRows(const uint8_t* rows, int32_t stride, int32_t width, int32_t height, TFabricData& out)
{
    // The bitmap is built apart and moved into out at the end, so a false return leaves out as it
    // was.
    auto bitmap = std::make_unique<VQBitmap>();
    if (!rows || width < 1 || height < 1 || !bitmap->Create(width, height, 24) || !bitmap->Lock())
        return false;
    uint64_t sum = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap->Bits + size_t(y) * size_t(bitmap->BytesPerLine);
        kit::ConvertColorSpace(rows + size_t(y) * size_t(stride), row, width, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        for (int32_t x = 0; x < width; ++x)
            sum += row[x * 3];
    }
    out.Width = width;
    out.Height = height;
    // The cast drops the fraction: first bytes 10 and 11 give a mean of 10.
    out.Mean = uint8_t(double(sum) / (double(width) * height));
    out.Bitmap = std::move(bitmap);
    return true;
}

TMessageCode MakeFabricFromImage(TUnionBitmap& image, TFabricData& out)
{
    // The try also covers the allocation inside MakeFabricFromRows. An empty picture and a failed
    // conversion give the same code as a shortage of memory.
    try {
        const int32_t w = image.Width, h = image.Height;
        if (w < 1 || h < 1)
            return ErrNoMemory;
        if (image.BitsPerPixel != 24 && !image.ChangeColorResolution(24, kit::ColorResByteOrderBgr, 0, nullptr))
            return ErrNoMemory;
        const int32_t stride = kit::bytesPerLineFor(w, 24);
        std::vector<uint8_t> rows(size_t(stride) * size_t(h));
        if (!image.GetRect(rows.data(), stride, 0, 0, w, h))
            return ErrNoMemory;
        return MakeFabricFromRows(rows.data(), stride, w, h, out) ? NoError : ErrNoMemory;
    } catch (const std::bad_alloc&) {
        return ErrNoMemory;
    }
}

bool MakeOneColorFabric(uint32_t colour, TFabricData& out)
{
    try {
        const int32_t stride = kit::bytesPerLineFor(OneColorFabricWidth, 24);
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        for (int32_t x = 0; x < OneColorFabricWidth; ++x) {
            // A colour of 0xFF8040 is stored as the bytes 0x40, 0x80, 0xFF.
            row[size_t(x) * 3] = uint8_t(colour & 0xFF);
            row[size_t(x) * 3 + 1] = uint8_t((colour >> 8) & 0xFF);
            row[size_t(x) * 3 + 2] = uint8_t((colour >> 16) & 0xFF);
        }
        // Every row is the same row: stride 0 reads it again.
        return MakeFabricFromRows(row.data(), 0, OneColorFabricWidth, OneColorFabricHeight, out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int32_t FindFabricPaletteEntry(const TFabricData& fabric, const uint32_t* colours)
{
    const VQBitmap* b = fabric.Bitmap.get();
    if (!b || !colours || b->BitsPerPixel != 24 || b->Width < 1 || b->Height < 1)
        return -1;
    const uint8_t* first = b->Bits;
    // Comparing three bytes per pixel leaves line padding out of the test.
    for (int32_t y = 0; y < b->Height; ++y) {
        const uint8_t* row = b->Bits + size_t(y) * size_t(b->BytesPerLine);
        for (int32_t x = 0; x < b->Width; ++x)
            if (std::memcmp(row + x * 3, first, 3) != 0)
                return -1;
    }
    // Entries 0 and 1 are never returned. Each colour takes the same conversion as the fabric's
    // rows did, so equal colours give equal bytes; when several entries match, the lowest index
    // wins.
    for (int32_t i = 2; i < 256; ++i) {
        const uint8_t bgr[3] = { uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16) };
        uint8_t hls[3];
        kit::ConvertColorSpace(bgr, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        if (std::memcmp(hls, first, 3) == 0)
            return i;
    }
    return -1;
}
