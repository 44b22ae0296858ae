// The vector clipboard block: the selected objects of a layer packed into
// one little-endian block (a 9-byte head, then one record per object with
// its bounds and points relative to the copy frame), and unpacked again into
// new objects that float until they are placed.
//
// Unpacking trusts nothing in the block: every count and size is checked
// against the bytes left before anything is made, motif children never carry
// children of their own, and a block that is refused or ends early yields no
// object at all.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"
#include "vector/VecDocumentState.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class VQAbstractUndo;

// The clipboard's private type for the block, held beside the clipboard's
// other formats.
inline QString VectorClipboardMime()
{
    return QStringLiteral("application/x-lumora-vector-objects");
}

constexpr int32_t ClipboardBlockVersion = 181;
constexpr int32_t ClipboardOldestVersion = 150;
constexpr int ClipboardHeadSize = 9;
constexpr int ClipboardRecordHeadSize = 17;
constexpr int ClipboardGlyphSize = 126;
constexpr int ClipboardLegacyGlyphSize = 92;

struct TClipboardCopy {
    QByteArray Block;
    // The copy frame in the document, every record relative to its top-left.
    TileRect Frame { 50000, 50000, 0, 0 };
    int32_t FrameMargin = 0;
    int32_t Count = 0;
};

// Whether Copy takes the object: selected on the layer and not a path that
// carries a text.
bool CopiedToClipboard(const TVecData& object, int32_t layerKey);

// Packs the selected objects of the layer (a path that carries a text is
// left out: the text comes with its own box). Count 0 and an empty block
// when nothing is selected.
TClipboardCopy PackSelectedObjects(const TVecList& list, int32_t layerKey);

enum class TPasteResult {
    Pasted,
    // Nothing to paste now: an empty block, or objects float already.
    Nothing,
    // A version outside 150 .. 181: refused without a word.
    Refused,
    // The block is cut short or holds sizes it cannot hold.
    Malformed,
    // Pattern tiles and path texts cannot be pasted while mirror drawing.
    MirrorRefused,
};

// The objects of a block, made for the layer, selected, filled when the
// block says so and closed; in record order. Anything but Pasted leaves
// out empty.
TPasteResult UnpackClipboardBlock(const QByteArray& block, int32_t layerKey, bool mirrorDrawing, TVecList& out);

// A paste into the document's list: when the block unpacks, the layer's
// selection is cleared, the objects come in renumbered into new groups and
// selected at the end of the list with one undo bundle of create steps,
// FloatingActive and HasSelection are set and frame holds the floating
// frame; settle, when given, sees the new objects before they join the
// list. Otherwise nothing changes, the state's flags included.
TPasteResult PasteClipboardBlock(const QByteArray& block, TVecList& list, int32_t layerKey, VQAbstractUndo* undo,
    TVecDocumentState& state, int32_t& groupCounter, bool mirrorDrawing, TileRect& frame, int32_t& margin,
    const std::function<void(TVecList&)>& settle = {});

// The frame around the selected objects of the layer as a paste floats
// them, with the widest pen's margin.
TileRect FloatingFrameOf(TVecList& list, int32_t layerKey, int32_t& margin);
