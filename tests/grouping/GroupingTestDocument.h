// A small 8-bit layer image with its work area and history, as the
// grouping tool finds them on a canvas: grids in and out, a selection.
#pragma once

#include "support/PaletteDesignDocument.h"

namespace lumora::test {

using GroupingDocument = LayerImageDocument;

} // namespace lumora::test
