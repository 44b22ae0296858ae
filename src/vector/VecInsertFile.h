// Objects read from an open file into a document's list as a floating
// selection of the current layer, as a vector style is loaded onto a design.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "vector/VecBlock.h"

#include <QPoint>

class TVecObjectEditor;
struct TVecDocumentState;

namespace platform {
class BinaryReader;
}

// Where the floating objects came to lie and what placing them needs.
struct TVecInsertedFrame {
    // The union of their bounds before they were moved to the origin
    // (only its size matters to placing); (50000, 50000, 0, 0) unless moved.
    TileRect Frame { 50000, 50000, 0, 0 };
    int32_t Margin = 0;  // the widest pen among them, truncated
    int32_t MirrorWidth = 0;  // the width they were mirrored within
    QPoint TextCentre;  // of the last text moved to the origin
};

// Reads the block at the reader (its flag byte already read) and appends its
// objects, selected and floating, with one bundle of create steps. A set
// still floating is dropped first and the layer deselected. With toOrigin
// the objects move so that their union starts at (0, 0) and its width is
// the mirror width; with mirror they are flipped left to right within
// [0, mirror width]. A bad block leaves nothing floating and the list as the
// dropped set left it; its code is returned.
TMessageCode InsertObjectsFromFile(platform::BinaryReader& in, TVecObjectEditor& edit, TVecBlockReadTarget target,
    TVecDocumentState& state, int mirrorWidth, bool toOrigin, bool mirror, TVecInsertedFrame& frame);
