// Vector style files (".vst"): the design-file container head (header,
// palette, a thumbnail that is skipped, the vector tag) and then a vector
// block whose objects load as one floating selection starting at (0, 0).
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QIODevice>

class TPalette;
class VQVectorUndo;
struct DesignFileHeader;
struct TVecDocumentState;

// Reads the head: 0 with the file at the block, or ErrReadFile for a short
// file, a failed skip or a vector tag version below 100.
TMessageCode LoadVector(QIODevice& file, TPalette& palette, DesignFileHeader& header);

struct TVstLoadTarget {
    TVecList* List = nullptr;
    int32_t LayerKey = 0;
    int32_t* GroupCounter = nullptr;
    VQVectorUndo* Undo = nullptr;  // one bundle of create steps, when given
    // The objects stay where the file has them (a file opened as a design:
    // its objects are already relative to the area it was saved from).
    bool KeepPlace = false;
    // When given, the texts read are laid out and their faces checked (the
    // user asked about faces not installed) before they are placed.
    uint8_t* FontsSubstituted = nullptr;
};

struct TVstLoadResult {
    bool Loaded = false;  // some objects came in, as a floating selection
    TileRect Bounds;  // of the selection, line widths included: from (0, 0) unless kept in place
    QPoint TextCentre;
    // Why the block was not read: ErrReadFile for a short or damaged one,
    // InfoNewerFileVersion for records of a version newer than any reader.
    TMessageCode Refused = NoError;
};

// The block from the file's position. A record version no reader knows, a
// short or hostile block: false and the list as it was. The objects of the
// layer that were there are deselected.
bool LoadVectorObjects(QIODevice& file, TVstLoadTarget& target, TVstLoadResult& result);

struct TDesignDocument;

// The style chart's load of a style file into the document's current layer
// as vector objects: those of a vector style (".vst", ".tvst"), or those a
// design file (a bitmap style) carries behind its image. They come in as the
// floating selection of state (a set still floating there goes first),
// moved so that their bounds start at (0, 0), mirrored left to right inside
// those bounds when asked; their texts are laid out and their faces checked.
// frame is their extent, line widths included (empty for a file without
// objects). 0; ErrOpenFile for a file that cannot be opened, ErrReadFile for
// one that cannot be read whole, 0xC0000010 for a design file larger than
// the document, the design reader's code; nothing comes in then.
TMessageCode InsertVectorStyleFile(TDesignDocument& document, const QString& path, bool mirror, VQVectorUndo* undo,
    TVecDocumentState& state, TileRect& frame);
