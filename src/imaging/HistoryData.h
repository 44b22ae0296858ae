// One step of a document's image history. It holds no pixels: those stay in
// the tile undo of the bitmaps it names. It keeps the palette and the
// selection region on both sides of the step.
//
// The bitmap pointers are not owned. Every tile undo the entry opened a step
// on is recorded with its generation then: a bitmap whose tile undo was reset
// since (its image re-created) no longer holds this entry's tiles.
#pragma once

#include "imaging/LumoraBitmap.h"
#include "imaging/TileRect.h"

#include <QRegion>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TPalette;
class TUnionBitmap;

// What a history step touched. Other values are stored and counted but take
// no snapshot.
enum THistoryKind : int32_t {
    hkImage = 1,  // pixels of the current layer (image and its mask), palette of 8-bit designs
    hkRegion = 2,  // the selection region
    hkViewMask = 4,  // pixels of the view's mask bitmap
    hkRepeat = 7,  // image, layer mask, region and view mask; its undo leaves the repeat view
    hkPalette = 8,  // the palette only
    hkRearrange = 15,  // palette plus the pixels of every layer (8-bit designs)
    hkLayerSet = 16,  // the whole layer list, exchanged with the one the entry keeps (TLayerSetSwap)
    hkAll = 255,  // everything
};

using TPaletteQuads = std::array<RGBQUAD, 256>;

// The layers of a design as they were before a command that re-made them all
// (a merge, a new canvas size), kept by that command's history entry. Undo
// and redo both exchange them with the layers in use; the bitmaps set aside
// keep their tile undo, so the entries below still find their steps.
class TLayerSetSwap {
public:
    virtual ~TLayerSetSwap() = default;
    virtual void Swap() = 0;
    // Whether the bitmap is one of the layers (or view mask) set aside.
    virtual bool Holds(const TUnionBitmap* bitmap) const = 0;
    // Whether the swap puts back a layer of that id that it does not own: a
    // layer deleted outside the history takes such an entry with it.
    virtual bool NeedsLayer(uint32_t layerKey) const { return false; }
};

// What a tool keeps beside the images of a design (the 3D mapping copies)
// as it was before the command a history entry records. Undo and redo
// both exchange it with the tool's data in use.
class TToolStateSwap {
public:
    virtual ~TToolStateSwap() = default;
    virtual void Swap() = 0;
};

// Steps an entry owns in one bitmap's tile undo: one from its push, more once
// the steps of a dropped neighbour were handed to it. They lie next to each
// other at the entry's place in that tile undo.
struct TTileSteps {
    TUnionBitmap* Bitmap = nullptr;
    uint64_t Generation = 0;  // of the bitmap's tile undo when the step opened
    int32_t Count = 1;
};

class THistoryData {
public:
    THistoryData(THistoryKind kind, TUnionBitmap* layerBitmap, const TileRect& rect);
    ~THistoryData();
    THistoryData(const THistoryData&) = delete;
    THistoryData& operator=(const THistoryData&) = delete;

    // Never reused in the run: a tool that recorded this step can tell it
    // from a newer one made at the same address.
    inline static uint64_t SerialCounter = 0;
    const uint64_t Serial = ++SerialCounter;
    // The name of the design as this entry leaves it: its serial, until an
    // entry above it left the history while in effect; this entry then
    // leaves what that one left, and takes its name.
    uint64_t State = Serial;

    uint32_t PreviousLayerKey = 0;
    uint32_t LayerKey = 0;
    uint32_t UndoLayerKey = 0;
    THistoryKind Kind = THistoryKind(0);
    THistoryKind UndoneKind = THistoryKind(0);
    TileRect Rect;
    std::unique_ptr<TPaletteQuads> PaletteBefore;
    std::unique_ptr<TPaletteQuads> PaletteAfter;
    TUnionBitmap* LayerMask = nullptr;
    TUnionBitmap* ViewMask = nullptr;
    TUnionBitmap* Image = nullptr;
    TUnionBitmap* LayerBitmap = nullptr;
    std::unique_ptr<TPalette> PaletteCopyBefore;
    std::unique_ptr<TPalette> PaletteCopyAfter;
    std::unique_ptr<QRegion> RegionBefore;
    std::unique_ptr<QRegion> RegionAfter;
    uint8_t FirstColor = 0;
    uint8_t SecondColor = 0;
    // The designer's chosen palette entry when the step was recorded, which
    // undoing the step gives back; -1 when not known.
    int ChoiceBefore = -1;
    // Depths when pushed, so an entry whose layer is gone is read without
    // touching its bitmaps.
    bool ImageEightBit = false;
    bool LayerBitmapEightBit = false;

    // Tile-undo generation of LayerBitmap at the push: once that image is
    // re-created, the entry's pixels, region and palette no longer fit it.
    uint64_t LayerBitmapGeneration = 0;
    // Every tile undo the push opened a step on (for kind 15 on an 8-bit
    // design, each layer's image and mask), in push order.
    std::vector<TTileSteps> TileSteps;
    // Kind hkLayerSet only: the layers not in use.
    std::unique_ptr<TLayerSetSwap> LayerSet;
    // The tool data the command changed beside the images, when it did.
    std::unique_ptr<TToolStateSwap> ToolState;

    // This entry's steps in the bitmap's tile undo when they are still there
    // (same generation), else none.
    TTileSteps* StepsOn(const TUnionBitmap* bitmap, uint64_t generation);
};

// Which parts a kind snapshots. `rearrange` is true for kind 15 on an 8-bit
// design, which steps every layer and takes the palette only; kind 15 on a
// full-colour design counts as everything.
constexpr bool TakesImage(THistoryKind kind, bool rearrange)
{
    return !rearrange && (kind == hkImage || kind == hkRepeat || kind == hkAll || kind == hkRearrange);
}
constexpr bool TakesRegion(THistoryKind kind, bool rearrange)
{
    return !rearrange && (kind == hkRegion || kind == hkRepeat || kind == hkAll || kind == hkRearrange);
}
constexpr bool TakesViewMask(THistoryKind kind, bool rearrange)
{
    return !rearrange && (kind == hkViewMask || kind == hkRepeat || kind == hkAll || kind == hkRearrange);
}
constexpr bool TakesPalette(THistoryKind kind, bool rearrange)
{
    return !rearrange && (kind == hkPalette || kind == hkAll || kind == hkRearrange);
}
// Kinds that keep copies of the palette's colour records.
constexpr bool TakesPaletteCopy(THistoryKind kind)
{
    return kind == hkImage || kind == hkRepeat || kind == hkPalette || kind == hkRearrange || kind == hkAll;
}
constexpr bool IsEmptyRect(const TileRect& rect)
{
    return rect.left == rect.right || rect.top == rect.bottom;
}
// A 32-bit colour table entry (blue in the low byte) and back.
constexpr RGBQUAD QuadFromColor(uint32_t value)
{
    return RGBQUAD { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}
constexpr uint32_t ColorFromQuad(const RGBQUAD& quad)
{
    return uint32_t(quad.blue) | uint32_t(quad.green) << 8 | uint32_t(quad.red) << 16 | uint32_t(quad.reserved) << 24;
}
// The palette's 256 colours as colour table entries, reserved bytes 0.
std::array<RGBQUAD, 256> QuadsFromPalette(const TPalette& palette);

// The generation of a bitmap's tile undo: changes whenever the tile undo is
// reset. 0 for none.
uint64_t TileUndoGeneration(const TUnionBitmap* bitmap);
