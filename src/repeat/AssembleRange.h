// The range run of the image assembly tool: the selected piece scaled,
// turned and moved so that its source segment p0-p2 lands on the target
// segment p1-p3; its old place erased to the background, the piece pasted
// at the new place. Nearest-pixel inverse mapping, no interpolation.
//
// Invariant: nothing is written before the moved piece has been built in
// full, so a run that cannot read the image changes nothing.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

class TStatusProgress;
class TUnionBitmap;

struct TAssembleInput {
    TUnionBitmap* Image = nullptr;
    TUnionBitmap* LayerMask = nullptr;
    TileRect WorkRect;  // the selection's bounds
    const uint8_t* AreaInside = nullptr;  // WorkRect-sized, non-zero inside
    QPoint Points[4];  // p0, p1, p2, p3
    uint32_t Background = 1;  // palette index 1, or 0x00BBGGRR of entry 1
    // Records the undo step over the rectangle; false stops the run.
    std::function<bool(const TileRect&)> SaveUndo;
    // Takes that step back when the run stops after recording it.
    std::function<void()> DropUndo;
    // The status bar's: the piece turned, the old place erased and the
    // piece pasted each fill a third, row by row; cleared at the end.
    TStatusProgress* Progress = nullptr;
};

// What a run works out before it writes.
struct TAssembleGeometry {
    double PieceScale = 1;
    double Angle = 0;  // target direction - source direction
    QPoint ScaledCentre;
    QPoint ScaledSize;
    QPoint PieceOffset;
    int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    int32_t Width() const { return MaxX - MinX; }
    int32_t Height() const { return MaxY - MinY; }
};

// EraseFailed: the old place could not be read; the step is withdrawn and
// the image is as it was.
enum class TAssembleResult { Done, PointsTooClose, NoUndo, Failed, EraseFailed };

// A test can make the image's rows unreadable as the old place is erased.
extern std::function<bool()> AssembleEraseFails;

// False when either segment is shorter than one pixel.
bool AssembleGeometry(const TAssembleInput& input, TAssembleGeometry& g);

// The run; Failed leaves the image as it was.
TAssembleResult AssembleRange(const TAssembleInput& input, TAssembleGeometry* geometry = nullptr);
