// The page file, tile residency and the memory policy.
//
// Invariant: a tile's pixels and its page-file slot disagree only while the
// tile is resident; a Blank tile's slot is never read or written, and a slot
// that cannot be read back leaves the tile in the background colour with the
// failure reported, never stray bytes.
#include "imaging/UnionBitmap.h"

#include "platform/BinaryStream.h"
#include "platform/UserFolders.h"
#include "platform/kit/KitBitmapOps.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxNameAttempts = 1000;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Load stamps of all union bitmaps come from one counter.
uint64_t loadStamp = 0;

bool hasPixels(const TSarvikBitmap& bitmap)
{
    return bitmap.KitHandle.allocated && !bitmap.KitHandle.pixels.empty();
}

struct PixelValue {
    uint8_t bytes[4] {};
    int size = 1;  // bytes per pixel; 0 for depths below 8
    uint8_t index = 0;  // value for depths below 8
};

PixelValue pixelFor(uint32_t color, int bpp, const RGBQUAD* palette)
{
    PixelValue v;
    const bool isIndex = kit::isPaletteIndexColor(color);
    if (bpp >= 16) {
        if (isIndex && palette)
            color = palette[color & 0xFF].red | palette[color & 0xFF].green << 8 | palette[color & 0xFF].blue << 16;
        v.bytes[0] = uint8_t(color >> 16);
        v.bytes[1] = uint8_t(color >> 8);
        v.bytes[2] = uint8_t(color);
        v.bytes[3] = 0xFF;
        v.size = bpp / 8;
        return v;
    }
    if (bpp == 8) {
        // Palette images take the low byte as the index, as GetPixel reads it back.
        v.bytes[0] = uint8_t(color);
        return v;
    }
    v.size = 0;
    if (bpp == 1)
        v.index = isIndex ? (color & 1)
                          : ((int(color & 0xFF) + int((color >> 8) & 0xFF) + int((color >> 16) & 0xFF)) / 3 >= 128);
    else
        v.index = uint8_t(color & 0x0F);
    return v;
}

void fillBits(uint8_t* row, int32_t left, int32_t right, int bpp, uint8_t value)
{
    if (bpp == 1) {
        for (int32_t x = left; x < right;) {
            uint8_t& byte = row[x >> 3];
            if ((x & 7) == 0 && right - x >= 8) {
                byte = value ? 0xFF : 0x00;
                x += 8;
                continue;
            }
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            byte = value ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
            ++x;
        }
        return;
    }
    for (int32_t x = left; x < right; ++x) {
        uint8_t& byte = row[x >> 1];
        byte = (x & 1) ? uint8_t((byte & 0xF0) | value) : uint8_t((byte & 0x0F) | (value << 4));
    }
}

} // namespace

QString TUnionBitmap::makePageFileName() const
{
    const QString folder = platform::tempFolder();
    if (folder.isEmpty())
        return QString();
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        const QString number =
            QString::number(QRandomGenerator::global()->bounded(0x100000), 16).toUpper().rightJustified(5, u'0');
        const QString name = folder + QStringLiteral("/TU") + number + QStringLiteral(".tub");
        if (!QFile::exists(name))
            return name;
    }
    return QString();
}

bool TUnionBitmap::openPageFile(int64_t size)
{
    for (int attempt = 0; attempt < MaxNameAttempts && !PageFileName.isEmpty(); ++attempt) {
        auto file = std::make_unique<QFile>(PageFileName);
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered, OwnerOnly)) {
            PageFile = std::move(file);
            platform::BinaryWriter writer(*PageFile);
            writer.write("TUH", 4);
            writer.u32(uint32_t(HeaderSize));
            writer.i32(Width);
            writer.i32(Height);
            writer.u16(BitsPerPixel);
            if (!PageFile->resize(size) || !writer.ok() || !PageFile->seek(0))
                fileError_ = true;
            return !fileError_;
        }
        if (!QFile::exists(PageFileName))
            break;
        // Someone else's file has this name: never open it, take another.
        PageFileName = makePageFileName();
    }
    fileError_ = true;
    return false;
}

void TUnionBitmap::closePageFile()
{
    if (!PageFile)
        return;
    PageFile->close();
    PageFile->remove();
    PageFile.reset();
}

bool TUnionBitmap::IsTileAllocated(int32_t tile, int32_t level) const
{
    return validTile(tile, level) && hasPixels(*Tiles[level][size_t(tile)]);
}

bool TUnionBitmap::AllocateTile(int32_t tile, int32_t level, const RGBQUAD* palette)
{
    if (!validTile(tile, level))
        return false;
    MakeRoomForTile(tile, level);
    const TileRect& rect = TileRects[level][size_t(tile)];
    // At the image's own depth: a tile of another depth would not match its slot.
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    return bitmap.Create(rect.width(), rect.height(), BitsPerPixel == 8 ? palette : nullptr, BitsPerPixel)
        && bitmap.KitHandle.pixels.size() == TileStates[level][size_t(tile)].ByteSize;
}

bool TUnionBitmap::LoadTile(int32_t tile, int32_t level)
{
    if (!validTile(tile, level))
        return false;
    if (hasPixels(*Tiles[level][size_t(tile)]))
        return true;
    return ReloadTile(tile, level, BackgroundColor);
}

bool TUnionBitmap::ReloadTile(int32_t tile, int32_t level, uint32_t color)
{
    if (!validTile(tile, level))
        return false;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    const TileState& state = TileStates[level][size_t(tile)];
    const TileRect whole {0, 0, TileRects[level][size_t(tile)].width(), TileRects[level][size_t(tile)].height()};
    if (!hasPixels(bitmap) && !AllocateTile(tile, level, Palette.get()))
        return false;
    if (state.Blank) {
        fillTile(bitmap, BitsPerPixel <= 8 ? BackgroundColor : color, whole);
        return true;
    }
    std::vector<uint8_t>& pixels = bitmap.KitHandle.pixels;
    if (PageFile && pixels.size() == state.ByteSize && PageFile->seek(qint64(state.PageOffset))
        && PageFile->read(reinterpret_cast<char*>(pixels.data()), qint64(pixels.size())) == qint64(pixels.size()))
        return true;
    fileError_ = true;
    fillTile(bitmap, BackgroundColor, whole);
    return false;
}

bool TUnionBitmap::PageOutTile(int32_t tile, int32_t level)
{
    if (!validTile(tile, level))
        return false;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    if (!hasPixels(bitmap))
        return true;
    const TileState& state = TileStates[level][size_t(tile)];
    if (!state.Blank) {
        const std::vector<uint8_t>& pixels = bitmap.KitHandle.pixels;
        if (!PageFile || pixels.size() != state.ByteSize || !PageFile->seek(qint64(state.PageOffset))
            || PageFile->write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size()))
                != qint64(pixels.size())) {
            fileError_ = true;
            return false;
        }
    }
    bitmap.Free();
    return true;
}

bool TUnionBitmap::PageOutLevel(int32_t level)
{
    if (level < 0 || level >= LevelCount)
        return false;
    bool ok = true;
    std::vector<ResidencyRecord>& list = ResidencyLists[level];
    while (!list.empty()) {
        const int32_t tile = list.back().Tile;
        list.pop_back();
        if (validTile(tile, level)) {
            TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
            if (bitmap.KitHandle.rowAccess > 0)
                kit::EndRowAccess(bitmap.KitHandle);
            bitmap.Busy = 0;
        }
        ok = PageOutTile(tile, level) && ok;
    }
    return ok;
}

bool TUnionBitmap::PageOutAll()
{
    bool ok = true;
    for (int32_t level = 0; level < LevelCount; ++level)
        ok = PageOutLevel(level) && ok;
    return ok;
}

void TUnionBitmap::MakeRoomForTile(int32_t tile, int32_t level)
{
    const ResidencyRecord record {tile % TileColumns, tile / TileColumns, tile, ++loadStamp};
    if (MemoryPolicyPending) {
        // No Windows 9x resource heap here: tiles stay resident until paged out.
        PlatformId = 2;
        ResourceCheck = 0;
        std::fill(std::begin(LevelTileLimits), std::end(LevelTileLimits), INT32_MAX);
        MemoryPolicyPending = 0;
    }
    std::vector<ResidencyRecord>& list = ResidencyLists[level];
    while (!list.empty() && int64_t(list.size()) >= LevelTileLimits[level])
        if (!EvictOldestTile(level))
            break;
    list.push_back(record);
}

bool TUnionBitmap::EvictOldestTile(int32_t level)
{
    std::vector<ResidencyRecord>& list = ResidencyLists[level];
    if (list.empty())
        return false;
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].Stamp < list[i + 1].Stamp)
            std::swap(list[i], list[i + 1]);
    // The smallest stamp is now last; a busy tile is passed over.
    size_t candidate = list.size();
    for (size_t i = list.size(); i-- > 0;)
        if (!Tiles[level][size_t(list[i].Tile)]->Busy) {
            candidate = i;
            break;
        }
    if (candidate == list.size())
        return false;
    const int32_t tile = list[candidate].Tile;
    list.erase(list.begin() + std::ptrdiff_t(candidate));
    PageOutTile(tile, level);
    return true;
}

void TUnionBitmap::fillTile(TSarvikBitmap& tile, uint32_t color, const TileRect& area) const
{
    kit::KitBitmap& bmp = tile.KitHandle;
    if (!bmp.allocated)
        return;
    const int32_t left = std::max(area.left, 0), right = std::min(area.right, bmp.width);
    const int32_t top = std::max(area.top, 0), bottom = std::min(area.bottom, bmp.height);
    if (left >= right || top >= bottom)
        return;
    const PixelValue value = pixelFor(color, bmp.bitsPerPixel, Palette.get());
    if (value.size == 0) {
        for (int32_t y = top; y < bottom; ++y)
            fillBits(bmp.row(y), left, right, bmp.bitsPerPixel, value.index);
        return;
    }
    const size_t start = size_t(left) * size_t(value.size);
    const size_t bytes = size_t(right - left) * size_t(value.size);
    uint8_t* first = bmp.row(top) + start;
    if (value.size == 1) {
        for (int32_t y = top; y < bottom; ++y)
            std::memset(bmp.row(y) + start, value.bytes[0], bytes);
        return;
    }
    for (size_t i = 0; i < bytes; i += size_t(value.size))
        std::memcpy(first + i, value.bytes, size_t(value.size));
    for (int32_t y = top + 1; y < bottom; ++y)
        std::memcpy(bmp.row(y) + start, first, bytes);
}
