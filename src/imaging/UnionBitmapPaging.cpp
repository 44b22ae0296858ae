// The page file, tile residency and the memory policy.
//
// Invariant: a tile's pixels and its page-file slot disagree only while the
// tile is resident; a Blank tile's slot is never read or written, and a slot
// that cannot be read back leaves the tile in the background colour with the
// failure reported, never stray bytes. A paged-out tile's buffer goes to a
// pool of buffers that the next tile of the same byte size takes over, so
// paging does not fault fresh memory in again; a pooled buffer is always
// overwritten whole (slot read or background fill) before it is used.
#include "imaging/UnionBitmap.h"
#include "imaging/UnionBitmapPool.h"

#include "platform/BinaryStream.h"
#include "platform/PositionalIO.h"
#include "platform/ProcessTempFolder.h"
#include "platform/kit/KitBitmapOps.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

static_assert(sizeof(off_t) == 8, "page-file offsets need a 64-bit off_t");

namespace {

constexpr int MaxNameAttempts = 1000;
constexpr QFileDevice::Permissions PageFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Load stamps of all union bitmaps come from one counter.
uint64_t loadStamp = 0;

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

// Tile buffers given back by page-outs, by byte size, for all union bitmaps.
// It holds at most an eighth of physical memory; beyond that a buffer is
// freed as before.
class TileBufferPool {
public:
    TileBufferPool()
    {
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
        limit_ = pages > 0 && pageSize > 0 ? size_t(pages) / 8 * size_t(pageSize) : DefaultLimit;
    }

    // A buffer of exactly `size` bytes with stale contents, or an empty one.
    kit::PixelBuffer take(size_t size)
    {
        std::lock_guard lock(mutex_);
        auto it = buffers_.find(size);
        if (it == buffers_.end() || it->second.empty())
            return {};
        kit::PixelBuffer buffer = std::move(it->second.back());
        it->second.pop_back();
        bytes_ -= buffer.capacity();
        ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
        return buffer;
    }

    void give(kit::PixelBuffer&& buffer)
    {
        if (buffer.empty())
            return;
        std::lock_guard lock(mutex_);
        if (bytes_ + buffer.capacity() > limit_)
            return;  // the caller's vector frees it
        bytes_ += buffer.capacity();
        // A pooled buffer belongs to no tile: reading it is a use after free.
        ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.size());
        buffers_[buffer.size()].push_back(std::move(buffer));
    }

    // Frees pooled buffers until at most `keep` bytes stay pooled; false
    // when none had to go.
    bool shrinkTo(size_t keep)
    {
        std::vector<kit::PixelBuffer> dropped;
        {
            std::lock_guard lock(mutex_);
            for (auto it = buffers_.begin(); it != buffers_.end() && bytes_ > keep;) {
                std::vector<kit::PixelBuffer>& list = it->second;
                while (!list.empty() && bytes_ > keep) {
                    bytes_ -= list.back().capacity();
                    dropped.push_back(std::move(list.back()));
                    list.pop_back();
                }
                it = list.empty() ? buffers_.erase(it) : std::next(it);
            }
        }
        for (kit::PixelBuffer& buffer : dropped)
            ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
        return !dropped.empty();
    }

private:
    static constexpr size_t DefaultLimit = size_t(256) << 20;
    std::mutex mutex_;
    std::unordered_map<size_t, std::vector<kit::PixelBuffer>> buffers_;
    size_t bytes_ = 0;
    size_t limit_ = DefaultLimit;
};

TileBufferPool& tileBufferPool()
{
    // Never destroyed: a union bitmap may page out during static destruction.
    static TileBufferPool* pool = new TileBufferPool;
    return *pool;
}

} // namespace

int32_t unionpool::LiveImages(int32_t change)
{
    static std::atomic<int32_t> count {0};
    return count += change;
}

// A freed image's buffers, and the heap pages the allocator keeps after the
// frees, go back to the system: designers open and close many designs in a
// day. While other images live, a few of the buffers stay pooled: a pasted
// piece and its mask are made and dropped again and again, and fresh memory
// costs a page fault per 4 KB on its first write, many times what the write
// itself costs. The heap is trimmed only when buffers went: a trim also
// hands back the pages of every free heap block, and the next allocations
// (a pasted piece's tile records, the next clipboard block) would fault on
// all of them again.
void TUnionBitmap::returnPooledMemory()
{
    constexpr size_t RetainedBytes = size_t(64) << 20;
    const bool others = unionpool::LiveImages(0) > 0;
    if (tileBufferPool().shrinkTo(others ? RetainedBytes : 0) || !others)
        ::malloc_trim(0);
}

namespace {

// The tile's pixels go to the pool; the tile is left as Free leaves it.
void releasePixels(TSarvikBitmap& bitmap)
{
    kit::PixelBuffer buffer;
    buffer.swap(bitmap.KitHandle.pixels);
    bitmap.Free();
    tileBufferPool().give(std::move(buffer));
}

// Makes `bitmap` what Create (width, height, palette, bpp) makes, over a pooled
// buffer of the right size instead of a zero-filled new one. Create lays down
// the header and palette on a 1 x 1 bitmap; only the size fields differ.
bool createOver(TSarvikBitmap& bitmap, int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp,
    kit::PixelBuffer& buffer)
{
    if (!bitmap.Create(1, 1, palette, bpp))
        return false;
    kit::KitBitmap& handle = bitmap.KitHandle;
    handle.width = width;
    handle.height = height;
    handle.bytesPerLine = kit::bytesPerLineFor(width, bpp);
    handle.pixels.swap(buffer);
    bitmap.Width = width;
    bitmap.Height = height;
    return true;
}

// Gives a non-resident tile pixels at the image's depth (a tile of another
// depth would not match its slot). Zeroed as Create leaves them, or, for a
// caller that overwrites every byte at once, as they come (a pooled buffer's
// stale bytes, or fresh memory never cleared).
bool makeTilePixels(TUnionBitmap& image, int32_t tile, int32_t level, const RGBQUAD* palette, bool zeroed)
{
    image.MakeRoomForTile(tile, level);
    const TileRect& rect = image.TileRects[level][size_t(tile)];
    const size_t size = image.TileStates[level][size_t(tile)].ByteSize;
    const uint16_t bpp = image.BitsPerPixel;
    const RGBQUAD* tilePalette = bpp == 8 ? palette : nullptr;
    TSarvikBitmap& bitmap = *image.Tiles[level][size_t(tile)];
    if (!HasPixels(bitmap) && size_t(kit::bytesPerLineFor(rect.width(), bpp)) * size_t(rect.height()) == size) {
        kit::PixelBuffer buffer = tileBufferPool().take(size);
        if (!buffer.empty()) {
            if (zeroed)
                std::memset(buffer.data(), 0, buffer.size());
            if (createOver(bitmap, rect.width(), rect.height(), tilePalette, bpp, buffer))
                return true;
            tileBufferPool().give(std::move(buffer));
            return false;
        }
    }
    return bitmap.CreateWithResolution(rect.width(), rect.height(), -1, tilePalette,
               zeroed ? kit::MemoryConventional : kit::MemoryNoClear, bpp)
        && bitmap.KitHandle.pixels.size() == size;
}

// Zeroes the bytes of each row past its last whole pixel byte, as a new
// bitmap has them; a fill then sets the pixels (and the pixel bits of a
// shared last byte) only.
void clearRowPadding(kit::KitBitmap& bitmap)
{
    const size_t used = size_t(bitmap.width) * bitmap.bitsPerPixel / 8;
    if (!bitmap.allocated || used >= size_t(bitmap.bytesPerLine))
        return;
    for (int32_t y = 0; y < bitmap.height; ++y)
        std::memset(bitmap.row(y) + used, 0, size_t(bitmap.bytesPerLine) - used);
}

} // namespace

void unionpool::PoolTileBuffers(TUnionBitmap& image)
{
    for (auto& level : image.Tiles)
        for (auto& tile : level)
            if (tile && HasPixels(*tile))
                releasePixels(*tile);
}

QString TUnionBitmap::makePageFileName() const
{
    const QString folder = platform::processTempFolder();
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
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered, PageFilePermissions)) {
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

bool TUnionBitmap::ensurePageFile()
{
    if (PageFile)
        return true;
    if (pageFileSize_ <= 0)
        return false;
    // One attempt: a file that cannot be made now is reported as Create's would be.
    const int64_t size = pageFileSize_;
    pageFileSize_ = 0;
    return openPageFile(size);
}

void TUnionBitmap::closePageFile()
{
    pageFileSize_ = 0;
    if (!PageFile)
        return;
    PageFile->close();
    PageFile->remove();
    PageFile.reset();
}

bool TUnionBitmap::IsTileAllocated(int32_t tile, int32_t level) const
{
    return validTile(tile, level) && HasPixels(*Tiles[level][size_t(tile)]);
}

bool TUnionBitmap::AllocateTile(int32_t tile, int32_t level, const RGBQUAD* palette)
{
    if (!validTile(tile, level))
        return false;
    // The caller writes the tile: a stored body waiting for it is stale now.
    if (!storedBodies_[level].empty())
        std::vector<uint8_t>().swap(storedBodies_[level][size_t(tile)]);
    if (!makeTilePixels(*this, tile, level, palette, true))
        return false;
    Tiles[level][size_t(tile)]->PaletteStamp = paletteStamp_;
    return true;
}

bool TUnionBitmap::AllocateTileUncleared(int32_t tile, int32_t level)
{
    if (!validTile(tile, level))
        return false;
    if (!storedBodies_[level].empty())
        std::vector<uint8_t>().swap(storedBodies_[level][size_t(tile)]);
    if (!makeTilePixels(*this, tile, level, Palette.get(), false))
        return false;
    Tiles[level][size_t(tile)]->PaletteStamp = paletteStamp_;
    return true;
}

bool TUnionBitmap::LoadTile(int32_t tile, int32_t level)
{
    if (!validTile(tile, level))
        return false;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    if (HasPixels(bitmap)) {
        syncTilePalette(bitmap);
        return true;
    }
    return ReloadTile(tile, level, BackgroundColor);
}

bool TUnionBitmap::ReloadTile(int32_t tile, int32_t level, uint32_t color)
{
    if (!validTile(tile, level))
        return false;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    const TileState& state = TileStates[level][size_t(tile)];
    const TileRect whole {0, 0, TileRects[level][size_t(tile)].width(), TileRects[level][size_t(tile)].height()};
    // Every road below overwrites every byte, so a pooled buffer needs no clearing.
    if (HasPixels(bitmap))
        syncTilePalette(bitmap);
    else if (makeTilePixels(*this, tile, level, Palette.get(), false))
        bitmap.PaletteStamp = paletteStamp_;
    else
        return false;
    if (inflateStoredBody(tile, level))
        return true;
    if (state.Blank) {
        clearRowPadding(bitmap.KitHandle);
        fillTile(bitmap, BitsPerPixel <= 8 ? BackgroundColor : color, whole);
        return true;
    }
    kit::PixelBuffer& pixels = bitmap.KitHandle.pixels;
    if (ensurePageFile() && pixels.size() == state.ByteSize
        && platform::readFullyAt(PageFile->handle(), pixels.data(), pixels.size(), int64_t(state.PageOffset)))
        return true;
    fileError_ = true;
    clearRowPadding(bitmap.KitHandle);
    fillTile(bitmap, BackgroundColor, whole);
    return false;
}

bool TUnionBitmap::PageOutTile(int32_t tile, int32_t level)
{
    if (!validTile(tile, level))
        return false;
    TSarvikBitmap& bitmap = *Tiles[level][size_t(tile)];
    if (!HasPixels(bitmap))
        return true;
    const TileState& state = TileStates[level][size_t(tile)];
    if (!state.Blank) {
        const kit::PixelBuffer& pixels = bitmap.KitHandle.pixels;
        if (!ensurePageFile() || pixels.size() != state.ByteSize
            || !platform::writeFullyAt(PageFile->handle(), pixels.data(), pixels.size(), int64_t(state.PageOffset))) {
            fileError_ = true;
            return false;
        }
    }
    releasePixels(bitmap);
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
