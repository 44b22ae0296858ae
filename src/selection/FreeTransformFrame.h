// The free transform's frame: four corners, the four edge midpoints and the
// pivot, in image pixels. The popup's turns and flips and the canvas drags
// change it; the tests here decide whether Enter may apply it and what
// size, turn and place the transformed copy gets.
#pragma once

#include <array>
#include <cstdint>

struct TFramePoint {
    float x = 0;
    float y = 0;
};

// How a canvas drag changes the frame (the popup's radio group).
enum TFrameDragKind : int { fdFree = 0, fdScale = 1, fdRotate = 2 };

// What a press on the canvas took hold of.
enum TFrameHandle : int { fhNone = -1, fhCorner0 = 0, fhMidpoint4 = 4, fhPivot = 8, fhInside = 9 };

class TFreeTransformFrame {
public:
    // Corners 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right; 4 + i
    // the midpoint of corner i and corner i + 1; 8 the pivot.
    std::array<TFramePoint, 9> P {};
    float MenuAngle = 0;  // the last menu turn; 0 until one is made
    uint8_t PivotFollowsCentre = 1;
    int32_t Mirrored = 0;  // 0 as started, 1 mirrored, 2 degenerate

    // The frame on a rectangle (right and bottom exclusive), pivot centred.
    void Start(float left, float top, float right, float bottom);
    // While no turn was made the corners are rebuilt as an axis-parallel
    // rectangle from corners 2 and 0; the midpoints always; the pivot when
    // asked and it follows the centre.
    void ResetFrame(bool pivotRequest, TFramePoint corner2, TFramePoint corner0);
    bool IsPivotCentred() const;
    // The angle from corner 0 to corner 1 seen from the frame's centre, in
    // [0, 2 pi): below pi as started, pi or above after an odd number of
    // flips.
    double CornerAngle() const;
    // Enter's test: sets Mirrored, refusing a frame too thin or too small.
    bool IsFrameValid();
    // The corners' bounding box, each side truncated toward zero; sets
    // Mirrored to 0 or 1.
    struct Bounds {
        int32_t left, top, right, bottom;
    };
    Bounds GetFrameBounds();
    // The turn of the frame: 0 as started; a turn by a gives -a mod 2 pi.
    long double GetRotationAngle() const;
    // The lengths of the top edge (corner 0 to 3) and the left edge (0 to 1).
    void GetFrameSize(double& width, double& height) const;

    // A popup command by Tag: 3 turn by pi, 4 by -pi/2 (clockwise), 5 by
    // +pi/2, 6 flip left to right, 7 top to bottom about the pivot, 8 the
    // pivot back to the centre. Other Tags change nothing here.
    void SetMode(int tag);

    // The handle under (x, y) within `reach` image pixels, the pivot first,
    // then corners and midpoints; inside the frame fhInside.
    int HandleAt(double x, double y, double reach) const;
    // The frame as `start` dragged at `handle` by (dx, dy) image pixels
    // (rotation: from the press point `from` to `from` + (dx, dy)).
    void Drag(const TFreeTransformFrame& start, int handle, int kind, double fromX, double fromY, double dx, double dy);

private:
    void midpoints();
    void turnCorners(double angle);
    bool contains(double x, double y) const;
    bool shaped_ = false;  // a drag left the frame other than a plain rectangle
};
