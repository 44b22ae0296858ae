// Colour change by work area on the current layer of the active canvas:
// Swap exchanges two colours at once; Single To Single and Multi To Single
// are prepared (the undo step is recorded and, on 256-colour designs, the
// pixels to change move to the working palette entry 254, so any target can
// be previewed on them) and then carried out when the target is picked.
//
// A pixel is eligible when it lies inside the work-area selection (anywhere
// without one) and, on a layer with a mask, its mask entry is clear. Only
// eligible pixels change.
//
// Invariant: a preparation is taken back only through the history step it
// recorded, and only while that step is still the newest one in effect; a
// failed change takes back the step it recorded before returning.
#pragma once

#include "imaging/HistoryData.h"
#include "foundation/MessageCode.h"
#include "imaging/UndoManager.h"

#include <array>
#include <cstdint>
#include <functional>

class TPalette;
class TUndo;
class TUnionBitmap;
class VQLayerImage;
class VQWorkArea;

// What the colour change works on: the current layer of the active canvas.
struct ColorChangeTarget {
    TUnionBitmap* Image = nullptr;  // 8 bits (palette indices) or 24 bits (B, G, R)
    TUnionBitmap* LayerMask = nullptr;  // the current layer's mask, or none
    VQWorkArea* WorkArea = nullptr;  // a present mask is a selection
    TUndo* History = nullptr;
    TPalette* Palette = nullptr;  // the canvas palette (256-colour designs)
    VQLayerImage* View = nullptr;  // takes the palette's colours; may be none
    // While the canvas repeats on its current layer: the rectangle grown by
    // the repeat tile around it (GetRepeatUpdateRect).
    std::function<TileRect(const TileRect&)> RepeatUpdateRect;
};

// The source colours of Multi To Single.
struct ColorChangeSelection {
    int32_t Count = 0;  // colours in the selector
    std::array<uint8_t, 256> Indexes {};  // 256 colours: 1 for each chosen index
    // Full colour: one bit per 24-bit value v (byte v >> 3, bit 0x80 >> (v & 7)),
    // 2,097,152 bytes, or none.
    const uint8_t* ColorSet = nullptr;
};

enum class ColorChangeOption { Swap = 0, SingleToSingle = 1, MultiToSingle = 2 };

class ColorChangeArea {
public:
    static constexpr int WorkingEntry = 254;
    static constexpr size_t ColorSetBytes = size_t(1) << 21;

    explicit ColorChangeArea(const ColorChangeTarget& target);

    // Each returns 0, or ErrNoMemory when the step could not be recorded or
    // line access failed (the step is gone again, no pixel changed).
    // Colours are palette indices on 256-colour designs, COLORREFs (red in
    // the low byte) on full-colour designs.
    TMessageCode RunWindowSwap(uint32_t source, uint32_t target);
    TMessageCode RunWindowSingle(uint32_t source);
    TMessageCode RunWindowMulti(const ColorChangeSelection& selection);
    // Carries out the prepared change. Without a pending preparation it
    // records a step of its own first.
    TMessageCode RunWindowTarget(ColorChangeOption option, uint32_t source, uint32_t target,
        const ColorChangeSelection& selection);

    // Undoes (and drops) the preparation's step when it is still the newest
    // step in effect; false, changing nothing, otherwise.
    bool TakeBack();
    // Gives up a preparation that can no longer be taken back (the history
    // moved on): nothing is undone, and a later target pick records a step
    // of its own.
    void ForgetPreview() { previewPending_ = false; preparedStep_ = 0; }

    bool PreviewPending() const { return previewPending_; }
    // The serial of the preparation's step while it is pending and still the
    // newest step in effect; 0 otherwise.
    uint64_t OpenStep() const { return previewPending_ && ownsNewestStep() ? preparedStep_ : 0; }
    // The last call changed something: the views want a refresh and the
    // change is to be carried over the repeat.
    bool Changed() const { return changed_; }
    // The undo rectangle of the next step.
    TileRect UndoRect() const;
    bool EightBit() const;

    // The pixel passes alone, without a step. 256 colours: every eligible
    // pixel v becomes table[v]. Full colour: see ColorChangeOp. A row in
    // which a pixel changed is written back over the visited columns (the
    // work area's, or the whole row); other rows are not written.
    TMessageCode ChangeIndexes(const std::array<uint8_t, 256>& table);
    struct ColorChangeOp {
        uint32_t Source = 0;  // COLORREF: the value of the pixel bytes b0 << 16 | b1 << 8 | b2
        uint32_t Target = 0;
        bool Swap = false;  // Target also becomes Source
        const uint8_t* ColorSet = nullptr;  // when given, every colour in it becomes Target
    };
    TMessageCode ChangeColors(const ColorChangeOp& op);
    // Checks the bitmaps and that their line access can begin, visiting no row.
    TMessageCode ProbeLineAccess();

private:
    bool recordStep(THistoryKind kind);
    void dropOwnStep();
    bool ownsNewestStep() const;
    TMessageCode fail();

    ColorChangeTarget target_;
    bool previewPending_ = false;
    bool changed_ = false;
    uint64_t preparedStep_ = 0;  // serial of the preparation's history step
    uint64_t ownStep_ = 0;  // serial of the step this call recorded
};
