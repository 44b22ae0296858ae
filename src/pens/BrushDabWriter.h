// The brush and crayon dabs written straight into the tiles of the current
// layer's image (and its mask) where the pixels lie, for a run of dabs with
// the same iterator: the iterator's variant says which masks take part, its
// pens which palette entries are protected.
//
// Invariant: each tile a stamp row reaches is captured into the open undo
// step and marked changed before the row is worked, as the iterator's row
// write-back would have done it, whether or not a pixel of it changes; the
// layer's mask likewise. The view mask is only read.
#pragma once

#include "imaging/TakenTiles.h"

#include <array>
#include <cstdint>

class LineItr;
class TBrushStamps;

class TBrushDabWriter {
public:
    TBrushDabWriter() = default;
    ~TBrushDabWriter() { End(); }
    TBrushDabWriter(const TBrushDabWriter&) = delete;
    TBrushDabWriter& operator=(const TBrushDabWriter&) = delete;

    // Opens the iterator's line access (with its protect setting already
    // made) and takes its bitmaps; chosen (256 flags, 8-bit images) limits
    // the dabs to the chosen colours. False, nothing held, when the access
    // cannot begin or a mask does not lie on the image's tiles.
    bool Begin(LineItr& itr, const uint8_t* chosen);
    // The mask brush instead: dabs write the view mask itself (15 or, erasing,
    // 0 on 8 bits; bits set or cleared on 1 bit). False when line access on
    // the mask cannot begin.
    bool BeginMask(TUnionBitmap& mask, bool erase);
    void End();
    bool Active() const { return itr_ != nullptr; }
    bool MaskActive() const { return mask_ != nullptr; }

    // One dab of the stamp's shape and size at (x, y): value is a palette
    // index, or a COLORREF on 24-bit images. The crayon writes a pixel only
    // where its draw from the program's sequence (one per covered pixel
    // inside the image, row by row, left to right) is below threshold.
    void Brush(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y, int32_t value);
    void Crayon(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y, int32_t value,
        int32_t threshold);
    void Mask(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y);

private:
    template <bool Crayon>
    void dab(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y, int32_t value,
        int32_t threshold);
    template <bool Crayon>
    void span(int32_t y, int32_t first, int32_t last, const int32_t* draws, int32_t threshold);
    void fillPart(uint8_t* image, uint8_t* layer, int32_t from, int32_t to);
    void crayonPart(uint8_t* image, uint8_t* layer, int32_t from, int32_t to, const int32_t* draws, int32_t threshold);
    void testPart(uint8_t* image, uint8_t* layer, const uint8_t* view, int32_t from, int32_t to,
        const int32_t* draws, int32_t threshold, bool crayon);

    LineItr* itr_ = nullptr;
    TUnionBitmap* mask_ = nullptr;  // the mask brush's
    bool erase_ = false;
    TTakenTiles image_;  // or the mask brush's mask
    TTakenTiles layer_;  // with a layer variant only
    TTakenTiles view_;  // with a view-mask variant only
    bool eight_ = true;
    bool protect_ = false;
    bool tests_ = false;  // a pixel may be held back: protect, chosen colours or the view mask
    const uint8_t* chosen_ = nullptr;
    std::array<uint8_t, 256> protected_ {};
    uint8_t index_ = 0;
    uint8_t bgr_[3] {};
};
