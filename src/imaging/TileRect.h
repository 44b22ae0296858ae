// The tile grid's small records: a tile's rectangle and its state on one
// level of a union bitmap.
#pragma once

#include <cstdint>

// A rectangle as left, top, right (excluded), bottom (excluded).
struct TileRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

// State of one tile on one level of a union bitmap.
struct TileState {
    uint64_t PageOffset = 0;  // slot in the page file
    uint32_t ByteSize = 0;  // tile height x padded tile row
    uint8_t Blank = 1;  // the tile is all BackgroundColor; its slot holds nothing
    uint8_t Changed = 0;  // pixels changed, the next coarser level not rebuilt
    uint8_t Captured = 0;  // level 0: the tile is in the current undo step
    uint8_t Fresh = 0;  // rebuilt from level 0 since level 0 last changed
};
