// Palette reordering by colour use: the used palette indices 2 to 251 are
// sorted by their pixel count (most used first) and moved to entries 2, 3,
// 4, ...; every pixel is rewritten to its new index. Indices 0 and 1 keep
// their places; pixels of 252 to 255 become 0. Over several layers, entries
// that hold the same colour are merged into the first of them.
//
// Invariant: every check that can fail (images, tiles, working memory) runs
// before the first pixel or palette entry is written, so a failed run leaves
// the design as it was. The functions show nothing: they return NoError or
// the message code the caller tells the user (ErrNoMemory for an image that
// cannot be rewritten or read, or working memory that runs out).
#pragma once

#include "foundation/MessageCode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TPalette;
class TUnionBitmap;
enum THistoryKind : int32_t;

// One used palette index and the number of pixels that carry it.
struct TUsageRecord {
    uint8_t Index = 0;
    uint8_t Group = 0;  // always 0 here
    uint64_t Count = 0;
};
using TUsageList = std::vector<TUsageRecord>;

// 256 entries indexed by palette index.
//  old-to-new map: (new index of v) - 1 for each used v, -1 for the others;
//  duplicate map: the first lower index 2-251 with the same red, green and
//  blue bytes, or 0.
using TColorMap = std::array<int32_t, 256>;

// Where a record of that count goes so the list stays in descending count
// order, records of equal count in the order they were inserted.
size_t UsageInsertPosition(uint64_t count, const TUsageList& list);

// The history kind that records a reorder of the active document's palette:
// every layer with the palette (15) when there is more than one, otherwise
// the current image (255). A command that reorders as part of its work
// records its step with this kind.
THistoryKind PaletteReorderStepKind();

// On the active document: with more than one layer every layer is reordered
// (history kind 15), otherwise the current image (kind 255). With saveUndo
// the step is recorded first; a failed run, or one that moved nothing,
// takes it back. A given map
// receives the result of a successful run. NoError without a document.
TMessageCode ArrangePaletteByUsage(bool saveUndo, TColorMap* oldToNew = nullptr, TColorMap* duplicates = nullptr);

// The road every command takes to reorder the active document's palette:
// ArrangePaletteByUsage, then FinishPaletteReorder. True when the run
// succeeded (or there was no document).
bool RunArrangePaletteByUsage(bool saveUndo, TColorMap* oldToNew = nullptr, TColorMap* duplicates = nullptr);
// What follows a reorder the user asked for: a failure is told (false);
// after a run the palette window's grid chooses the first sorted entry.
bool FinishPaletteReorder(TMessageCode result);

// The current image and palette of the active document. Nothing is
// reordered while the palette's use colour is 2 or less. A given flag says
// whether a pixel or the palette changed.
TMessageCode ArrangeImagePaletteByUsage(TColorMap* oldToNew = nullptr, bool* changed = nullptr);

// Every layer of the active document, merging duplicate colours.
TMessageCode ArrangeLayersPaletteByUsage(
    TColorMap* oldToNew = nullptr, TColorMap* duplicates = nullptr, bool* changed = nullptr);

// A given 8-bit image and its palette, whatever the use colour.
TMessageCode ArrangeBitmapPaletteByUsage(TUnionBitmap* bitmap, TPalette* palette);

// The pixel rewrite uses the processor's 64-byte permute where it has one.
// Tests and the benchmark can force the portable loop to check and time it.
void ForcePortablePixelRewrite(bool on);
// True when the next run rewrites pixels with the byte permute.
bool PixelRewriteUsesPermute();
