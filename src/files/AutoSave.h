// The autosave's writer: the design in place as a current-version .vaz or
// .tfc, or a 3D-mapping design, with the same blocks as File > Save, vector
// block included, always the whole image.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>

struct TDesignDocument;

// Writes the document to folder/name as type 1, 2 or 3. While the repeat is
// applied nothing is written (0, the document stays modified). On success
// the document takes the file over (folder, name, type, modified cleared);
// on failure it keeps its name and modified flag and the old file stays as
// it was. 0x40000100, 0x40000105, 0x40000010 or the 3D writer's code.
TMessageCode AutoSaveToFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint8_t type);
