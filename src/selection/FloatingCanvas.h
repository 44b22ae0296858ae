// A floating piece on the canvas, shared by the move/copy tool and the free
// transform: the selection read into a source, the built piece put into the
// view's floating bitmaps, those masked for what the canvas would take, the
// source erased for a move and the floating pixels written into the image.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "selection/MoveCopyImage.h"

#include <QRect>
#include <cstdint>
#include <vector>

class TMainImageForm;
class TStatusProgress;

// In the mirror view the canvas's coordinates are the mirror area's: every
// function here reads and writes the design's working half at the matching
// place, and leaves alone what lies over the mirrored half.

// The design pixels under a view rectangle (right and bottom excluded) that
// the functions below may touch: clipped to the image, in the mirror view
// to the working half. For the history step of a write.
TileRect FloatingDesignRect(const TMainImageForm& canvas, const TileRect& view);

// The overview's paste style in force.
int FloatingPasteStyle();

// The pixels of `selection` (with the column and row after it) and which of
// them lie inside the work area and, on a layer, are painted there.
bool ReadSelectionSource(TMainImageForm& canvas, const QRect& selection, TMoveCopySource& source);

// The floating piece of a plain or mirror type (0..3) built straight from
// the design, as BuildMirrorImage builds it from ReadSelectionSource's
// source; `source` gets the area alone (TMoveCopySource::SetArea) and the
// background colour. False for a type or paste style outside 0..3, a size
// the piece cannot have, or rows that cannot be read.
bool LiftSelection(TMainImageForm& canvas, const QRect& selection, int type, int pasteStyle, TMoveCopySource& source,
    TFloatPiece& piece, TStatusProgress* progress = nullptr);

// The piece into the view's floating image and mask with its top-left at
// (left, top): 8-bit pairs with the design's palette, full colour with a
// 1-bit mask (set bit transparent).
bool ShowFloatPiece(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top);

// The view's floating mask for the piece at (left, top): a built pixel shows
// where the canvas would take it; in Gauze over drawn pixels only every
// second one, a checkerboard from the piece's corner. Without force nothing
// is hidden unless protection, mask area or Gauze asks for it.
// pasteStyle -1: the overview's style in force.
bool MaskFloatingView(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top, bool force,
    int pasteStyle = -1);

// Every pixel of the work area within `selection` becomes background, and
// on a layer empty.
// A progress runs over the selection's rows.
bool EraseSelection(TMainImageForm& canvas, const QRect& selection, TStatusProgress* progress = nullptr);

// The view's floating pixels into the image at (x, y): plainly, or blended
// through the overlap table in the Overlap style (0xC0000001 when a blend
// needs index 255). `source` names the caller in the error log. A progress
// runs over the piece's rows and is finished on every way out.
TMessageCode WriteFloatingView(TMainImageForm& canvas, int32_t x, int32_t y, const char* source, const char* method,
    int pasteStyle = -1, TStatusProgress* progress = nullptr);

// In the Overlap style the overview shows the view's floating piece placed
// with its top-left at (left, top) over the design; other styles show none.
void ShowOverlapInOverview(TMainImageForm& canvas, int32_t left, int32_t top);
// A placement taken back takes its piece out of the overview too.
void ClearOverlapInOverview(const TMainImageForm& canvas);

// The design pixels under a view rectangle (and on a layer its painted
// flags), kept to be put back by RestoreDesignPatch.
struct TDesignPatch {
    QRect Rect;  // design pixels, clipped
    int Bytes = 1;
    int MaskBpp = 0;  // 0: no layer mask
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Painted;  // whole bytes of each mask row covering Rect
};
bool SaveDesignPatch(TMainImageForm& canvas, const QRect& view, TDesignPatch& patch);
bool RestoreDesignPatch(TMainImageForm& canvas, const TDesignPatch& patch);
// Whether the design under the patch's rectangle still holds what the patch
// kept (pixels and painted flags); false when it cannot be read.
bool DesignPatchUnchanged(TMainImageForm& canvas, const TDesignPatch& patch);
// What a placement may change, kept before it is written: the design under
// `view`, the use colour and the work area's shape. A placement that leaves
// them all as they were (a copy laid on its own source, an untransformed
// piece put back where it was) takes its step back: no step, no mark. A
// rectangle too large to keep a copy of is not watched: its step stays.
class TPlacementWatch {
public:
    TPlacementWatch(TMainImageForm& canvas, const QRect& view);
    bool ChangedNothing() const;

private:
    TMainImageForm& canvas_;
    TDesignPatch covered_;
    bool kept_ = false;
    int useColour_ = -1;
    uint64_t workArea_ = 0;
};
// The piece's opaque pixels into the design with its top-left at view point
// (left, top); on a layer they become painted.
bool StampFloatPiece(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top);
