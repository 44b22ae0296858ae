// One layer record of the layer section. All numbers little-endian:
//   u32 name length   version >= 302: UTF-16 code units; below: bytes
//   name              UTF-16LE, or the legacy ANSI code page (CP949); no terminator
//   u8 visible, u8 has-mask flag
//   i32 width, i32 height, u8 bits per pixel (8 or 24)
//   image body        version >= 300: tiled image body; below: whole-bitmap body
//   mask body         only for a layer with a mask object, same form
// Bodies are storage mode 2 (zlib). Whether a mask body follows is decided by
// the layer's mask object (every layer but the bottom one has one), never by
// the has-mask byte, which is only stored.
//
// A record read from a file is checked before anything is allocated for it:
// the name length against a bound and the bytes left, the size and depth
// against the design; a whole-bitmap body's stored length against the bytes
// left and what it can inflate to.
#include "imaging/VQLayer.h"

#include "foundation/StatusProgress.h"
#include "imaging/CompressedBlock.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QIODevice>
#include <QtEndian>

namespace {

constexpr uint8_t BodyMode = StorageModeZlib;
constexpr uint32_t TransparentIndexMask = 0x010000FF;  // palette index 255
constexpr uint32_t TransparentBitMask = 0xFFFFFF;
constexpr uint32_t DesignBackgroundIndex = 0x01000001;  // palette index 1
// Deflate cannot shrink data by more than this, so a stored length this many
// times smaller than the bitmap cannot be its body.
constexpr uint64_t MaxDeflateRatio = 1032;

bool tiledBodies(int32_t version)
{
    return version >= 300;
}

bool utf16Names(int32_t version)
{
    return version >= 302;
}

// Whether a record of the version carries the name whole.
bool nameFitsRecord(const QString& name, int32_t version)
{
    const qsizetype length = utf16Names(version) ? name.size() : platform::encodeAnsi(name).size();
    return uint64_t(length) <= VQLayer::MaxNameLength;
}

// Whether a whole-bitmap body of n bytes can start here: its stored length
// fits the bytes left and can inflate to n.
bool oldBodyFits(QIODevice& file, uint64_t n)
{
    uchar head[4];
    if (file.peek(reinterpret_cast<char*>(head), 4) != 4)
        return false;
    const uint64_t stored = qFromLittleEndian<uint32_t>(head);
    const qint64 left = file.isSequential() ? file.bytesAvailable() : file.size() - file.pos();
    if (stored > n || qint64(stored) > left - 4)
        return false;
    return stored == n || n <= stored * MaxDeflateRatio + 64;
}

} // namespace

// ---- writing ---------------------------------------------------------------------

bool VQLayer::NameFits(const QString& name)
{
    return uint64_t(name.size()) <= MaxNameLength && uint64_t(platform::encodeAnsi(name).size()) <= MaxNameLength;
}

bool VQLayer::WriteToLayerFile(QIODevice& file, bool isCurrent, int32_t version, bool bottom,
    TStatusProgress* progress)
{
    return writeRecord(file, isCurrent, version, nullptr, bottom, progress);
}

bool VQLayer::WriteRectToLayerFile(QIODevice& file, bool isCurrent, int32_t version, const QRect& rect, bool bottom,
    TStatusProgress* progress)
{
    return writeRecord(file, isCurrent, version, &rect, bottom, progress);
}

namespace {

// A mask that covers everywhere, for a record that must carry a mask body
// but whose layer has no mask.
bool makeCoveringMask(TUnionBitmap& mask, const TUnionBitmap& image, int32_t width, int32_t height)
{
    const bool eightBit = image.BitsPerPixel == 8;
    if (!mask.Create(width, height, eightBit ? image.Palette.get() : nullptr, eightBit ? 8 : 1))
        return false;
    mask.FillRect(eightBit ? 0x01000000 : 0, 0, 0, width, height);
    return true;
}

} // namespace

bool VQLayer::writeRecord(QIODevice& file, bool isCurrent, int32_t version, const QRect* rect, bool bottom,
    TStatusProgress* progress)
{
    // A name the reader would refuse is never written: the whole design
    // would not open again.
    if (!Image || Image->Tiles[0].empty() || !nameFitsRecord(Name, version))
        return false;
    platform::BinaryWriter writer(file);
    if (utf16Names(version)) {
        writer.u32(uint32_t(Name.size()));
        writer.utf16(Name);
    } else {
        const QByteArray bytes = platform::encodeAnsi(Name);
        writer.u32(uint32_t(bytes.size()));
        writer.bytes(bytes);
    }
    writer.u8(Visible);
    writer.u8(HasMask);
    writer.i32(rect ? rect->width() : Image->Width);
    writer.i32(rect ? rect->height() : Image->Height);
    writer.u8(uint8_t(Image->BitsPerPixel));
    if (!writer.ok())
        return false;
    const bool whole = !tiledBodies(version);
    TUnionBitmap covering;
    TUnionBitmap* mask = bottom ? nullptr : Mask.get();
    if (!bottom && !mask) {
        if (!makeCoveringMask(covering, *Image, rect ? rect->width() : Image->Width,
                rect ? rect->height() : Image->Height))
            return false;
        mask = &covering;
    }
    TProgressParts parts(progress, mask ? 2 : 1);
    for (TUnionBitmap* body : {Image.get(), mask}) {
        if (!body)
            continue;
        parts.Next(1);
        const bool written = rect && body != &covering
            ? body->SaveRectToStream(file, BodyMode,
                  TileRect {rect->x(), rect->y(), rect->x() + rect->width(), rect->y() + rect->height()}, whole,
                  progress)
            : body->SaveToStream(file, BodyMode, whole, progress);
        if (!written)
            return false;
    }
    if (!isCurrent)
        PageOut();
    return true;
}

// ---- reading ---------------------------------------------------------------------

bool VQLayer::ReadFromLayerFile(QIODevice& file, int32_t version, const RGBQUAD* palette, const TLayerDesign& design,
    TMessageCode& error)
{
    error = ErrReadFile;
    platform::BinaryReader reader(file);
    const uint32_t length = reader.u32();
    if (!reader.ok() || length > MaxNameLength)
        return false;
    Name = utf16Names(version) ? reader.utf16(length) : platform::decodeAnsi(reader.bytes(length));
    if (!reader.ok())
        return false;
    TempFileName = MakeLayerTempName();
    Visible = reader.u8();
    HasMask = reader.u8();
    const int32_t width = reader.i32();
    const int32_t height = reader.i32();
    const uint16_t bpp = reader.u8();
    if (!reader.ok() || (bpp != 8 && bpp != 24) || (bpp == 8 && !palette))
        return false;
    if ((design.BitsPerPixel && bpp != design.BitsPerPixel) || (design.Width && width != design.Width)
        || (design.Height && height != design.Height) || width <= 0 || height <= 0
        || !TUnionBitmap::SizeFits(width, height, bpp))
        return false;
    return tiledBodies(version) ? readImageBody(file, width, height, bpp, palette, design.PagedOut, error)
                                : readOldImageBody(file, width, height, bpp, palette, error);
}

namespace {

// Past one stored block of the bodies' mode (see CompressedBlock.h): its u32
// length, then that many bytes, never more than an uncompressed block of
// `most` bytes takes.
bool skipBlock(platform::BinaryReader& reader, uint64_t most)
{
    const uint32_t stored = reader.u32();
    return reader.ok() && stored <= most && reader.skip(qint64(stored));
}

// Past a tiled body (see UnionBitmap.h) of a width x height image: the tile
// size and level count, one blank flag per tile, then one block per
// non-blank tile on every level.
bool skipTiledBody(platform::BinaryReader& reader, int32_t width, int32_t height, uint16_t bpp)
{
    constexpr uint32_t TileSide = 480, Levels = 4;
    const uint32_t tileSide = reader.u32();
    const uint32_t levels = reader.u32();
    const int64_t columns = (int64_t(width) + TileSide - 1) / TileSide;
    const int64_t tiles = columns * ((int64_t(height) + TileSide - 1) / TileSide);
    if (!reader.ok() || tileSide != TileSide || levels != Levels || tiles > reader.remaining())
        return false;
    const QByteArray blank = reader.bytes(tiles);
    if (!reader.ok())
        return false;
    const uint64_t tileBytes = uint64_t(kit::bytesPerLineFor(int32_t(TileSide), bpp)) * TileSide;
    for (uint32_t level = 0; level < Levels; ++level)
        for (const char flag : blank)
            if (flag == 0 && !skipBlock(reader, tileBytes))
                return false;
    return true;
}

} // namespace

bool VQLayer::SkipLayerRecord(QIODevice& file, int32_t version, bool withMask)
{
    platform::BinaryReader reader(file);
    const uint32_t length = reader.u32();
    if (!reader.ok() || length > MaxNameLength || !reader.skip(qint64(length) * (utf16Names(version) ? 2 : 1)))
        return false;
    reader.u8();  // visible
    reader.u8();  // has-mask flag
    const int32_t width = reader.i32();
    const int32_t height = reader.i32();
    const uint16_t bpp = reader.u8();
    if (!reader.ok() || (bpp != 8 && bpp != 24) || !TUnionBitmap::SizeFits(width, height, bpp))
        return false;
    // The image body, then the mask body (8-bit, or 1-bit beside colours).
    const uint16_t depths[2] = { bpp, uint16_t(bpp == 8 ? 8 : 1) };
    for (int body = 0; body < (withMask ? 2 : 1); ++body) {
        const uint16_t depth = depths[body];
        const bool skipped = tiledBodies(version)
            ? skipTiledBody(reader, width, height, depth)
            : skipBlock(reader, uint64_t(kit::bytesPerLineFor(width, depth)) * uint64_t(height));
        if (!skipped)
            return false;
    }
    return true;
}

bool VQLayer::createBitmaps(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette,
    bool maskBackground)
{
    const bool eightBit = bpp == 8;
    if (!Image->Create(width, height, eightBit ? palette : nullptr, eightBit ? 8 : 24))
        return false;
    // Blank tiles of the file held the design's background.
    Image->SetBackgroundColor(eightBit ? DesignBackgroundIndex : 0xFFFFFF);
    if (!Mask)
        return true;
    if (!Mask->Create(width, height, eightBit ? palette : nullptr, eightBit ? 8 : 1))
        return false;
    if (maskBackground)
        Mask->SetBackgroundColor(eightBit ? TransparentIndexMask : TransparentBitMask);
    return true;
}

bool VQLayer::readImageBody(QIODevice& file, int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette,
    bool pagedOut, TMessageCode& error)
{
    if (!createBitmaps(width, height, bpp, palette, true)) {
        error = ErrNoMemory;
        return false;
    }
    error = ErrReadFile;
    return Image->LoadFromStream(file, BodyMode, nullptr, pagedOut)
        && (!Mask || Mask->LoadFromStream(file, BodyMode, nullptr, pagedOut));
}

bool VQLayer::readOldImageBody(QIODevice& file, int32_t width, int32_t height, uint16_t bpp,
    const RGBQUAD* palette, TMessageCode& error)
{
    if (!createBitmaps(width, height, bpp, palette, false)) {
        error = ErrNoMemory;
        return false;
    }
    const bool eightBit = bpp == 8;
    for (TUnionBitmap* target : {Image.get(), Mask.get()}) {
        if (!target)
            continue;
        const uint16_t depth = target == Image.get() ? (eightBit ? 8 : 24) : (eightBit ? 8 : 1);
        error = ErrReadFile;
        if (!oldBodyFits(file, uint64_t(kit::bytesPerLineFor(width, depth)) * uint64_t(height)))
            return false;
        TSarvikBitmap whole;
        if (!whole.Create(width, height, eightBit ? palette : nullptr, depth)) {
            error = ErrNoMemory;
            return false;
        }
        if (!whole.LoadPixels(file, BodyMode))
            return false;
        if (!target->AssignFromSarvik(whole, gdi::SRCCOPY)) {
            error = ErrNoMemory;
            return false;
        }
    }
    return true;
}
