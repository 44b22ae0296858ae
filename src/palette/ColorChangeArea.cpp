/*
 * Recolours pixels of one layer bitmap and ties each change to a step in the undo history. The Run
 * methods record a step, then describe the change as a 256-entry index table or a colour pair and
 * pass it to ChangeIndexes or ChangeColors. Both hand a row callback to visitRows, which clips to
 * the work area, holds line access and writes back the rows that changed. RunWindowSwap is
 * complete in one call; RunWindowSingle and RunWindowMulti leave a preparation, which
 * RunWindowTarget finishes or TakeBack undoes. Steps are recognised by serial, through ownStep_
 * for the current call and preparedStep_ for the preparation.
 */
#include "palette/ColorChangeArea.h"

#include "colour/Palette.h"
#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/RowKernels.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <vector>

namespace {

using gdi::kernels::bitAt;

// Eligibility of pixel x: selected by the work area (wa: a byte a pixel from
// column waLeft, 1 selected) and clear in the layer mask row.
struct Eligibility {
    // Null means there is no selection to test, so every visited column counts as selected.
    const uint8_t* wa = nullptr;
    int32_t waLeft = 0;
    // Indexed by the image column itself, unlike wa: with waLeft 32, column 40 reads wa[8] but
    // lm[40].
    const uint8_t* lm = nullptr;
    bool lmBits = false;

    // x must lie in the visited columns, since an x below waLeft would index before the start of
    // wa.
    bool operator()(int32_t x) const
    {
        if (wa && !wa[x - waLeft])
            return false;
        if (lm && (lmBits ? bitAt(lm, x) : lm[x] != 0))
            return false;
        return true;
    }
};

// Up to two colours to others on byte masks, 16 pixels at a time: a -> a2
// and b -> b2 (b = a when only one changes).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// All pointers start at the first visited pixel. A mask whose flag is off is never read and may be
// null. The result is true when an eligible pixel matched, which equals a real change only because
// the caller passes pairs whose old and new values differ.
template <bool HasWorkArea, bool HasLayerMask>
bool replaceBytes(uint8_t* p, const uint8_t* wa, const uint8_t* lm, int32_t n, uint8_t a, uint8_t a2, uint8_t b,
    uint8_t b2)
{
    const Bytes16 zero {};
    // Adding a scalar to a vector spreads it over all 16 lanes.
    const Bytes16 va = zero + a, va2 = zero + a2, vb = zero + b, vb2 = zero + b2;
    Bytes16 any = zero;
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Bytes16 v;
        // memcpy allows any alignment, which matters because the visited span can start at any
        // column.
        std::memcpy(&v, p + i, 16);
        // Subtracting 1 from zero wraps each byte to 0xFF, so every lane starts eligible and the
        // masks below only clear lanes.
        Bytes16 eligible = zero - 1;
        if constexpr (HasWorkArea) {
            Bytes16 w;
            std::memcpy(&w, wa + i, 16);
            eligible &= (Bytes16)(w != zero);
        }
        if constexpr (HasLayerMask) {
            Bytes16 l;
            std::memcpy(&l, lm + i, 16);
            eligible &= (Bytes16)(l == zero);
        }
        // Both hits are taken from the pixels as loaded, so a swap cannot chain: with 5 -> 9 and 9
        // -> 5, the bytes 5, 9, 7 become 9, 5, 7. When b equals a, hitB is empty.
        const Bytes16 hitA = (Bytes16)(v == va) & eligible;
        const Bytes16 hitB = (Bytes16)(v == vb) & eligible & ~hitA;
        v = (v & ~(hitA | hitB)) | (va2 & hitA) | (vb2 & hitB);
        std::memcpy(p + i, &v, 16);
        any |= hitA | hitB;
    }
    uint64_t halves[2];
    std::memcpy(halves, &any, sizeof halves);
    bool changed = (halves[0] | halves[1]) != 0;
    // Handles the pixels left over from the blocks of 16: for n = 37 the vector loop covers 0 to
    // 31 and this one 32 to 36. The else-if keeps a pixel just turned from a into b from being
    // changed again.
    for (; i < n; ++i) {
        if constexpr (HasWorkArea)
            if (wa[i] == 0)
                continue;
        if constexpr (HasLayerMask)
            if (lm[i] != 0)
                continue;
        if (p[i] == a) {
            p[i] = a2;
            changed = true;
        } else if (p[i] == b) {
            p[i] = b2;
            changed = true;
        }
    }
    return changed;
}

} // namespace

ColorChangeArea::ColorChangeArea(const ColorChangeTarget& target) : target_(target) { }

bool ColorChangeArea::EightBit() const
{
    return target_.Image && target_.Image->BitsPerPixel == 8;
}

// Without a selection the whole image is covered. Otherwise the selection's bounds are converted
// to exclusive right and bottom edges, grown by the repeat if there is one, and clamped last
// because the grown rectangle may leave the image.
TileRect ColorChangeArea::UndoRect() const
{
    TUnionBitmap* image = target_.Image;
    if (!image)
        return {};
    const TileRect whole { 0, 0, image->Width, image->Height };
    VQWorkArea* wa = target_.WorkArea;
    if (!wa || !wa->Mask)
        return whole;
    TileRect rect { wa->Bounds.x(), wa->Bounds.y(), wa->Bounds.x() + wa->Bounds.width(),
        wa->Bounds.y() + wa->Bounds.height() };
    if (target_.RepeatUpdateRect)
        rect = target_.RepeatUpdateRect(rect);
    // Left and top go first because they are the lower limits for right and bottom. On an image
    // 100 wide, bounds from 120 to 150 become 100 to 100, an empty span and not an inverted one.
    rect.left = std::clamp(rect.left, 0, whole.right);
    rect.top = std::clamp(rect.top, 0, whole.bottom);
    rect.right = std::clamp(rect.right, rect.left, whole.right);
    rect.bottom = std::clamp(rect.bottom, rect.top, whole.bottom);
    return rect;
}

// ---- history ------------------------------------------------------------------

bool ColorChangeArea::recordStep(THistoryKind kind)
{
    // Cleared before the push, so that after a failure dropOwnStep finds no serial and leaves
    // older steps alone.
    ownStep_ = 0;
    TUndo* history = target_.History;
    if (!history || !history->Push(kind, UndoRect()) || history->Entries.empty())
        return false;
    ownStep_ = history->Entries.back()->Serial;
    return true;
}

// Two things must hold: the history stands at its last entry (index 4 of 5) and that entry carries
// the preparation's serial. A serial of 0 stands for no preparation.
bool ColorChangeArea::ownsNewestStep() const
{
    const TUndo* history = target_.History;
    return history && preparedStep_ != 0 && !history->Entries.empty() && history->Current == history->Count() - 1
        && history->Entries.back()->Serial == preparedStep_;
}

// The step recorded by this call goes again. Undoing it (nothing changed
// under it) keeps the bitmaps' tile undo in step with the history.
void ColorChangeArea::dropOwnStep()
{
    TUndo* history = target_.History;
    if (!history || ownStep_ == 0 || history->Entries.empty() || history->Entries.back()->Serial != ownStep_)
        return;
    // Undo is tried only while the step is the current one; if it is not, or the undo fails, the
    // entry is just removed.
    if (history->Current != history->Count() - 1 || !history->Undo(true))
        history->DropNewest();
    ownStep_ = 0;
}

// Common exit for failures in the Run methods. Clearing changed_ matters because a pass can fail
// after some rows were already changed.
TMessageCode ColorChangeArea::fail()
{
    dropOwnStep();
    changed_ = false;
    return ErrNoMemory;
}

bool ColorChangeArea::TakeBack()
{
    if (!previewPending_ || !ownsNewestStep())
        return false;
    // The flags are cleared afterwards because ownsNewestStep above needs the serial; a second
    // call then returns false.
    target_.History->Undo(true);
    previewPending_ = false;
    preparedStep_ = 0;
    return true;
}

// ---- pixel passes -------------------------------------------------------------

namespace {

// Begins line access of each bitmap in turn; on a failure ends those begun.
class LineAccess {
public:
    bool begin(TUnionBitmap* bitmap)
    {
        if (!bitmap->BeginLineAccess())
            return false;
        // Registered only after access has begun, so the destructor never ends an access that was
        // refused.
        unions_[unionCount_++] = bitmap;
        return true;
    }
    bool begin(TSarvikBitmap* bitmap)
    {
        if (!bitmap->BeginLineAccess())
            return false;
        sarvik_ = bitmap;
        return true;
    }
    // Ends access in the reverse of the order visitRows begins it: work-area mask, layer mask,
    // image.
    ~LineAccess()
    {
        if (sarvik_)
            sarvik_->EndLineAccess();
        while (unionCount_ > 0)
            unions_[--unionCount_]->EndLineAccess();
    }

private:
    // Two slots are enough because visitRows opens at most the image and the layer mask; a third
    // would overrun the array.
    TUnionBitmap* unions_[2] {};
    int unionCount_ = 0;
    TSarvikBitmap* sarvik_ = nullptr;
};

// Validates the bitmaps, begins line access and calls rowOp for each visited
// row with (image row, eligibility, left, right); a row whose op reports a
// change is written back over the visited columns. Without rowOp only the
// bitmaps and their line access are checked.
template <typename RowOp>
TMessageCode visitRows(const ColorChangeTarget& target, const RowOp* rowOp, bool& changed)
{
    changed = false;
    TUnionBitmap* image = target.Image;
    if (!image || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
        return ErrNoMemory;
    // The layer mask is read at the image's own row and column numbers, so its size must match
    // exactly.
    TUnionBitmap* layerMask = target.LayerMask;
    if (layerMask
        && (layerMask->Width != image->Width || layerMask->Height != image->Height
            || (layerMask->BitsPerPixel != 8 && layerMask->BitsPerPixel != 1)))
        return ErrNoMemory;
    int32_t left = 0, top = 0, right = image->Width, bottom = image->Height;
    TSarvikBitmap* mask = target.WorkArea ? target.WorkArea->Mask.get() : nullptr;
    int32_t maskLeft = 0, maskTop = 0;
    if (mask) {
        if (mask->BitsPerPixel != 8 && mask->BitsPerPixel != 1)
            return ErrNoMemory;
        const QRect& b = target.WorkArea->Bounds;
        maskLeft = b.x();
        maskTop = b.y();
        left = std::max(left, maskLeft);
        top = std::max(top, maskTop);
        // The visited columns are limited by the image, the bounds and the mask's real size. With
        // an image 100 wide, bounds starting at 80 and a mask 30 wide, columns 80 to 99 are
        // visited.
        right = std::min({ right, maskLeft + std::min(b.width(), mask->Width) });
        bottom = std::min({ bottom, maskTop + std::min(b.height(), mask->Height) });
    }
    // Its destructor ends access on each return below, including those from inside the row loop.
    LineAccess access;
    if (!access.begin(image) || (layerMask && !access.begin(layerMask)) || (mask && !access.begin(mask)))
        return ErrNoMemory;
    // Tested only after access has begun, because ProbeLineAccess passes no rowOp and wants
    // exactly that attempt made. A selection wholly outside the image ends here as success without
    // a change.
    if (!rowOp || left >= right || top >= bottom)
        return 0;
    const int32_t width = right - left;
    Eligibility eligible;
    // The selected buffer starts at the first visited column, not at the mask's own left edge.
    eligible.waLeft = left;
    eligible.lmBits = layerMask && layerMask->BitsPerPixel == 1;
    // The work area's own test, a row at a time; a single rectangle's mask
    // selects every pixel of the rows visited.
    const bool tested = mask && !target.WorkArea->MaskIsWholeRect();
    std::vector<uint8_t> selected(tested ? size_t(width) : 0);
    for (int32_t y = top; y < bottom; ++y) {
        // The callbacks index this pointer by image column, so it stands for column 0 although
        // only the visited span is requested.
        uint8_t* row = image->ReadLineSpan(y, left, width);
        eligible.lm = layerMask ? layerMask->ReadLineSpan(y, left, width) : nullptr;
        const uint8_t* maskRow = mask ? mask->GetRow(y - maskTop) : nullptr;
        // Rows handled before this point stay written; the Run methods rely on fail() to undo them
        // through the recorded step.
        if (!row || (layerMask && !eligible.lm) || (mask && !maskRow))
            return ErrNoMemory;
        if (tested) {
            // The column is relative to the mask: with bounds starting at -5 and left at 0,
            // reading begins at mask column 5.
            target.WorkArea->SelectsSpan(maskRow, left - maskLeft, width, selected.data());
            eligible.wa = selected.data();
        }
        if ((*rowOp)(row, eligible, left, right)) {
            image->WriteLineSpan(y, left, width);
            changed = true;
        }
    }
    return 0;
}

} // namespace

TMessageCode ColorChangeArea::ChangeIndexes(const std::array<uint8_t, 256>& table)
{
    if (!EightBit())
        return ErrNoMemory;
    // One or two changed indices take the 32-pixel compare; more a lookup.
    int changes = 0;
    // Only the first two changed indices are kept, but counting goes on so that three or more
    // select the lookup loop.
    uint8_t from[2] {};
    for (int v = 0; v < 256; ++v)
        if (table[size_t(v)] != v) {
            if (changes < 2)
                from[changes] = uint8_t(v);
            ++changes;
        }
    // Reset here because an identity table returns before visitRows would do it.
    changed_ = false;
    if (changes == 0)
        return 0;
    if (changes == 1)
        from[1] = from[0];
    // For a swap of 5 and 9, a = 5 becomes 9 and b = 9 becomes 5.
    const uint8_t a = from[0], a2 = table[from[0]], b = from[1], b2 = table[from[1]];
    const auto rowOp = [&](uint8_t* row, const Eligibility& e, int32_t left, int32_t right) {
            const int32_t n = right - left;
            // The vector compare needs one byte per mask pixel, so a 1-bit layer mask goes through
            // the lookup loop even for a single changed index.
            const bool bytes = !e.lm || !e.lmBits;
            if (changes <= 2 && bytes) {
                uint8_t* p = row + left;
                const uint8_t* wa = e.wa ? e.wa + (left - e.waLeft) : nullptr;
                const uint8_t* lm = e.lm ? e.lm + left : nullptr;
                if (wa && lm)
                    return replaceBytes<true, true>(p, wa, lm, n, a, a2, b, b2);
                if (wa)
                    return replaceBytes<true, false>(p, wa, lm, n, a, a2, b, b2);
                if (lm)
                    return replaceBytes<false, true>(p, wa, lm, n, a, a2, b, b2);
                return replaceBytes<false, false>(p, wa, lm, n, a, a2, b, b2);
            }
            bool any = false;
            for (int32_t x = left; x < right; ++x) {
                const uint8_t v = row[x];
                const uint8_t w = table[v];
                // The table is checked first, so eligibility is worked out only for pixels that
                // would change.
                if (w != v && e(x)) {
                    row[x] = w;
                    any = true;
                }
            }
            return any;
        };
    return visitRows(target_, &rowOp, changed_);
}

TMessageCode ColorChangeArea::ChangeColors(const ColorChangeOp& op)
{
    if (!target_.Image || target_.Image->BitsPerPixel != 24)
        return ErrNoMemory;
    // The top byte is dropped because a pixel value v has only 24 bits and would never equal a
    // colour with high bits set.
    const uint32_t source = op.Source & 0xFFFFFF;
    const uint32_t target = op.Target & 0xFFFFFF;
    const uint8_t* set = op.ColorSet;
    const auto rowOp = [&](uint8_t* row, const Eligibility& e, int32_t left, int32_t right) {
            bool any = false;
            uint8_t* p = row + size_t(left) * 3;
            for (int32_t x = left; x < right; ++x, p += 3) {
                // The first byte, blue, lands highest and red lowest, matching a COLORREF: bytes
                // 00 00 FF give 0x0000FF, pure red.
                const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                uint32_t w = v;
                if (set) {
                    // Colour 10 is looked up in byte 1 with bit 0x20. When a set is given, Source
                    // and Swap are not looked at.
                    if (set[v >> 3] & (0x80u >> (v & 7)))
                        w = target;
                } else if (v == source) {
                    w = target;
                } else if (op.Swap && v == target) {
                    w = source;
                }
                // A pixel that already has the target colour is not counted as a change, even when
                // its colour is in the set.
                if (w == v || !e(x))
                    continue;
                p[0] = uint8_t(w >> 16);
                p[1] = uint8_t(w >> 8);
                p[2] = uint8_t(w);
                any = true;
            }
            return any;
        };
    return visitRows(target_, &rowOp, changed_);
}

TMessageCode ColorChangeArea::ProbeLineAccess()
{
    using NoRows = bool (*)(uint8_t*, const Eligibility&, int32_t, int32_t);
    // A local flag, so probing leaves changed_ as it was.
    bool changed = false;
    return visitRows<NoRows>(target_, nullptr, changed);
}

// ---- the four changes ---------------------------------------------------------

namespace {

// Starting point for the tables: ChangeIndexes acts only on entries that differ from their own
// index.
std::array<uint8_t, 256> identity()
{
    std::array<uint8_t, 256> table {};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(v);
    return table;
}

} // namespace

TMessageCode ColorChangeArea::RunWindowSwap(uint32_t source, uint32_t target)
{
    changed_ = false;
    const bool eight = EightBit();
    // On 8-bit images only the low byte counts, as in the table below, so 0x105 and 0x05 are the
    // same index and no step is recorded.
    const uint32_t mask = eight ? 0xFFu : 0xFFFFFFu;
    if ((source & mask) == (target & mask))
        return 0;
    if (!recordStep(hkImage))
        return fail();
    TMessageCode code;
    if (eight) {
        std::array<uint8_t, 256> table = identity();
        table[source & 0xFF] = uint8_t(target);
        table[target & 0xFF] = uint8_t(source);
        code = ChangeIndexes(table);
    } else {
        code = ChangeColors(ColorChangeOp { source, target, true, nullptr });
    }
    if (code)
        return fail();
    // Neither colour in the area: the step goes again.
    if (!changed_)
        dropOwnStep();
    return 0;
}

TMessageCode ColorChangeArea::RunWindowSingle(uint32_t source)
{
    changed_ = false;
    const bool eight = EightBit();
    // The step holds the working entry as it was: taking the preparation
    // back gives the palette back whole.
    if (!recordStep(hkAll))
        return fail();
    if (eight && target_.Palette) {
        // Entry 254 takes the source's colour before the pixels move to it, so they look the same
        // until a target is previewed.
        target_.Palette->SetColorData(WorkingEntry, target_.Palette->GetColorData(int(source & 0xFF)));
        if (target_.View) {
            uint32_t colors[TPalette::EntryCount];
            target_.Palette->GetRGBQuads(colors, TPalette::EntryCount);
            target_.View->RearrangeColors(colors);
        }
    }
    std::array<uint8_t, 256> table = identity();
    table[source & 0xFF] = uint8_t(WorkingEntry);
    // A 24-bit image has no working entry; its pixels stay as they are until RunWindowTarget, and
    // only line access is checked now.
    if (eight ? ChangeIndexes(table) : ProbeLineAccess())
        return fail();
    // Set even if no pixel matched, since the step must remain for TakeBack or RunWindowTarget.
    changed_ = true;
    previewPending_ = true;
    preparedStep_ = ownStep_;
    return 0;
}

TMessageCode ColorChangeArea::RunWindowMulti(const ColorChangeSelection& selection)
{
    changed_ = false;
    if (selection.Count <= 0)
        return 0;
    // The palette is not touched here, unlike in RunWindowSingle, so the step is an image step.
    if (!recordStep(hkImage))
        return fail();
    std::array<uint8_t, 256> table = identity();
    for (int v = 0; v < 256; ++v)
        if (selection.Indexes[size_t(v)])
            table[size_t(v)] = uint8_t(WorkingEntry);
    if (EightBit() ? ChangeIndexes(table) : ProbeLineAccess())
        return fail();
    changed_ = true;
    previewPending_ = true;
    preparedStep_ = ownStep_;
    return 0;
}

TMessageCode ColorChangeArea::RunWindowTarget(ColorChangeOption option, uint32_t source, uint32_t target,
    const ColorChangeSelection& selection)
{
    changed_ = false;
    // Read before the flags are cleared: the preparation is used up by this call whether it
    // succeeds or fails.
    const bool pending = previewPending_;
    previewPending_ = false;
    preparedStep_ = 0;
    // After a preparation ownStep_ still holds the prepared step's serial; without this reset,
    // fail() would remove that step as if this call had recorded it.
    ownStep_ = 0;
    // Without a preparation the change would fall into whatever step is
    // current: it gets one of its own.
    if (!pending && !recordStep(hkImage))
        return fail();
    TMessageCode code = 0;
    if (EightBit()) {
        std::array<uint8_t, 256> table = identity();
        // The preparation already gathered the chosen pixels in entry 254, so option and source
        // play no part on 256 colours.
        table[WorkingEntry] = uint8_t(target);
        code = ChangeIndexes(table);
    } else if (option == ColorChangeOption::MultiToSingle) {
        if (selection.ColorSet)
            code = ChangeColors(ColorChangeOp { 0, target, false, selection.ColorSet });
    } else {
        code = ChangeColors(ColorChangeOp { source, target, false, nullptr });
    }
    if (code)
        return fail();
    // Only a step recorded by this call is dropped; the preparation's step stays even when no
    // pixel changed.
    if (!pending && !changed_)
        dropOwnStep();
    return 0;
}
