/*
 * Produces scaled rows by looking up, for each output column, a source column and tile column
 * worked out once in the constructor. Read fetches a tile's row pointer only when the tile column
 * changes and copies pixels one by one. Tiles it had to bring in are listed in brought_, which is
 * emptied when the tile row changes and in the destructor.
 */
#include "imaging/SampledRows.h"

#include "imaging/UnionBitmap.h"

#include <cstring>

TSampledRows::TSampledRows(TUnionBitmap& image, int32_t width, int32_t height, int32_t columns)
    : image_(image), columns_(columns < 0 || columns > width ? width : columns), height_(height),
      bytes_(image.BitsPerPixel == 8 ? 1 : 3)
{
    // A width of 0 or less leaves no columns, so the division by width below is not reached.
    if (columns_ < 0)
        columns_ = 0;
    sourceX_.resize(size_t(columns_));
    tileColumn_.resize(size_t(columns_));
    for (int32_t x = 0; x < columns_; ++x) {
        // An image 10 wide scaled to 4 gives source columns 0, 2, 5 and 7. The product is taken in
        // 64 bits because it can exceed 32.
        sourceX_[size_t(x)] = int32_t(int64_t(x) * image_.Width / width);
        tileColumn_[size_t(x)] = image_.TileColumnOf(sourceX_[size_t(x)]);
    }
}

TSampledRows::~TSampledRows()
{
    pageOutBrought();
}

void TSampledRows::pageOutBrought()
{
    for (int32_t tile : brought_)
        image_.PageOutTile(tile, 0);
    brought_.clear();
}

// Every blank tile holds the same pixel: it is read from the first one met,
// which is let go again at once.
bool TSampledRows::readBlankValue(int32_t tile, int32_t sourceY)
{
    // Asked before the read, which may itself bring the tile in; a tile that was already resident
    // is left alone.
    const bool resident = image_.IsTileAllocated(tile, 0);
    const uint8_t* row = image_.ReadTileRow(tile, sourceY);
    if (!row)
        return false;
    std::memcpy(blank_, row, size_t(bytes_));
    if (!resident)
        image_.PageOutTile(tile, 0);
    haveBlank_ = true;
    return true;
}

bool TSampledRows::Read(int32_t y, uint8_t* out)
{
    // Passing the two tests on y implies height_ > 0, so the division below cannot be by zero.
    if ((image_.BitsPerPixel != 8 && image_.BitsPerPixel != 24) || y < 0 || y >= height_ || image_.Width <= 0)
        return false;
    const int32_t sourceY = int32_t(int64_t(y) * image_.Height / height_);
    const int32_t tileRow = image_.TileRowOf(sourceY);
    if (tileRow != tileRow_) {
        pageOutBrought();
        tileRow_ = tileRow;
    }
    int32_t column = -1;
    const uint8_t* row = nullptr;  // none: a blank tile
    int32_t left = 0;
    for (int32_t x = 0; x < columns_; ++x) {
        if (tileColumn_[size_t(x)] != column) {
            column = tileColumn_[size_t(x)];
            const int32_t tile = tileRow * image_.TileColumns + column;
            left = image_.TileRects[0][size_t(tile)].left;
            row = nullptr;
            if (image_.TileStates[0][size_t(tile)].Blank) {
                if (!haveBlank_ && !readBlankValue(tile, sourceY))
                    return false;
            } else {
                const bool resident = image_.IsTileAllocated(tile, 0);
                row = image_.ReadTileRow(tile, sourceY);
                // out may already be partly written here; the tiles brought in so far stay listed
                // and are paged out later.
                if (!row)
                    return false;
                if (!resident)
                    brought_.push_back(tile);
            }
        }
        uint8_t* to = out + size_t(x) * size_t(bytes_);
        // The row pointer starts at the tile's left edge: source column 300 in a tile starting at
        // 256 is pixel 44, byte 132 at 3 bytes per pixel.
        const uint8_t* from = row ? row + size_t(sourceX_[size_t(x)] - left) * size_t(bytes_) : blank_;
        std::memcpy(to, from, size_t(bytes_));
    }
    return true;
}
