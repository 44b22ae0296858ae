// Undo by pen: the pixels under a canvas stroke get back the values they had
// before one older history step. The step's before-state is read through the
// undo-line access of the bitmaps it recorded (the tile undo keeps it); the
// live rows are read and written through the ordinary line access.
//
// On 8-bit designs the older step may have used colours the canvas palette no
// longer holds. TUndoPenColorMap sends each such index to a new entry
// appended after the canvas's use colour; indices that are not remapped
// (0, those whose colour is unchanged, and the reserved 252..255) keep their
// value, so a restored pixel never lands on a reserved entry.
#pragma once

#include "foundation/MessageCode.h"

#include <array>
#include <cstdint>

class TPalette;
class THistoryData;
class TUnionBitmap;

// First palette index the appended colours may not reach.
constexpr int UndoPenReservedIndex = 252;

struct TUndoPenColorMap {
    // Index in the older step -> index on the canvas; 0 while not remapped
    // (Build), identity after Apply.
    std::array<uint8_t, 256> Map {};
    // Canvas use colour + number of changed colours: the highest index the
    // appended colours take.
    int Highest = 0;
    // Apply ran since the last Build: the map is final.
    bool Applied = false;

    // Compares the step's palette with the canvas palette: every changed
    // colour of indices 1 .. min(step use colour, 251) gets a new index.
    void Build(const TPalette& canvas, const TPalette& step);
    // The appended colours fit below the reserved entries.
    bool Fits() const { return Highest < UndoPenReservedIndex; }
    // Copies the changed colours into their new canvas entries, raises the
    // canvas use colour over them, and makes every other index map to itself.
    // Returns the number of colours copied; 0 once applied.
    int Apply(TPalette& canvas, const TPalette& step);
};

// The bitmaps one paint-back stroke reads and writes, held open for the
// stroke: begun on its first span, ended when it ends.
class TUndoPenRestorer {
public:
    TUndoPenRestorer() = default;
    ~TUndoPenRestorer() { End(); }
    TUndoPenRestorer(const TUndoPenRestorer&) = delete;
    TUndoPenRestorer& operator=(const TUndoPenRestorer&) = delete;

    // Opens the before-state of the entry's bitmaps and the live ones:
    // image (entry kind bit 0), its layer mask when both the entry and the
    // live layer have one, the view mask (kind bit 2). ErrNoMemory when any
    // access cannot be had; then nothing stays open.
    TMessageCode Begin(THistoryData& entry, TUnionBitmap* liveImage, TUnionBitmap* liveLayerMask,
        TUnionBitmap* liveViewMask);
    void End();
    bool IsOpen() const { return open_; }
    const THistoryData* Entry() const { return entry_; }

    // One row span of a stroke, x .. x + length - 1 of row y (inside the
    // design). Span8: one byte per pixel and mask byte, pixels through map.
    // Span24: three bytes per pixel. A mask of one bit per pixel (bit 7 of
    // byte 0 is pixel 0) is copied bit by bit. The image span is captured into
    // the stroke's history step by the canvas; the masks' spans here, when
    // asked below.
    void Span8(const uint8_t* map, int32_t x, int32_t y, int32_t length);
    void Span24(int32_t x, int32_t y, int32_t length);

    // The masks' spans are also captured into the newest history step.
    bool CaptureLayerMask = false;
    bool CaptureViewMask = false;

private:
    struct Pair {
        TUnionBitmap* Before = nullptr;  // read through its undo lines
        TUnionBitmap* Live = nullptr;
        // The live tile the last span began in and its bounds (right and
        // bottom excluded); -1 before the first span.
        int32_t Tile = -1;
        int32_t TileLeft = 0, TileTop = 0, TileRight = 0, TileBottom = 0;
    };
    bool openPair(Pair& pair, TUnionBitmap* before, TUnionBitmap* live);
    int32_t tileAt(Pair& pair, int32_t x, int32_t y);
    void closePair(Pair& pair);
    void maskSpan(Pair& pair, bool capture, int32_t x, int32_t y, int32_t length);

    THistoryData* entry_ = nullptr;
    Pair image_;
    Pair layerMask_;
    Pair viewMask_;
    bool open_ = false;
};

// Sets or clears bits x .. x + length - 1 of row to match source (bit 7 of
// byte 0 is bit 0).
void CopyRowBits(uint8_t* row, const uint8_t* source, int32_t x, int32_t length);
