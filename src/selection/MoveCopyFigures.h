// The move/copy tool's plane figures: where the anchor picker's click lands,
// where the floating image's corner goes for a followed point, the bend's
// outline and preview position, the Expansion band and its committed
// rectangle. Plain arithmetic on bitmap pixels, no bitmaps.
#pragma once

#include "selection/MoveCopyImage.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

struct TMcPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TMcPoint&) const = default;
};

struct TMcRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;  // exclusive
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TMcRect&) const = default;
};

// The anchor a click at (x, y) on a w x h picker chooses: the middle half 5,
// else the quadrant (1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right);
// a click outside the picker keeps `current`.
uint8_t AnchorOfClick(int x, int y, int w, int h, uint8_t current);

// The top-left of a w x h floating image for the followed point (x, y): the
// anchor at the point (by the centre when `centred`), kept inside an
// imageWidth x imageHeight image.
TMcPoint FloatCornerFor(uint8_t anchor, bool centred, int32_t x, int32_t y, int32_t w, int32_t h, int32_t imageWidth,
    int32_t imageHeight);

// The corner after the grid snap: a coordinate the snap left alone is taken
// from the snapped bottom-right corner instead.
TMcPoint SnapFloatCorner(TMcPoint corner, int32_t w, int32_t h, const std::function<TMcPoint(TMcPoint)>& snap);

// The bend as the followed point sets it, about the area's centre.
struct TBendFigure {
    TMcRect Area;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t OffsetX = 0;  // centre - point
    int32_t OffsetY = 0;
    long double Theta = 0;
    long double Rho = 0;
    int Direction = 0;  // +1 toward the point's side below / right, -1 above / left
    bool Vertical() const { return std::abs(OffsetX) < std::abs(OffsetY); }
    bool Straight() const { return std::abs(OffsetX) == std::abs(OffsetY); }
};
TBendFigure BendFigureAt(const TMcRect& area, int32_t x, int32_t y, bool fan);
// The engine's input for a figure.
TBendInput BendInputOf(const TBendFigure& figure);

// What the canvas shows for a bend: the area's four edges when it is
// straight, else an arc figure (lengths and angles in the arc tracker's
// terms: radians counter-clockwise with y growing downwards).
struct TBendOutline {
    bool Edges = true;
    int32_t CentreX = 0;
    int32_t CentreY = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Start = 0;
    double End = 0;
    bool Fan = true;
};
// May replace the fan's angle (a full sector on a thick area).
TBendOutline BendOutlineOf(TBendFigure& figure, bool fan);

// Where the bent preview is shown. The tube keeps its last bent size in
// `tubeSize` when the figure gives none.
TMcPoint BendPreviewCorner(TBendFigure& figure, bool fan, double& tubeSize);

// Where the rotating mirror's preview is shown: its box's top-left moved
// by the area's diagonal against the pointer's direction (`angle`, radians,
// 0 straight down), each coordinate truncated.
TMcPoint RotatingMirrorPreviewCorner(const TRotateGeometry& box, long double angle, int32_t width, int32_t height);

// The Expansion band for the followed point (x, y), clamped to the image.
TMcRect ExpansionBand(const TMcRect& area, int32_t x, int32_t y, int32_t imageWidth, int32_t imageHeight);
// The rectangle a band of bandWidth x bandHeight is committed to at (x, y).
TMcRect ExpansionCommitRect(const TMcRect& area, int32_t bandWidth, int32_t bandHeight, int32_t x, int32_t y,
    int32_t imageWidth, int32_t imageHeight);

// Nearest-pixel stretch of a floating image and its mask to w x h.
bool StretchFloatPiece(const TFloatPiece& source, int32_t w, int32_t h, TFloatPiece& out);
