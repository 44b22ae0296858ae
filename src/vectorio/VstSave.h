// Writing a vector style file (".vst"): the container header, the vector tag
// (palette and a thumbnail of the objects alone) and the object block. While
// the style chart is shown only the objects wholly inside the selection go
// in, without their fills; otherwise the selection (when there is one)
// takes the objects touching it. The file is replaced only when written
// whole: a failed save leaves the old file, or none.
#pragma once

#include "files/DesignDocument.h"

// 0; ErrCreateFile when the file cannot be made in folder, the tag writer's
// code, or ErrWriteFile when the object block or the file cannot be written.
TMessageCode SaveToVST(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint16_t version);

// The flags of the tag and of the object block for a save now.
struct TVstSaveFlags {
    int Tag = 1;
    int Objects = 2;
};
TVstSaveFlags VstSaveFlags();
