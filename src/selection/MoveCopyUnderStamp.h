// What lay under an Expansion stamp, kept in memory until the stamp is taken
// off again: the design's pixels and the work area's region.
#pragma once

#include "selection/FloatingCanvas.h"
#include "selection/MoveCopyForm.h"

#include <QRegion>

struct TMoveCopyForm::TUnderStamp {
    TDesignPatch Patch;
    QRegion Region;  // empty: there was none
};
