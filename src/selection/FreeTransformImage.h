// The pixels of the free transform: the selection flipped upside down for a
// mirrored frame, scaled by nearest pixel to the frame's edge lengths, and
// turned by the frame's angle into a piece one pixel larger than the turned
// box each way (the corners lie on pixel edges).
#pragma once

#include "selection/MoveCopyImage.h"

// The source's rows in reverse order (pixels and inside flags).
void FlipSourceRows(TMoveCopySource& source);

// The source stretched to width x height by nearest pixel, indices and
// inside flags exact; false for an impossible size.
bool ScaleSource(const TMoveCopySource& from, int32_t width, int32_t height, TMoveCopySource& to);

// The source (at the origin) turned by the frame's angle (the measure of
// TFreeTransformFrame::GetRotationAngle), nearest pixel, by the paste style.
bool TurnForFrame(const TMoveCopySource& source, long double frameAngle, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress = nullptr);
