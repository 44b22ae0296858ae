// A document record as a document window holds it (its own layered view,
// palette and work area), for the benchmarks of opening and saving files.
#pragma once

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "imaging/WorkArea.h"
#include "views/VQLayerImage.h"

#include <memory>

namespace bench {

struct Document {
    Document()
    {
        document.Layers = view.get();
        document.Palette = &palette;
        document.WorkArea = &workArea;
        document.CanvasSize.DPI = 160;
    }
    std::unique_ptr<VQLayerImage> view = std::make_unique<VQLayerImage>();
    TPalette palette;
    VQWorkArea workArea {&view->CurrentBitmap};
    TDesignDocument document;
};

} // namespace bench
