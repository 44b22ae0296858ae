// The flat shadow of a selected motif: which pixels cast (the object mask,
// made once), where the shadow falls for an angle and a distance, the
// preview of the shifted shadow behind the motif and its write into the
// layer.
//
// Invariant: the motif stays on top. A pixel of the preview becomes shadow
// only where the object casts and the design pixel under it is not itself a
// casting pixel of the object, so a distance of 0 casts nothing.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

class TUnionBitmap;
class VQWorkArea;

// Where the shadow's top-left corner falls: the angle counts degrees
// counter-clockwise on the screen from +x. The angle in radians is held as a
// double and the sums are extended, so angle 0 lands a row higher and angle
// 90 a column to the left, by the rounding of the sine and cosine.
QPoint ShadowPosition(int angle, int distance, int left, int top);

struct TShadowObject {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Casts;  // Width x Height, 1 where the pixel casts
    bool casts(int32_t j, int32_t i) const
    {
        return j >= 0 && i >= 0 && j < Width && i < Height && Casts[size_t(i) * size_t(Width) + size_t(j)] != 0;
    }
};

// The selected pixels (of the layer's own content, when it has a mask) that
// are not background: on 8 bits an index above 1, on 24 bits any colour but
// background (R | G << 8 | B << 16, palette entry 1). False when the work
// area has no mask or line access fails.
bool MakeShadowObject(TUnionBitmap& image, TUnionBitmap* layerMask, const VQWorkArea& area, uint32_t background,
    TShadowObject& object);

// The preview at a position: the design (and layer mask) under the object's
// rectangle moved there, with the shadow colour where the shadow shows.
// Mask bytes are 0 where the preview shows and 255 where the design does.
struct TShadowPreview {
    QPoint At;
    int32_t Width = 0, Height = 0, Bytes = 1;
    std::vector<uint8_t> Image;  // Width x Height x Bytes, B,G,R on 24 bits
    std::vector<uint8_t> Mask;  // Width x Height
    bool LayerMasked = false;
};

// colour: a palette index on 8 bits, else R | G << 8 | B << 16.
bool BuildShadowPreview(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowObject& object, QPoint at,
    uint32_t colour, TShadowPreview& preview);

// Whether writing the preview would change a pixel of the layer or its
// mask (true also when the lines cannot be read).
bool ShadowPreviewChangesImage(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowPreview& preview);

// Writes the preview into the layer (and its mask), cut to the image.
bool ApplyShadowPreview(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowPreview& preview);

// Fills a sub view pair (made here at the preview's size) from a preview.
bool FillShadowSubView(TUnionBitmap& subImage, TUnionBitmap& subMask, const TShadowPreview& preview,
    const TUnionBitmap& design);
