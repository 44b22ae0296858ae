/*
 * Keeps the starting colours, the working colours and the list of ways, and copies colourings
 * between them. AddWay and RenderWay copy the working palette into a way and redraw its two
 * pictures; LoadWay and Refresh copy a way or the starting colours back into the working set. The
 * first way added fixes the picture sizes that drawPictures uses from then on. Wherever a palette
 * is copied, its colour list is rebuilt afterwards from the copy. WriteBody and ReadBody share one
 * field order and have to be changed together.
 */
#include "combo/ColorWayBook.h"

#include "combo/WayTileLayout.h"
#include "imaging/CompressedBlock.h"
#include "platform/BinaryStream.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <QPainter>

namespace {

using waytile::MaxTileSize;

// The bytes go out lowest first whatever the machine's own order: 300 is written as 2C 01 00 00. A
// short write counts as failure.
bool writeU32(QIODevice& file, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    return file.write(reinterpret_cast<const char*>(bytes), 4) == 4;
}

bool writeU16(QIODevice& file, uint16_t v)
{
    const uint8_t bytes[2] = { uint8_t(v), uint8_t(v >> 8) };
    return file.write(reinterpret_cast<const char*>(bytes), 2) == 2;
}

bool readU32(QIODevice& file, int32_t& value)
{
    uint8_t b[4];
    if (file.read(reinterpret_cast<char*>(b), 4) != 4)
        return false;
    // Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool readU16(QIODevice& file, uint16_t& value)
{
    uint8_t b[2];
    if (file.read(reinterpret_cast<char*>(b), 2) != 2)
        return false;
    value = uint16_t(b[0] | b[1] << 8);
    return true;
}

// Sizes are fixed by the first way kept, so a body without ways may hold 0.
bool sizeOk(int32_t v, bool ways) { return v >= (ways ? 1 : 0) && v <= MaxTileSize; }

// Rows are copied one at a time, so the block holds exactly PictureWidth * 3 bytes a row whatever
// the image's stride. The picture must be RGB888 and PictureWidth wide, as drawPictures and
// readPicture create it, or the copy would read the wrong bytes.
bool writePicture(QIODevice& file, const QImage& picture)
{
    const int rowBytes = waytile::PictureWidth * 3;
    std::vector<uint8_t> rows(size_t(rowBytes) * size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rows.data() + size_t(y) * size_t(rowBytes), picture.constScanLine(y), size_t(rowBytes));
    return WriteCompressedBlock(file, rows.data(), rows.size(), StorageModeZlib);
}

bool readPicture(QIODevice& file, QImage& picture, int height)
{
    picture = QImage(waytile::PictureWidth, height, QImage::Format_RGB888);
    // A height of 0 also gives a null image, and so a failed read. The height comes from the file,
    // which is why ReadBody limits it before getting here.
    if (picture.isNull())
        return false;
    const int rowBytes = waytile::PictureWidth * 3;
    std::vector<uint8_t> rows(size_t(rowBytes) * size_t(height));
    if (!ReadCompressedBlock(file, rows.data(), rows.size(), StorageModeZlib))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), rows.data() + size_t(y) * size_t(rowBytes), size_t(rowBytes));
    return true;
}


} // namespace

QColor PaletteColour(const TPalette& palette, int index)
{
    const uint32_t ref = palette.GetColorRef(index);
    return QColor(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
}

QList<QRgb> PaletteColourTable(const TPalette& palette)
{
    QList<QRgb> table(256);
    for (int e = 0; e < 256; ++e) {
        const uint32_t ref = palette.GetColorRef(e);
        table[e] = qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
    }
    return table;
}

void RebuildColors(TChoiceColor& colors, const TChoiceColor& list, const TPalette& palette)
{
    // Only the codes of list are used; the colours come from palette, which must already hold its
    // final entries. colors and list must be different objects, because colors is emptied before
    // list is read.
    colors.Clear();
    for (int i = 0; i < list.Count; ++i)
        colors.Add(palette, list.Codes[size_t(i)]);
}

bool TColorWayBook::AddWay(const QImage& image)
{
    if (int(Ways.size()) >= waytile::MaxWays)
        return false;
    auto way = std::make_unique<TImageData>();
    way->palette.Assign(WorkPalette);
    RebuildColors(way->colors, WorkColors, way->palette);
    // Later ways reuse these four sizes even when their image or number of colours differs, so the
    // pictures of one book share their dimensions. This has to come before drawPictures, which
    // creates the pictures at these sizes.
    if (Ways.empty()) {
        const QSize thumb = waytile::ThumbSize(image.width(), image.height());
        ThumbWidth = thumb.width();
        ThumbHeight = thumb.height();
        ImageTileHeight = waytile::ImageTileHeight(ThumbHeight, WorkColors.Count);
        ChipTileHeight = waytile::ChipTileHeight(WorkColors.Count);
    }
    drawPictures(*way, image);
    Ways.push_back(std::move(way));
    return true;
}

void TColorWayBook::Take(TColorWayBook& from)
{
    // Each palette is assigned before its list is rebuilt, since the rebuild reads the new
    // palette.
    BasePalette.Assign(from.BasePalette);
    RebuildColors(BaseColors, from.BaseColors, BasePalette);
    WorkPalette.Assign(from.WorkPalette);
    RebuildColors(WorkColors, from.WorkColors, WorkPalette);
    Ways = std::move(from.Ways);
    // A moved-from vector is only promised to be valid, so the clear makes sure it is empty. from
    // must be another book: taking a book from itself would drop its ways here.
    from.Ways.clear();
    ThumbWidth = from.ThumbWidth;
    ThumbHeight = from.ThumbHeight;
    ImageTileHeight = from.ImageTileHeight;
    ChipTileHeight = from.ChipTileHeight;
    StripWidth = from.StripWidth;
}

void TColorWayBook::RenderWay(int i, const QImage& image)
{
    if (i < 0 || i >= int(Ways.size()))
        return;
    TImageData& way = *Ways[size_t(i)];
    // The way's former colouring is overwritten, not merged, while the picture sizes stay. An
    // index out of range changes nothing.
    way.palette.Assign(WorkPalette);
    RebuildColors(way.colors, WorkColors, way.palette);
    drawPictures(way, image);
}

void TColorWayBook::LoadWay(int i)
{
    if (i < 0 || i >= int(Ways.size()))
        return;
    // The way itself stays untouched: edits to the working colours reach it only through
    // RenderWay.
    WorkPalette.Assign(Ways[size_t(i)]->palette);
    RebuildColors(WorkColors, Ways[size_t(i)]->colors, WorkPalette);
}

void TColorWayBook::Refresh()
{
    WorkPalette.Assign(BasePalette);
    RebuildColors(WorkColors, BaseColors, WorkPalette);
}

void TColorWayBook::drawPictures(TImageData& way, const QImage& image) const
{
    way.imagePicture = QImage(waytile::PictureWidth, ImageTileHeight, QImage::Format_RGB888);
    way.chipPicture = QImage(waytile::PictureWidth, ChipTileHeight, QImage::Format_RGB888);
    way.imagePicture.fill(Qt::white);
    way.chipPicture.fill(Qt::white);
    // The copy shares its pixels with image until setColorTable detaches it, so the caller's image
    // keeps its own colour table. Images that aren't Indexed8 are drawn with the colours they
    // have.
    QImage coloured = image;
    if (coloured.format() == QImage::Format_Indexed8) {
        QList<QRgb> table(256);
        for (int e = 0; e < 256; ++e)
            table[e] = PaletteColour(way.palette, e).rgb();
        coloured.setColorTable(table);
    }
    QPainter tile(&way.imagePicture);
    tile.drawImage(QRect(0, 0, ThumbWidth, ThumbHeight), coloured);
    QPainter chips(&way.chipPicture);
    // One pass paints both chip sets, so chip k stands for the same colour in the two pictures.
    for (int k = 0; k < way.colors.Count; ++k) {
        const QColor c = PaletteColour(way.palette, way.colors.Codes[size_t(k)]);
        tile.fillRect(QRect(waytile::SmallChip(k, ThumbHeight), QSize(10, 10)), c);
        chips.fillRect(QRect(waytile::LargeChip(k), QSize(25, 25)), c);
    }
}

bool TColorWayBook::WriteBody(QIODevice& file) const
{
    const uint16_t use = WorkPalette.GetUseColor();
    // The chain stops at the first write that fails. StripWidth is capped because ReadBody refuses
    // a larger one: a strip 5000 wide is stored as MaxTileSize.
    bool ok = writeU32(file, int32_t(Ways.size())) && writeU32(file, ThumbWidth) && writeU32(file, ThumbHeight)
        && writeU32(file, ImageTileHeight) && writeU32(file, ChipTileHeight) && writeU32(file, std::min(StripWidth, MaxTileSize))
        && writeU16(file, use) && WorkPalette.WriteToStream(file, 2) && WorkColors.WriteToStream(file);
    for (size_t i = 0; ok && i < Ways.size(); ++i) {
        // A way goes out as use count, palette, image picture, chip picture and colour list;
        // ReadBody takes them back in that order. The base palette and colours follow the last way
        // and have no count in front.
        const TImageData& way = *Ways[i];
        ok = writeU16(file, use) && way.palette.WriteToStream(file, 2) && writePicture(file, way.imagePicture)
            && writePicture(file, way.chipPicture) && way.colors.WriteToStream(file);
    }
    return ok && BasePalette.WriteToStream(file, 2) && BaseColors.WriteToStream(file);
}

// into is filled as the reading goes on and stays half filled after an error, so pass a new, empty
// book and use it only when 0 comes back. Ways are appended, so any already in into would remain
// in front.
TMessageCode TColorWayBook::ReadBody(QIODevice& file, int mode, TColorWayBook& into)
{
    int32_t count = 0;
    int32_t sizes[5] = {};
    // The count is checked before anything relies on it, which bounds the loop and the pictures it
    // allocates.
    if (!readU32(file, count) || count < 0 || count > waytile::MaxWays)
        return ErrReadFile;
    for (int32_t& size : sizes)
        if (!readU32(file, size) || !sizeOk(size, count > 0))
            return ErrReadFile;
    // Without ways sizeOk lets 0 pass, but the strip width must be at least 1 even then.
    if (sizes[4] < 1)
        return ErrReadFile;
    uint16_t use = 0;
    if (!readU16(file, use))
        return ErrReadFile;
    into.ThumbWidth = sizes[0];
    into.ThumbHeight = sizes[1];
    into.ImageTileHeight = sizes[2];
    into.ChipTileHeight = sizes[3];
    into.StripWidth = sizes[4];
    into.WorkPalette.SetUseColor(use);
    if (!into.WorkPalette.ReadFromStream(file, mode) || !into.WorkColors.ReadFromStream(file, mode))
        return ErrReadFile;
    for (int32_t i = 0; i < count; ++i) {
        auto way = std::make_unique<TImageData>();
        uint16_t wayUse = 0;
        if (!readU16(file, wayUse))
            return ErrReadFile;
        // The count comes ahead of the palette in the file and is set before the palette is read,
        // as for the working palette above.
        way->palette.SetUseColor(wayUse);
        if (!way->palette.ReadFromStream(file, mode)
            || !readPicture(file, way->imagePicture, into.ImageTileHeight)
            || !readPicture(file, way->chipPicture, into.ChipTileHeight) || !way->colors.ReadFromStream(file, mode))
            return ErrReadFile;
        into.Ways.push_back(std::move(way));
    }
    if (!into.BasePalette.ReadFromStream(file, mode) || !into.BaseColors.ReadFromStream(file, mode))
        return ErrReadFile;
    return 0;
}
