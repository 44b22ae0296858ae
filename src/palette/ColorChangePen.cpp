// The colour change by pen: the canvas strokes with the current pen and
// hands every clipped run to the writer installed here, which recolours only
// the source colour (or the multi selection) under the run. A changed pixel
// becomes the layer's own: its layer-mask entry is cleared.
#include "palette/ColorChange_F.h"

#include "colour_controls/ColorSelector.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteLinks.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <array>

namespace {

// The run's pixels of one row: which match, and how a match is written.
struct PenRowRecolour {
    const std::array<bool, 256>* indexMatch = nullptr;  // 8-bit designs
    const uint8_t* colourSet = nullptr;  // full colour, multi: the bit set
    uint32_t source = 0;  // full colour, single: the COLORREF
    uint32_t target = 0;
    int maskBits = 8;

    void clearMask(uint8_t* mask, int32_t i) const
    {
        if (maskBits == 8)
            mask[i] = 0;
        else
            mask[i >> 3] = uint8_t(mask[i >> 3] & ~(0x80u >> (i & 7)));
    }

    // row and mask are whole rows; mask may be none.
    void run8(uint8_t* row, uint8_t* mask, int32_t x, int32_t length) const
    {
        const uint8_t to = uint8_t(target);
        for (int32_t i = x; i < x + length; ++i) {
            if (!(*indexMatch)[row[i]])
                continue;
            row[i] = to;
            if (mask)
                clearMask(mask, i);
        }
    }
    void run24(uint8_t* row, uint8_t* mask, int32_t x, int32_t length) const
    {
        const uint8_t blue = uint8_t(target >> 16), green = uint8_t(target >> 8), red = uint8_t(target);
        for (int32_t i = x; i < x + length; ++i) {
            uint8_t* p = row + size_t(i) * 3;
            const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            const bool match = colourSet ? (colourSet[v >> 3] & (0x80u >> (v & 7))) != 0 : v == source;
            if (!match)
                continue;
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (mask)
                clearMask(mask, i);
        }
    }
};

} // namespace

void TColorChangeForm::SpanSingleToSingle(int32_t x, int32_t y, int32_t length)
{
    if (PenArmed != 1 || PenTarget == PenSource)
        return;
    penSpan(x, y, length, false);
}

void TColorChangeForm::SpanMultiToSingle(int32_t x, int32_t y, int32_t length)
{
    if (PenArmed != 1 || csMulti->GetCount() == 0)
        return;
    penSpan(x, y, length, true);
}

void TColorChangeForm::penSpan(int32_t x, int32_t y, int32_t length, bool multi)
{
    TUnionBitmap* image = CanvasImage();
    if (!image || length <= 0 || y < 0 || y >= image->Height || x < 0 || x + length > image->Width)
        return;
    TUnionBitmap* mask = CanvasLayerMask();
    std::array<bool, 256> indexMatch {};
    PenRowRecolour recolour;
    if (FullColour) {
        recolour.colourSet = multi ? ColorSet.data() : nullptr;
        recolour.source = PenSource & 0xFFFFFF;
        recolour.target = multi ? PenMultiTarget : PenTarget;
    } else {
        if (multi) {
            for (int k = 0; k < csMulti->GetCount(); ++k)
                indexMatch[size_t(csMulti->GetCode(k) & 0xFF)] = true;
        } else {
            indexMatch[PenSource & 0xFF] = true;
        }
        recolour.indexMatch = &indexMatch;
        recolour.target = multi ? PenMultiTarget : PenTarget;
    }
    if (!image->BeginLineAccess())
        return;
    const bool maskOpen = mask && mask->BeginLineAccess();
    recolour.maskBits = mask ? mask->BitsPerPixel : 8;
    uint8_t* row = image->ReadLineSpan(y, x, length);
    uint8_t* maskRow = maskOpen ? mask->ReadLineSpan(y, x, length) : nullptr;
    if (row) {
        if (image->BitsPerPixel == 8)
            recolour.run8(row, maskRow, x, length);
        else
            recolour.run24(row, maskRow, x, length);
        if (maskRow)
            mask->WriteLineSpan(y, x, length);
        image->WriteLineSpan(y, x, length);
    }
    if (maskOpen)
        mask->EndLineAccess();
    image->EndLineAccess();
}

void TColorChangeForm::InstallPenWriters()
{
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas)
        return;
    const bool pen = Mode == ModePen;
    canvas->PenStrokesTool = pen ? ToolIdColorChange : 0;
    if (!pen)
        return;
    // The writer may outlive this window on a canvas that is not the active
    // one; it reaches the tool through its global, so it does nothing then.
    if (penOption() == PenMulti)
        canvas->OnPenSpan = [](int32_t x, int32_t y, int32_t length, uint32_t) {
            if (ColorChangeForm)
                ColorChangeForm->SpanMultiToSingle(x, y, length);
        };
    else
        canvas->OnPenSpan = [](int32_t x, int32_t y, int32_t length, uint32_t) {
            if (ColorChangeForm)
                ColorChangeForm->SpanSingleToSingle(x, y, length);
        };
}
