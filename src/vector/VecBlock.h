// Vector blocks: the has-objects byte (form A) or a reserved 0 (form B), the
// record version, the count and the object records.
//
// Reading is all or nothing: the records are read into a list of their own
// and join the target list only when the whole block was read, so a cut or
// hostile block leaves the target as it was. A path text's path index names
// an earlier poly-line or Bezier path of the same block that no other text
// follows; the writer writes it so, counting only the objects it writes.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "vector/VecData.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

class VQVectorUndo;

struct TVecBlockReadTarget {
    TVecList* List = nullptr;
    int32_t LayerKey = 0;  // the document's current layer key
    // The document's group counter (a multiple of 10000); none: groups of
    // the block are numbered from 0.
    int32_t* GroupCounter = nullptr;
    // Inserted as a floating selection: the objects come selected and each
    // gets a create step in one new undo bundle (when an undo is given).
    bool FloatingActive = false;
    VQVectorUndo* Undo = nullptr;
};

// Reads the rest of a form-A block, its first byte already read. 0; or
// InfoNewerFileVersion for a record version above the newest, ErrReadFile
// for any other bad, short or hostile block (the list unchanged then).
TMessageCode ReadObjects(platform::BinaryReader& in, TVecBlockReadTarget& target);

struct TVecBlockWriteSource {
    const TVecList* List = nullptr;
    int32_t LayerKey = 0;
    // The work-area selection's bounding rectangle, none without a selection.
    const TileRect* Area = nullptr;
    int Flags = 0;
    int FileVersion = 0;
};

// The objects that go into a block, in list order.
std::vector<const TVecData*> ObjectsToWrite(const TVecBlockWriteSource& source, bool formB = false);

// Every object the block would hold reads back: its points as written,
// relative to the area's corner where the block is placed by it, within the
// reader's reach.
bool BlockInVecReach(const TVecBlockWriteSource& source, bool formB = false);

// A form-A block. *stripped (when given) tells whether flag 0x20 cleared a
// colour or fill the objects had, for the caller's information message.
bool WriteObjects(platform::BinaryWriter& out, const TVecBlockWriteSource& source, bool* stripped = nullptr);

// A form-B block (vector files): byte 0, record version 181, the count (0
// included) and the records; flags 8 and 0x10 are not looked at.
bool SaveVectorObjects(platform::BinaryWriter& out, const TVecBlockWriteSource& source, bool* stripped = nullptr);
