// What the draw tool writes and reads of the active canvas: the current
// layer's image and mask, the view's mask bitmap, the palette's protect bits,
// the history, the canvas flags and the mirror-drawing state; and the pen
// settings its pixel rules follow.
#pragma once

#include <cstdint>

class TPalette;
class TUndo;
class TUnionBitmap;

// The canvas's mirror-drawing state (TReflection) as the fill reads it.
struct DrawReflection {
    int32_t WorkingSide = 0;  // 0 top, 1 left, 2 right, 3 bottom half
    int32_t HorizontalExtent = 0;
    int32_t VerticalExtent = 0;
    int32_t Left = 0;  // the working rectangle; right and bottom excluded
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

struct DrawCanvas {
    TUnionBitmap* Image = nullptr;  // the current layer's image, 8 or 24 bits
    TUnionBitmap* LayerMask = nullptr;  // the current layer's mask, or none
    TUnionBitmap* ViewMask = nullptr;  // the view's mask bitmap, or none
    const TPalette* Palette = nullptr;  // protect bits of the entries
    TUndo* History = nullptr;
    uint8_t MaskArea = 0;  // the canvas mask area is in force
    uint8_t Protect = 0;  // the protect-colour mode is on
    uint8_t MaskValue = 15;  // what the mask pen writes into an 8-bit mask
    // The canvas's reflection, none without mirror drawing; MirrorView is set
    // while the view shows the mirrored drawing.
    const DrawReflection* Reflection = nullptr;
    bool MirrorView = false;

    bool EightBit() const;
};

// The pen as the pixel rules see it.
struct DrawPen {
    bool MaskPen = false;  // pen kind 5
    bool DeleteChecked = false;  // the mask pen's "Delete" box
    // The first colour: PALETTEINDEX(i) (its low byte is written) on 8-bit
    // images, a COLORREF (red in the low byte) on 24-bit images.
    uint32_t Color = 0;
};
