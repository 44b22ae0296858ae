// Reading the design-file container (the older layout is OldDesignFile.cpp).
#include "files/SarvikFile.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/FileProgress.h"
#include "files/SarvikFileDetail.h"
#include "foundation/ErrorLog.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"

#include <QImage>
#include <algorithm>
#include <new>
#include <vector>

namespace designfile {

namespace {

// Deflate never packs more than this many bytes into one.
constexpr uint64_t ZlibBestRatio = 1032;

// A count the vector refuses (length_error) and a plain lack of memory (bad_alloc) both come back
// as false, so no exception leaves the readers. On success the buffer holds n zero bytes.
bool allocate(std::vector<uint8_t>& buffer, uint64_t n)
{
    try {
        buffer.assign(size_t(n), 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

// The lowest byte of each raw colour is blue, the next green, the third red; the top byte is
// dropped. A raw value of 0x00112233 gives blue 0x33, green 0x22, red 0x11.
std::array<RGBQUAD, 256> PaletteQuads(const TPalette& palette)
{
    uint32_t raw[256];
    palette.GetRGBQuads(raw, 256);
    std::array<RGBQUAD, 256> quads {};
    for (size_t i = 0; i < 256; ++i)
        quads[i] = RGBQUAD { uint8_t(raw[i]), uint8_t(raw[i] >> 8), uint8_t(raw[i] >> 16), 0 };
    return quads;
}

qint64 BytesLeft(QIODevice& file)
{
    // A sequential device has no end to measure from, so only the bytes it can deliver now count.
    // For the others a position beyond the end gives 0, which keeps the unsigned cast in BlockFits
    // from wrapping.
    if (file.isSequential())
        return file.bytesAvailable();
    const qint64 left = file.size() - file.pos();
    return left > 0 ? left : 0;
}

bool BlockFits(QIODevice& file, uint64_t n, uint8_t mode)
{
    const uint64_t left = uint64_t(BytesLeft(file));
    // This mode is refused whatever the size, so a body in it fails before a buffer is allocated.
    if (mode == StorageModeLzw)
        return false;
    if (mode != StorageModeZlib)
        return n <= left;
    // The test for 4 bytes comes first because the subtraction is unsigned and would wrap. With
    // 104 bytes left the limit is 100 * 1032 + 64 = 103264 bytes; the 64 is slack for very small
    // blocks.
    return left >= 4 && n <= (left - 4) * ZlibBestRatio + 64;
}

bool SizeIsSane(int64_t width, int64_t height, uint16_t bpp)
{
    // Both sides are bounded before they are multiplied, and the product is formed in 64 bits.
    return width >= 1 && height >= 1 && width <= kit::MaxSide && height <= kit::MaxSide
        && width * height <= kit::MaxPixels && kit::IsSupportedDepth(bpp);
}

bool UnionSink::create(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette)
{
    return image_.Create(width, height, palette, bpp);
}

bool UnionSink::putRows(const uint8_t* rows, int32_t stride, bool bottomUp)
{
    return image_.PutRows(rows, stride, bottomUp);
}

// Needs create() first, since the block size comes from the image's own row length and height. The
// first row in the block is the top row. A failed allocation also gives false, which readContainer
// reports as ErrReadFile.
bool UnionSink::loadPixelBlock(QIODevice& file, uint8_t mode)
{
    const uint64_t n = uint64_t(image_.GetBytesPerLine()) * uint64_t(image_.Height);
    std::vector<uint8_t> block;
    if (!BlockFits(file, n, mode) || !allocate(block, n) || !ReadCompressedBlock(file, block.data(), n, mode))
        return false;
    return image_.PutRows(block.data(), image_.GetBytesPerLine(), false);
}

bool UnionSink::loadTiledBody(QIODevice& file, uint8_t mode)
{
    return image_.LoadFromStream(file, mode, BodyProgress());
}

bool SarvikSink::create(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette)
{
    return image_.Create(width, height, palette, bpp);
}

bool SarvikSink::putRows(const uint8_t* rows, int32_t stride, bool bottomUp)
{
    return image_.PutRows(rows, stride, bottomUp);
}

bool SarvikSink::loadPixelBlock(QIODevice& file, uint8_t mode)
{
    const uint64_t n = uint64_t(image_.GetBytesPerLine()) * uint64_t(image_.Height);
    // LoadPixels reads from the file itself, so the size check has to come before it.
    return BlockFits(file, n, mode) && image_.LoadPixels(file, mode);
}

// The tiles are decoded into a temporary union bitmap of the same size and depth, then copied
// across, so both images are in memory at once. The palette array is filled and passed on for 8
// bits only.
bool SarvikSink::loadTiledBody(QIODevice& file, uint8_t mode)
{
    TUnionBitmap body;
    RGBQUAD palette[256];
    const bool eight = image_.BitsPerPixel == 8;
    if (eight)
        image_.GetPalette(0, 256, palette);
    return body.Create(image_.Width, image_.Height, eight ? palette : nullptr, image_.BitsPerPixel)
        && body.LoadFromStream(file, mode, nullptr)
        && body.CopyToSarvik(image_, 0, 0, 0, 0, image_.Width, image_.Height, gdi::SRCCOPY);
}

namespace {

constexpr const char* Source = "File";

// Returns the code it was given, so a caller can log and return in one statement.
TMessageCode readLogged(TMessageCode code, int line)
{
    WriteErrorLog(code, QString::fromLatin1(Source), QStringLiteral("LoadFromSarvikFile"), line);
    return code;
}

// Versions 210 to 219: padded rows of 8-bit indices or B,G,R, read as one
// piece. A 16-bit header has no such body.
TMessageCode readPaddedRows(QIODevice& file, ImageSink& sink, int32_t width, int32_t height, uint16_t bpp)
{
    if (bpp != 8 && bpp != 24)
        return ErrReadFile;
    const int32_t stride = kit::bytesPerLineFor(width, bpp);
    const uint64_t n = uint64_t(stride) * uint64_t(height);
    std::vector<uint8_t> block;
    // Checked before the allocation, so a damaged size costs no memory.
    if (n > uint64_t(BytesLeft(file)))
        return ErrReadFile;
    if (!allocate(block, n))
        return readLogged(ErrNoMemory, __LINE__);
    if (file.read(reinterpret_cast<char*>(block.data()), qint64(n)) != qint64(n))
        return ErrReadFile;
    // Rows the image does not take are reported as a memory failure, not as a damaged file.
    return sink.putRows(block.data(), stride, false) ? 0 : readLogged(ErrNoMemory, __LINE__);
}

// Versions 220 and 221: one block of unpadded rows.
TMessageCode readPackedRows(QIODevice& file, ImageSink& sink, int32_t width, int32_t height, uint16_t bpp,
    uint8_t mode)
{
    // Rows follow each other without padding: 101 pixels at 24 bits take 303 bytes. The same
    // stride goes to putRows, which must not assume padded rows here.
    const int32_t stride = int32_t(int64_t(width) * (bpp / 8));
    const uint64_t n = uint64_t(stride) * uint64_t(height);
    std::vector<uint8_t> block;
    if (!BlockFits(file, n, mode))
        return ErrReadFile;
    if (!allocate(block, n))
        return readLogged(ErrNoMemory, __LINE__);
    if (!ReadCompressedBlock(file, block.data(), n, mode))
        return ErrReadFile;
    return sink.putRows(block.data(), stride, false) ? 0 : readLogged(ErrNoMemory, __LINE__);
}

// The least the body of this version can take from the file, checked before
// the image is made, so a damaged header never lays out a huge image.
bool bodyCanFit(QIODevice& file, uint16_t version, uint8_t type, int32_t width, int32_t height, uint16_t bpp,
    uint8_t mode)
{
    if (version < 220)
        return true;  // checked exactly when read
    if (version < 222)
        return BlockFits(file, uint64_t(width) * (bpp / 8) * uint64_t(height), mode);
    // Types 4 and 6 keep the single padded block in version 300 and later too. This condition must
    // match the one at the end of readContainer, or the wrong body kind is checked.
    if (version < 300 || type == 4 || type == 6)
        return BlockFits(file, uint64_t(kit::bytesPerLineFor(width, bpp)) * uint64_t(height), mode);
    // Tile size, level count and one blank flag per tile.
    const uint64_t tiles = uint64_t((width + 479) / 480) * uint64_t((height + 479) / 480);
    // Partial tiles count as whole ones: 1000 x 500 gives 3 * 2 = 6 tiles, so at least 14 bytes
    // must be left.
    return uint64_t(BytesLeft(file)) >= 8 + tiles;
}

bool depthAllowed(uint16_t version, uint16_t bpp)
{
    if (version < 220)
        return bpp == 8 || bpp == 24;
    return bpp == 8 || bpp == 16 || bpp == 24;
}

// Continues right behind the header that load() has read. The order is fixed by the file, and the
// palette must be complete before the thumbnail, whose 8-bit form takes its colours from it.
TMessageCode readContainer(QIODevice& file, TPalette& palette, DesignFileHeader& header, ImageSink* sink,
    uint8_t type, LumoraBitmap* thumbnail)
{
    if (header.Version > GetMaxFileVersion(type))
        return InfoNewerFileVersion;
    // Reads through this reader and directly from the file alternate below, so both must share one
    // file position.
    platform::BinaryReader in(file);
    const uint16_t useColor = in.u16();
    if (!in.ok() || useColor > 256)
        return ErrReadFile;
    palette.SetUseColor(useColor);
    // Both counts are tested after the palette read as well, in case it changed them; later code
    // works with 256 entries.
    if (!palette.ReadFromStream(file, PaletteLayoutFor(header.Version, type)) || palette.GetUseColor() > 256
        || palette.GetColorCount() > 256)
        return ErrReadFile;
    // Entry 1, the background, is always in use: a use colour of 0 would
    // give copies with no colours and pastes below the palette.
    palette.SetUseColor(std::max<uint16_t>(palette.GetUseColor(), 1));
    const uint16_t tagDepth = in.u16();
    if (!in.ok())
        return ErrReadFile;
    // The thumbnail has its own depth, apart from the image's. Skipped or read, it takes 80 * 100
    // = 8000 bytes at depth 8 and 24000 at any other depth.
    if (thumbnail) {
        if (!ReadBitmapTag(file, *thumbnail, tagDepth, palette))
            return ErrReadFile;
    } else if (!in.skip(tagDepth == 8 ? 8000 : 24000)) {
        return ErrReadFile;
    }
    const int32_t width = header.CanvasSize.Width;
    const int32_t height = header.CanvasSize.Height;
    // A zero side passes here, so a caller without an image can still read such a header;
    // SizeIsSane refuses it once a body is wanted.
    if (width < 0 || height < 0)
        return ErrReadFile;
    if (!sink)
        return 0;
    const uint16_t bpp = header.BitsPerPixel;
    // The order matters: bodyCanFit multiplies the sides and relies on them being positive and
    // bounded. Until all three pass, the caller's image is untouched.
    if (!depthAllowed(header.Version, bpp) || !SizeIsSane(width, height, bpp)
        || !bodyCanFit(file, header.Version, type, width, height, bpp, header.Storage))
        return ErrReadFile;
    const std::array<RGBQUAD, 256> quads = PaletteQuads(palette);
    if (!sink->create(width, height, bpp, bpp == 8 ? quads.data() : nullptr))
        return readLogged(ErrNoMemory, __LINE__);
    const uint16_t version = header.Version;
    if (version < 220)
        return readPaddedRows(file, *sink, width, height, bpp);
    if (version < 222)
        return readPackedRows(file, *sink, width, height, bpp, header.Storage);
    if (version < 300 || type == 4 || type == 6)
        return sink->loadPixelBlock(file, header.Storage) ? 0 : ErrReadFile;
    return sink->loadTiledBody(file, header.Storage) ? 0 : ErrReadFile;
}

// The header decides the layout. The older one gets neither type nor thumbnail, so no version
// limit is applied here and a thumbnail destination stays as it was.
TMessageCode load(QIODevice& file, TPalette& palette, DesignFileHeader& header, ImageSink* sink, uint8_t type,
    bool rowOrder, LumoraBitmap* thumbnail)
{
    if (!header.Read(file))
        return ErrReadFile;
    if (!header.IsContainer())
        return LoadOldLayout(file, palette, header, sink, rowOrder);
    return readContainer(file, palette, header, sink, type, thumbnail);
}

} // namespace
} // namespace designfile

TMessageCode LoadFromSarvikFile(QIODevice& file, TPalette& palette, DesignFileHeader& header, TUnionBitmap* image,
    uint8_t type, bool rowOrder, LumoraBitmap* thumbnail)
{
    if (!image)
        return designfile::load(file, palette, header, nullptr, type, rowOrder, thumbnail);
    designfile::UnionSink sink(*image);
    return designfile::load(file, palette, header, &sink, type, rowOrder, thumbnail);
}

// Has no thumbnail destination, so a container's thumbnail is skipped.
TMessageCode LoadFromSarvikFile(QIODevice& file, TPalette& palette, DesignFileHeader& header, TSarvikBitmap* image,
    uint8_t type, bool rowOrder)
{
    if (!image)
        return designfile::load(file, palette, header, nullptr, type, rowOrder, nullptr);
    designfile::SarvikSink sink(*image);
    return designfile::load(file, palette, header, &sink, type, rowOrder, nullptr);
}

bool ReadTBitmapTag(QIODevice& file, QImage& bitmap, uint16_t depth, const TPalette& palette)
{
    const bool eight = depth == 8;
    // Format_BGR888 has the byte order of the file, so rows can be read straight into the scan
    // lines.
    bitmap = QImage(TagWidth, TagHeight, eight ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (bitmap.isNull()) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("File"), QStringLiteral("ReadTBitmapTag"), __LINE__);
        return false;
    }
    if (eight) {
        const std::array<RGBQUAD, 256> quads = designfile::PaletteQuads(palette);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(quads[size_t(i)].red, quads[size_t(i)].green, quads[size_t(i)].blue);
        bitmap.setColorTable(table);
    }
    const qint64 rowBytes = eight ? TagWidth : TagWidth * 3;
    // Rows are not turned over. A short read stops at once and leaves the rows read so far in
    // bitmap.
    for (int y = 0; y < TagHeight; ++y)
        if (file.read(reinterpret_cast<char*>(bitmap.scanLine(y)), rowBytes) != rowBytes) {
            WriteErrorLog(ErrReadFile, QStringLiteral("File"), QStringLiteral("ReadTBitmapTag"), __LINE__);
            return false;
        }
    return true;
}

bool ReadBitmapTag(QIODevice& file, LumoraBitmap& destination, uint16_t depth, const TPalette& palette)
{
    QImage bitmap;
    if (!ReadTBitmapTag(file, bitmap, depth, palette))
        return false;
    const bool eight = depth == 8;
    const std::array<RGBQUAD, 256> quads = designfile::PaletteQuads(palette);
    // Any depth other than 8 becomes a 24-bit bitmap, matching the image just read. The file
    // already stands behind the thumbnail, even if this fails.
    if (!destination.Create(TagWidth, TagHeight, eight ? quads.data() : nullptr, eight ? 8 : 24))
        return false;
    HDC target = destination.GetDC();
    if (!target)
        return false;
    gdi::DeviceContext source(bitmap);
    const bool copied = gdi::BitBlt(*target, 0, 0, TagWidth, TagHeight, source, 0, 0, gdi::SRCCOPY);
    // The context is released before the result is returned, whether or not the copy worked.
    destination.ReleaseDC(target);
    return copied;
}
