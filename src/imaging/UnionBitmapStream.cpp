// Image bodies of the union bitmap in the program's own files: the tiled body
// (every preview level stored, so a design reopens with them ready) and the
// pixel body of the whole image.
//
// Invariant: the level-0 blank flags, written before any pixels, decide on
// every level which tiles have a body; the reader reads exactly the bodies the
// flags announce, each into a tile of the size its own grid gives, and a tile
// it marks blank holds the background colour. A read that fails part-way
// leaves every tile blank, as a new image has them: never a mix of the file's
// tiles and the background. Level 0 is inflated as it is read (or, for a body
// that leaves memory at once, checked and kept as stored); a preview level
// tile keeps its stored block until it is first loaded, so a tile is either
// resident, or has a stored block, or lies in its page-file slot.
#include "imaging/UnionBitmap.h"

#include "foundation/StatusProgress.h"
#include "imaging/CompressedBlock.h"
#include "platform/BinaryStream.h"
#include "platform/UsableCores.h"
#include "platform/gdi/DeviceContext.h"

#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The one tiled layout the program writes; anything else is not a body we know.
constexpr uint32_t StoredTileSize = 480;
constexpr uint32_t StoredLevelCount = 4;

// The bar counts pixels: a tile of a level holds a quarter of the pixels of
// one a level below, so the full-size level fills three quarters of it.
double levelShare(int32_t level)
{
    return 1.0 / double(int64_t(1) << (2 * level));
}

double levelsStart(int32_t levels, int32_t tiles)
{
    double start = 0;
    for (int32_t level = 0; level < levels; ++level)
        start += tiles * levelShare(level);
    return start;
}

void startProgress(TStatusProgress* progress, int32_t levels, int32_t tiles)
{
    if (progress)
        progress->SetMax(levelsStart(levels, tiles));
}

// Tiles 0 .. tile of level done.
void stepProgress(TStatusProgress* progress, int32_t level, int32_t tiles, int32_t tile)
{
    if (progress)
        progress->SetPosition(levelsStart(level, tiles) + (tile + 1) * levelShare(level));
}

void finishProgress(TStatusProgress* progress)
{
    if (progress)
        progress->Finish();
}

// Copies the pixel bytes of one level-0 tile into its place in a whole-image
// buffer of the given row length. Tile columns start at multiples of 480
// pixels, so every depth starts on a byte.
void copyTileInto(const kit::KitBitmap& tile, const TileRect& rect, uint16_t bpp, uint8_t* image, int32_t stride)
{
    const size_t offset = size_t(rect.left) * bpp / 8;
    const size_t bytes = (size_t(rect.width()) * bpp + 7) / 8;
    for (int32_t y = 0; y < rect.height(); ++y)
        std::memcpy(image + size_t(rect.top + y) * size_t(stride) + offset, tile.row(y), bytes);
}

// A tile turned blank on one level; a resident one shows the background.
void markBlank(TUnionBitmap& image, int32_t tile, int32_t level)
{
    image.TileStates[level][size_t(tile)].Blank = 1;
    if (image.IsTileAllocated(tile, level))
        image.ReloadTile(tile, level, image.BackgroundColor);
}

// Reads one tile's body on one level, or marks the tile blank there.
bool readTileBody(TUnionBitmap& image, QIODevice& file, uint8_t mode, int32_t tile, int32_t level, bool hasBody)
{
    TileState& state = image.TileStates[level][size_t(tile)];
    // The stored levels are the reductions of level 0: nothing is left to rebuild.
    state.Changed = 0;
    state.Fresh = 1;
    if (level == 0)
        state.MarkEdited();
    if (!hasBody) {
        markBlank(image, tile, level);
        return true;
    }
    // The body overwrites every byte: a new tile needs no background first.
    if (!image.IsTileAllocated(tile, level) && !image.AllocateTileUncleared(tile, level))
        return false;
    state.Blank = 0;
    return image.Tiles[level][size_t(tile)]->LoadPixels(file, mode);
}

// Every tile on every level back to the background, as a new image has them.
void blankAllTiles(TUnionBitmap& image)
{
    for (int32_t level = 0; level < image.LevelCount; ++level)
        for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
            markBlank(image, tile, level);
            TileState& state = image.TileStates[level][size_t(tile)];
            state.Changed = 0;
            state.Fresh = 0;
            if (level == 0)
                state.MarkEdited();
        }
}

// Runs job(0 .. count) on up to `workers` threads, this one included; false
// once a job failed (the jobs not yet started are then skipped).
template <typename Job>
bool runOnWorkers(unsigned workers, size_t count, Job job)
{
    std::atomic<size_t> next {0};
    std::atomic<bool> failed {false};
    auto work = [&] {
        for (size_t i; !failed && (i = next++) < count;)
            if (!job(i))
                failed = true;
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned w = 1; w < workers && w < count; ++w)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped for: the rest of the work is done here.
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
    return !failed;
}

// Deflating is nearly all the cost of a save, so the tiles of a batch are
// deflated on worker threads. The image itself is touched only here: each
// batch is brought in (rebuilt, paged in) on this thread first, the workers
// only read the resident pixels, and the blocks are written in tile order, so
// the file is byte for byte that of a save on one thread.
class TileBlockEncoder {
public:
    // Batches for a level of `tiles` tiles.
    TileBlockEncoder(unsigned workers, int32_t tiles) : workers_(workers), blocks_(batchFor(workers, tiles)) {}

    int32_t batchSize() const { return int32_t(blocks_.size()); }

    // Deflates the resident level tiles in members into blocks_[0 .. size).
    bool encode(TUnionBitmap& image, int32_t level, const std::vector<int32_t>& members)
    {
        return runOnWorkers(workers_, members.size(), [&](size_t i) {
            const kit::KitBitmap& tile = image.Tiles[level][size_t(members[i])]->KitHandle;
            return EncodeCompressedBlock(tile.pixels.data(), tile.pixels.size(), StorageModeZlib, blocks_[i]);
        });
    }

    const std::vector<uint8_t>& block(size_t i) const { return blocks_[i]; }

private:
    // The status bar moves after each batch: a level takes at least eight
    // of them where it has the tiles, whatever the number of workers, and a
    // batch holds at least a tile a worker.
    static size_t batchFor(unsigned workers, int32_t tiles)
    {
        const size_t eighth = (size_t(std::max(tiles, 1)) + 7) / 8;
        return std::clamp(eighth, size_t(workers), size_t(workers) * BatchPerWorker);
    }

    static constexpr unsigned BatchPerWorker = 4;
    unsigned workers_;
    std::vector<std::vector<uint8_t>> blocks_;
};

// Up to eight workers, but never more than the cores this process may use.
unsigned saveWorkers()
{
    return std::clamp(platform::usableCores(), 1u, 8u);
}

// Inflating is nearly all the cost of a read too, so a batch's stored blocks
// are read here, one after another as the file holds them, and inflated on
// worker threads straight into their tiles. The tiles are allocated here
// first; the workers only write the pixels of the tiles they are given.
class TileBlockDecoder {
public:
    explicit TileBlockDecoder(unsigned workers) : workers_(workers), blocks_(size_t(workers) * BatchPerWorker) {}

    int32_t batchSize() const { return int32_t(blocks_.size()); }
    std::vector<uint8_t>& block(size_t i) { return blocks_[i]; }

    // Inflates blocks_[0 .. size) into the level tiles in members.
    bool decode(TUnionBitmap& image, int32_t level, const std::vector<int32_t>& members, uint8_t mode)
    {
        return runOnWorkers(workers_, members.size(), [&](size_t i) {
            kit::KitBitmap& tile = image.Tiles[level][size_t(members[i])]->KitHandle;
            return DecodeCompressedBlock(blocks_[i], tile.pixels.data(), tile.pixels.size(), mode);
        });
    }

private:
    static constexpr unsigned BatchPerWorker = 16;
    unsigned workers_;
    std::vector<std::vector<uint8_t>> blocks_;
};

// Below this many tiles in a level, one thread reads it.
constexpr int32_t MinThreadedTiles = 8;

// Buffers that workers inflate blocks into only to check them: one a worker
// at a time, kept warm from batch to batch.
class ScratchBuffers {
public:
    std::vector<uint8_t> take(size_t size)
    {
        std::vector<uint8_t> buffer;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer.swap(free_.back());
                free_.pop_back();
            }
        }
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            buffer.clear();
        }
        return buffer;
    }

    void give(std::vector<uint8_t>&& buffer)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
};

// One level's bodies, as the flags announce them.
bool loadLevel(TUnionBitmap& image, QIODevice& file, uint8_t mode, int32_t level, const std::vector<uint8_t>& flags,
    TStatusProgress* progress)
{
    const int32_t tiles = image.TileColumns * image.TileRows;
    // With a residency limit a batch could page its own first tiles out again.
    const bool unlimited = image.MemoryPolicyPending || image.LevelTileLimits[level] == INT32_MAX;
    const unsigned workers = unlimited && tiles >= MinThreadedTiles ? saveWorkers() : 1;
    if (mode != StorageModeZlib || workers == 1) {
        for (int32_t tile = 0; tile < tiles; ++tile) {
            if (!readTileBody(image, file, mode, tile, level, flags[size_t(tile)] == 0))
                return false;
            stepProgress(progress, level, tiles, tile);
        }
        return true;
    }
    TileBlockDecoder decoder(workers);
    std::vector<int32_t> members;
    for (int32_t first = 0; first < tiles; first += decoder.batchSize()) {
        const int32_t last = std::min(tiles, first + decoder.batchSize());
        members.clear();
        for (int32_t tile = first; tile < last; ++tile) {
            TileState& state = image.TileStates[level][size_t(tile)];
            state.Changed = 0;
            state.Fresh = 1;
            if (flags[size_t(tile)]) {
                markBlank(image, tile, level);
                continue;
            }
            if (!image.IsTileAllocated(tile, level) && !image.AllocateTileUncleared(tile, level))
                return false;
            state.Blank = 0;
            const kit::PixelBuffer& pixels = image.Tiles[level][size_t(tile)]->KitHandle.pixels;
            if (!TakeCompressedBlock(file, pixels.size(), mode, decoder.block(members.size())))
                return false;
            members.push_back(tile);
        }
        if (!decoder.decode(image, level, members, mode))
            return false;
        stepProgress(progress, level, tiles, last - 1);
    }
    return true;
}

} // namespace

bool TUnionBitmap::SaveToStream(QIODevice& file, uint8_t mode, bool whole, TStatusProgress* progress)
{
    const int32_t tiles = TileColumns * TileRows;
    if (tiles <= 0)
        return false;
    if (whole) {
        std::vector<uint8_t> image;
        try {
            image.assign(size_t(BytesPerLine) * size_t(Height), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t tile = 0; tile < tiles; ++tile) {
            if (!LoadTile(tile, 0))
                return false;
            copyTileInto(Tiles[0][size_t(tile)]->KitHandle, TileRects[0][size_t(tile)], BitsPerPixel, image.data(),
                BytesPerLine);
        }
        return WriteCompressedBlock(file, image.data(), image.size(), mode);
    }

    platform::BinaryWriter writer(file);
    writer.u32(uint32_t(TileSize));
    writer.u32(uint32_t(LevelCount));
    std::vector<uint8_t> flags(static_cast<size_t>(tiles));
    for (int32_t tile = 0; tile < tiles; ++tile)
        flags[size_t(tile)] = TileStates[0][size_t(tile)].Blank ? 1 : 0;
    writer.write(flags.data(), qint64(flags.size()));
    if (!writer.ok())
        return false;

    startProgress(progress, LevelCount, tiles);
    bool ok = true;
    for (int32_t level = 0; level < LevelCount && ok; ++level)
        ok = saveLevel(file, mode, level, flags, progress);
    finishProgress(progress);
    return ok;
}

// A level the screen rebuilt straight from level 0 takes the mark of the
// change with it, so the levels between are not rebuilt by the cascade: a
// level the cascade leaves older than level 0 is made from level 0.
void TUnionBitmap::rebuildStaleLevel(int32_t tile, int32_t level)
{
    CascadeLevel(tile, level);
    if (!TileStates[level][size_t(tile)].Fresh) {
        uint8_t refreshed = 0;
        RefreshLevelTile(tile, level, 1, &refreshed);
    }
}

bool TUnionBitmap::saveLevel(QIODevice& file, uint8_t mode, int32_t level, const std::vector<uint8_t>& flags,
    TStatusProgress* progress)
{
    const int32_t tiles = TileColumns * TileRows;
    // With a residency limit a batch could page its own first tiles out again.
    const bool unlimited = MemoryPolicyPending || LevelTileLimits[level] == INT32_MAX;
    const unsigned workers = unlimited ? saveWorkers() : 1;
    if (mode != StorageModeZlib || workers == 1) {
        for (int32_t tile = 0; tile < tiles; ++tile) {
            if (!flags[size_t(tile)]) {
                if (level > 0)
                    rebuildStaleLevel(tile, level);
                if (!LoadTile(tile, level) || !Tiles[level][size_t(tile)]->SavePixels(file, mode))
                    return false;
            }
            stepProgress(progress, level, tiles, tile);
        }
        return true;
    }
    TileBlockEncoder encoder(workers, tiles);
    std::vector<int32_t> members;
    for (int32_t first = 0; first < tiles; first += encoder.batchSize()) {
        const int32_t last = std::min(tiles, first + encoder.batchSize());
        members.clear();
        for (int32_t tile = first; tile < last; ++tile)
            if (!flags[size_t(tile)]) {
                if (level > 0)
                    rebuildStaleLevel(tile, level);
                if (!LoadTile(tile, level) || !IsTileAllocated(tile, level))
                    return false;
                members.push_back(tile);
            }
        if (!encoder.encode(*this, level, members))
            return false;
        for (size_t i = 0; i < members.size(); ++i) {
            const std::vector<uint8_t>& block = encoder.block(i);
            if (file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) != qint64(block.size()))
                return false;
        }
        stepProgress(progress, level, tiles, last - 1);
    }
    return true;
}

bool TUnionBitmap::LoadFromStream(QIODevice& file, uint8_t mode, TStatusProgress* progress, bool levelZeroStored)
{
    const int32_t tiles = TileColumns * TileRows;
    if (tiles <= 0)
        return false;
    platform::BinaryReader reader(file);
    const uint32_t storedTileSize = reader.u32();
    const uint32_t storedLevels = reader.u32();
    std::vector<uint8_t> flags(static_cast<size_t>(tiles));
    if (!file.isSequential() && reader.remaining() < tiles)
        return false;
    reader.read(flags.data(), tiles);
    // A body of another tile size or level count cannot be placed in our
    // tiles: reading on would take its pixels for something else.
    if (!reader.ok() || storedTileSize != StoredTileSize || storedLevels != StoredLevelCount
        || TileSize != int32_t(StoredTileSize) || LevelCount != int32_t(StoredLevelCount))
        return false;

    dropStoredBodies();
    startProgress(progress, LevelCount, tiles);
    for (int32_t level = 0; level < LevelCount; ++level) {
        const bool read = level > 0 ? keepStoredLevel(file, mode, level, flags)
            : levelZeroStored           ? keepCheckedLevelZero(file, mode, flags, progress)
                                        : loadLevel(*this, file, mode, level, flags, progress);
        if (!read) {
            dropStoredBodies();
            blankAllTiles(*this);
            finishProgress(progress);
            return false;
        }
        stepProgress(progress, level, tiles, tiles - 1);
    }
    finishProgress(progress);
    return true;
}

// A preview level's blocks are read through (their lengths checked against
// the tile and the bytes left, as for level 0) and kept as stored: most are
// never looked at, or only when a zoom first needs them.
bool TUnionBitmap::keepStoredLevel(QIODevice& file, uint8_t mode, int32_t level, const std::vector<uint8_t>& flags)
{
    const int32_t tiles = tileCount();
    storedBodyMode_ = mode;
    storedBodies_[level].clear();
    storedBodies_[level].resize(size_t(tiles));
    for (int32_t tile = 0; tile < tiles; ++tile) {
        TileState& state = TileStates[level][size_t(tile)];
        // The stored levels are the reductions of level 0: nothing is left to rebuild.
        state.Changed = 0;
        state.Fresh = 1;
        if (flags[size_t(tile)]) {
            markBlank(*this, tile, level);
            continue;
        }
        if (!TakeCompressedBlock(file, state.ByteSize, mode, storedBodies_[level][size_t(tile)]))
            return false;
        state.Blank = 0;
        // A resident tile of the image read over must not keep its old pixels.
        if (IsTileAllocated(tile, level))
            inflateStoredBody(tile, level);
    }
    return true;
}

// The level-0 blocks are read one after another as the file holds them and
// inflated on worker threads, each into a scratch buffer only to check it
// (into its tile where one is resident: the image read over keeps no old
// pixels), a batch at a time as in loadLevel.
bool TUnionBitmap::keepCheckedLevelZero(QIODevice& file, uint8_t mode, const std::vector<uint8_t>& flags,
    TStatusProgress* progress)
{
    const int32_t tiles = tileCount();
    const unsigned workers = tiles >= MinThreadedTiles ? saveWorkers() : 1;
    const int32_t batch = int32_t(workers) * 16;
    storedBodyMode_ = mode;
    storedBodies_[0].clear();
    storedBodies_[0].resize(size_t(tiles));
    ScratchBuffers scratch;
    std::vector<int32_t> members;
    for (int32_t first = 0; first < tiles; first += batch) {
        const int32_t last = std::min(tiles, first + batch);
        members.clear();
        for (int32_t tile = first; tile < last; ++tile) {
            TileState& state = TileStates[0][size_t(tile)];
            state.Changed = 0;
            state.Fresh = 1;
            state.MarkEdited();
            if (flags[size_t(tile)]) {
                markBlank(*this, tile, 0);
                continue;
            }
            if (!TakeCompressedBlock(file, state.ByteSize, mode, storedBodies_[0][size_t(tile)]))
                return false;
            state.Blank = 0;
            members.push_back(tile);
        }
        const bool checked = runOnWorkers(workers, members.size(), [&](size_t i) {
            const int32_t tile = members[i];
            const std::vector<uint8_t>& stored = storedBodies_[0][size_t(tile)];
            if (IsTileAllocated(tile, 0)) {
                kit::PixelBuffer& pixels = Tiles[0][size_t(tile)]->KitHandle.pixels;
                return DecodeCompressedBlock(stored, pixels.data(), pixels.size(), mode);
            }
            const size_t size = TileStates[0][size_t(tile)].ByteSize;
            std::vector<uint8_t> buffer = scratch.take(size);
            const bool ok = buffer.size() == size && DecodeCompressedBlock(stored, buffer.data(), size, mode);
            scratch.give(std::move(buffer));
            return ok;
        });
        if (!checked)
            return false;
        for (int32_t tile : members)
            if (IsTileAllocated(tile, 0))
                std::vector<uint8_t>().swap(storedBodies_[0][size_t(tile)]);
        stepProgress(progress, 0, tiles, last - 1);
    }
    return true;
}

bool TUnionBitmap::HasStoredBody(int32_t tile, int32_t level) const
{
    return validTile(tile, level) && !storedBodies_[level].empty() && !storedBodies_[level][size_t(tile)].empty();
}

void TUnionBitmap::dropStoredBodies()
{
    for (auto& level : storedBodies_)
        std::vector<std::vector<uint8_t>>().swap(level);
}

bool TUnionBitmap::inflateStoredBody(int32_t tile, int32_t level)
{
    if (!HasStoredBody(tile, level))
        return false;
    std::vector<uint8_t> stored;
    stored.swap(storedBodies_[level][size_t(tile)]);
    TileState& state = TileStates[level][size_t(tile)];
    if (state.Blank || !IsTileAllocated(tile, level))
        return false;
    kit::PixelBuffer& pixels = Tiles[level][size_t(tile)]->KitHandle.pixels;
    if (DecodeCompressedBlock(stored, pixels.data(), pixels.size(), storedBodyMode_))
        return true;
    // Damage found only now: the design stays usable with the tile made
    // from level 0 as an edit would make it, and the damage is reported.
    ++damagedStoredBodies_;
    fileError_ = true;
    std::memset(pixels.data(), 0, pixels.size());
    // Level 0 has nothing below to be rebuilt from (its blocks were checked
    // when read, so this takes damage to memory): the tile shows the background.
    if (level == 0 || TileStates[0][size_t(tile)].Blank) {
        state.Blank = 1;
        return false;  // the caller fills the background
    }
    stretchLevel(tile, 0, level);
    return true;
}

bool TUnionBitmap::SaveRectToStream(QIODevice& file, uint8_t mode, const TileRect& rect, bool whole,
    TStatusProgress* progress)
{
    if (TileColumns * TileRows <= 0)
        return false;
    TUnionBitmap part;
    part.BackgroundColor = BackgroundColor;
    if (!part.Create(rect.width(), rect.height(), Palette.get(), BitsPerPixel))
        return false;
    if (!part.CopyRect(0, 0, rect.width(), rect.height(), *this, rect.left, rect.top, gdi::SRCCOPY))
        return false;
    return part.SaveToStream(file, mode, whole, progress);
}
