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

// Edit serials: one counter for the whole run. A level-0 tile takes the next
// serial whenever its pixels change, so a reader that remembers the last
// serial it saw finds every tile changed since, whoever refreshed the
// preview levels or cleared the Changed flags meanwhile; a bitmap made anew
// (or another bitmap at the same address) shows only serials above it.
inline uint64_t& EditSerialCounter()
{
    static uint64_t serial = 0;
    return serial;
}
inline uint64_t NextEditSerial()
{
    return ++EditSerialCounter();
}
// The serial of the last change anywhere.
inline uint64_t LastEditSerial()
{
    return EditSerialCounter();
}
// The highest serial a reader has looked at. A write to a tile whose serial
// is above it may keep that serial (no reader has seen it yet); any other
// write takes a new one.
inline uint64_t& ObservedEditSerial()
{
    static uint64_t serial = 0;
    return serial;
}
// A reader calls this before it compares serials; it returns LastEditSerial.
inline uint64_t ObserveEditSerials()
{
    return ObservedEditSerial() = EditSerialCounter();
}

// State of one tile on one level of a union bitmap.
struct TileState {
    uint64_t PageOffset = 0;  // slot in the page file
    uint32_t ByteSize = 0;  // tile height x padded tile row
    uint8_t Blank = 1;  // the tile is all BackgroundColor; its slot holds nothing
    uint8_t Changed = 0;  // pixels changed, the next coarser level not rebuilt
    uint8_t Captured = 0;  // level 0: the tile is in the current undo step
    uint8_t Fresh = 0;  // rebuilt from level 0 since level 0 last changed
    uint64_t Edit = 0;  // level 0: the edit serial of the last change of the pixels

    void MarkEdited() { Edit = NextEditSerial(); }
};
