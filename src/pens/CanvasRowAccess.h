// Line access on a canvas's image and on the layer and view masks that fit
// it (its size, 8-bit masks on 256-colour images and 1-bit masks on full
// colour); a mask that does not fit is left out. Accesses end in reverse
// order on every way out.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawCanvas.h"

class CanvasRowAccess {
public:
    CanvasRowAccess() = default;
    ~CanvasRowAccess() { End(); }
    CanvasRowAccess(const CanvasRowAccess&) = delete;
    CanvasRowAccess& operator=(const CanvasRowAccess&) = delete;

    TMessageCode Begin(const DrawCanvas& canvas)
    {
        End();
        TUnionBitmap* image = canvas.Image;
        if (!image || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
            return ErrNoMemory;
        const uint16_t maskBpp = image->BitsPerPixel == 8 ? 8 : 1;
        auto fits = [&](const TUnionBitmap* m) {
            return m->Width == image->Width && m->Height == image->Height && m->BitsPerPixel == maskBpp;
        };
        layer_ = canvas.LayerMask && fits(canvas.LayerMask) ? canvas.LayerMask : nullptr;
        view_ = canvas.MaskArea && canvas.ViewMask && fits(canvas.ViewMask) ? canvas.ViewMask : nullptr;
        for (TUnionBitmap* b : {image, layer_, view_}) {
            if (!b)
                continue;
            if (!b->BeginLineAccess()) {
                End();
                return ErrNoMemory;
            }
            held_[count_++] = b;
        }
        return NoError;
    }

    void End()
    {
        while (count_ > 0)
            held_[--count_]->EndLineAccess();
    }

    bool Open() const { return count_ > 0; }
    TUnionBitmap* LayerMask() const { return layer_; }
    TUnionBitmap* ViewMask() const { return view_; }

private:
    TUnionBitmap* layer_ = nullptr;
    TUnionBitmap* view_ = nullptr;
    TUnionBitmap* held_[3] {};
    int count_ = 0;
};
