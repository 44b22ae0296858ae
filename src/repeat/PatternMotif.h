// The motif of the pattern repeat tool: the pixels inside the bounding
// rectangle of the work-area selection, with the selection's shape as a byte
// mask (255 inside, 0 outside), taken once when the tool opens.
//
// The shape mask travels with the tile through every mirror and flip, and it
// is what decides transparency on both depths: a full-colour motif that uses
// every channel value gets black as its key colour, and without the mask its
// own black pixels would vanish.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

class TUnionBitmap;
class VQWorkArea;

// A picture of motif size, rows top-down without padding; 1 byte a pixel
// (palette index or mask byte) or 3 (B, G, R).
struct TMotifImage {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerPixel = 1;
    std::vector<uint8_t> Pixels;

    // False (and empty) for a size that is not positive or too large.
    bool Create(int32_t width, int32_t height, int32_t bytesPerPixel, uint8_t fill = 0);
    void Clear();
    bool Empty() const { return Pixels.empty(); }
    int32_t Stride() const { return Width * BytesPerPixel; }
    uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * size_t(Stride()); }
    const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * size_t(Stride()); }
    // The packed value of pixel (x, y): the index, or blue << 16 | green << 8 | red.
    uint32_t Value(int32_t x, int32_t y) const;
    void Mirror();  // left to right
    void Flip();  // top to bottom
};

// The tile directions of the direction list.
enum TPatternDirection : int { pdNormal = 0, pdMirror = 1, pdUpDown = 2, pdMirrorUpDown = 3 };

struct TPatternMotif {
    int32_t Depth = 8;  // 8 or 24
    QPoint Origin;  // left, top of the selection's bounding rectangle
    int32_t Width = 0;
    int32_t Height = 0;
    TMotifImage Motif;  // outside the shape: index 0 / KeyColor
    TMotifImage Mask;  // 255 inside the shape
    TMotifImage Preview;  // outside the shape: index 255 / white
    uint32_t KeyColor = 0;  // full colour: blue << 16 | green << 8 | red

    bool Valid() const { return Width > 0 && Height > 0 && !Motif.Empty(); }
};

// Takes the motif of the selection from image (8 or 24 bits). False, with
// motif left invalid, without a selection, on another depth, or when memory
// is short.
bool CaptureMotif(TUnionBitmap& image, const VQWorkArea& area, TPatternMotif& motif);

// A colour no pixel of the full-colour motif has: the first value missing
// from the red channel, else the green, else the blue, as a single-channel
// COLORREF; 0 when all 768 channel values occur.
uint32_t SearchFillColor(const TMotifImage& motif);

// The tile and its shape mask turned by a direction.
void ApplyDirection(TMotifImage& tile, TMotifImage& mask, int direction);

// The distinct palette indices under the shape, lowest first.
std::vector<uint8_t> MotifColours(const TMotifImage& motif, const TMotifImage& mask);
// The full-colour pixels under the shape, one entry a pixel (so a colour
// is picked as often as it covers the shape), packed as TMotifImage::Value.
std::vector<uint32_t> MotifInsidePixels(const TMotifImage& motif, const TMotifImage& mask);
