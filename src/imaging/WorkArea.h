// The work area: the selection of a document, kept in two forms that stay in
// step. The kit region on the current bitmap's RegionBitmap is what the view
// outlines and the kit clips with; the mask (bounds-sized, inside 255 / 1,
// outside 0) is what pixel iterators test. A present mask means a selection
// exists. SetRegion alone changes only the mask side: whoever changes the kit
// region calls SetRegion (or SetRegionHandle) afterwards.
//
// Split by concern:
//   WorkArea.cpp         region <-> mask, shapes, invert, clear
//   WorkAreaHistory.cpp  saved-region stack and region undo list
//   WorkAreaFiles.cpp    region from masks, region files
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class ILayeredImage;

// Whether a new region replaces the selection or adds to it. The caller (the
// selection tool, the document's region loading) decides.
enum class SelectionMode { Replace, Add };

class VQWorkArea {
public:
    // `owner` points at the view's current-bitmap field, so the work area
    // always follows the current layer; null means no region carrier.
    explicit VQWorkArea(TUnionBitmap* const* owner);
    ~VQWorkArea();
    VQWorkArea(const VQWorkArea&) = delete;
    VQWorkArea& operator=(const VQWorkArea&) = delete;

    // Rebuilds complex, bounds and mask from a region; null only frees the
    // mask. False when the mask cannot be made (no selection then).
    bool SetRegion(const QRegion* region);
    bool SetRegionHandle(const QRegion& region);
    // Sets the region of `kit` (or-combined with its region in add mode);
    // when `kit` is the current carrier, SetRegion too.
    void ApplyRegion(kit::KitBitmap* kit, const QRegion& region, SelectionMode mode);
    void SetRect(const QRect& rect);
    // Inclusive corners in any order.
    void SetShape(ILayeredImage* view, bool ellipse, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Invert();
    void Clear(bool clearHistory);
    // Copies the region to `out` (when given), clears the selection and
    // returns its bounds, which the caller invalidates in the view's parent
    // window (empty when there was no selection).
    QRect ClearAndInvalidate(QRegion* out);

    // Saved-region stack (selection tool)
    bool HasHistory() const { return !History.empty(); }
    bool AppendRegion();
    void RestoreLast();
    void SwapWithSaved();
    // Region undo list (colour grouping)
    bool PushRegion();
    bool PushCurrentRegion();
    void UndoRegion();
    void RedoRegion();

    // Selection from a mask bitmap whose pixels that are 0 select, placed at
    // a rectangle of the active canvas's current image; in add mode it is
    // or-combined with the selection.
    void SetFromMask(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom,
        SelectionMode mode = SelectionMode::Replace);
    void SetFromMaskUnclipped(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom,
        SelectionMode mode = SelectionMode::Replace);
    // Reads a region file and applies it to `kit`, replacing its region or,
    // in add mode, or-combined with it. False (selection and kit region left
    // as they were) when the file is missing or damaged.
    bool LoadRegionFile(kit::KitBitmap* kit, const QString& fileName, bool keepPosition, SelectionMode mode);
    // What LoadRegionFile does with the region it read, for a region a tool
    // kept in memory instead of a file: moved so that its box starts at
    // (0, 0) unless keepPosition, cut to the active image, then made the
    // region of `kit` (replacing it, or in add mode or-combined with it).
    // An empty region in replace mode leaves no selection.
    void PutBackRegion(kit::KitBitmap* kit, QRegion region, bool keepPosition, SelectionMode mode);

    void FreeMask();
    void ClearHistory();

    // The current bitmap's region carrier, made when first asked for (none
    // without a current bitmap): for setting a region.
    kit::KitBitmap* Carrier() const;
    // The carrier only when the current bitmap has one: for reading the
    // region (none means no region).
    kit::KitBitmap* ExistingCarrier() const;
    TUnionBitmap* CurrentBitmap() const { return Owner ? *Owner : nullptr; }

    TUnionBitmap* const* Owner = nullptr;
    std::vector<std::unique_ptr<QRegion>> History;  // oldest first
    uint32_t MaskDepth = 8;  // 8: 8-bit mask; other values: 1-bit
    int32_t HistoryIndex = -1;
    uint8_t Pending = 1;
    QRect Bounds;  // image pixels; valid while Mask exists
    // Shared so that the work area can tell the mask SetRegion made from any
    // other put in its place, even one that lands at the same address.
    std::shared_ptr<TSarvikBitmap> Mask;
    // True while Mask is the one SetRegion made from a single rectangle, so
    // every pixel of it is inside: copies then need not read it. A mask put
    // in its place by other code is never taken for one.
    bool MaskIsWholeRect() const { return wholeRect_ && maskMadeHere(); }
    // The region (image pixels) SetRegion made Mask from, while Mask is that
    // very mask: its rows' runs are exactly the mask's inside pixels, so a
    // copy can walk them instead of testing the mask. Empty for a mask put
    // in its place by other code. A copy of its own: it stays whole whatever
    // later happens to the selection.
    QRegion MaskRegion() const { return maskMadeHere() ? maskRegion_ : QRegion(); }
    uint32_t HistoryCapacity = 5;
    uint8_t Complex = 0;

    // Whether pixel x (counted from Bounds' left) of a row of Mask is
    // selected, read as the mask is laid out: a byte a pixel, non-zero, for
    // an 8-bit mask; else a bit a pixel, set. False past the mask's width
    // and without a row. This is the selection's one pixel test: the pixel
    // iterators (WAItr) and the tools that walk the selection ask it, or
    // SelectsSpan for runs of pixels.
    bool SelectsAt(const uint8_t* maskRow, int32_t x) const { return Mask && MaskSelects(*Mask, maskRow, x); }
    // The same test for a work-area mask a tool carries away from its work
    // area.
    static bool MaskSelects(const TSarvikBitmap& mask, const uint8_t* maskRow, int32_t x)
    {
        if (!maskRow || x < 0 || x >= mask.KitHandle.width)
            return false;
        return mask.KitHandle.bitsPerPixel == 8 ? maskRow[x] != 0 : (maskRow[x >> 3] & (0x80 >> (x & 7))) != 0;
    }
    // SelectsAt of the count pixels from x, a byte each into `selected`
    // (1 selected, 0 not); returns how many are selected.
    int32_t SelectsSpan(const uint8_t* maskRow, int32_t x, int32_t count, uint8_t* selected) const;
    // The first width x height pixels of Mask, a byte each: 1 selected, 0
    // not (also past the mask, and all 0 without one).
    std::vector<uint8_t> SelectedBytes(int32_t width, int32_t height) const;

private:
    // Watches the mask SetRegion made without keeping it alive; its owner
    // (not its address, which a later mask may reuse) tells it apart.
    std::weak_ptr<const TSarvikBitmap> madeMask_;
    bool wholeRect_ = false;
    QRegion maskRegion_;
    bool maskMadeHere() const { return Mask && !madeMask_.owner_before(Mask) && !Mask.owner_before(madeMask_); }
    bool pushRegion(uint8_t pending);
    void setFromMask(TUnionBitmap& mask, int32_t left, int32_t top, int32_t right, int32_t bottom, bool clip,
        SelectionMode mode);
    // The carrier's region, read back, becomes the mask side.
    bool syncFromCarrier(kit::KitBitmap& carrier);
    void selectSaved(const QRegion& region);
};

// Writes the kit region of a bitmap to a region file (replacing the file).
// False when the bitmap has no kit bitmap or the file cannot be written.
bool SaveRegionFile(kit::KitBitmap* kit, const QString& fileName);
// Or-combines the rectangle into `region` (or makes it the region when
// `region` is empty).
bool AddRectToRegion(QRegion& region, int32_t left, int32_t top, int32_t right, int32_t bottom);
