/*
 * Turns the current layer's vector objects into a callback that draws them on the pieces of a
 * repeat print. The repeat cell and its background colour are fixed when the callback is made,
 * while the object list is read again each time a piece is painted.
 */
#include "print/PrintVectors.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "vector/VecPrint.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>

// The callback keeps a reference to the window, so the window must outlive it.
TPrintOverlay RepeatPrintVectors(TMainImageForm& window, int32_t columns, int32_t rows, int32_t repeatKind)
{
    const TUnionBitmap* image = window.iMainImage ? window.iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return {};
    const int32_t key = image->LayerKey;
    TVecList& list = window.VectorObjects();
    if (std::none_of(list.begin(), list.end(), [key](const auto& o) { return o->IsOnLayer(key); }))
        return {};
    TRepeatPrint repeat;
    repeat.Columns = columns;
    repeat.Rows = rows;
    repeat.Mode = repeatKind;
    repeat.CellIsSelection = window.WorkArea && window.WorkArea->Mask;
    if (repeat.CellIsSelection) {
        const QRect& b = window.WorkArea->Bounds;
        // QRect's right() and bottom() are the last pixels inside; adding 1 makes them exclusive
        // edges, so left 10 and width 5 give right() 14 and edge 15.
        repeat.Cell = { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    } else {
        repeat.Cell = { 0, 0, image->Width, image->Height };
    }
    // The print's first curve is drawn once more, then over in this colour,
    // at the first cell's corner: the design's own colour there leaves no mark.
    TUnionBitmap& pixels = *window.iMainImage->CurrentBitmap;
    const uint32_t at = pixels.GetPixel(repeat.Cell.left, repeat.Cell.top);
    // Up to 8 bits the pixel is a palette index and needs a lookup; otherwise its low 24 bits are
    // the colour.
    repeat.Background = pixels.BitsPerPixel <= 8 && window.Palette ? window.Palette->GetColorRef(int(at & 0xFF)) & 0xFFFFFFu
                                                                   : at & 0xFFFFFFu;
    return [&window, key, repeat](QPainter& painter, const TPrintPieceFrame& frame) {
        const TPrintMapping mapping { 0, 0, frame.DpiX, frame.DpiY, frame.Resolution };
        PrintObjectsRepeated(painter, window.VectorObjects(), key, mapping, repeat);
    };
}
