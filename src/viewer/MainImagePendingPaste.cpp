// The pending paste (tool 24): a floating piece shown as the view's sub
// image, moved with the left button, placed with Enter or a click beside it
// and discarded with Esc or by any other tool. Placing writes the piece's opaque pixels (sub
// mask 0) into the current layer, and makes them opaque in its mask, inside
// the history step opened when the piece was made.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int PendingPasteToolId = 24;

bool pasteBitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void pasteClearBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
}

// Whether the piece pixel i of a mask row covers: byte 0 on 8 bits, a clear
// bit on 1 bit.
bool pasteCovers(const uint8_t* maskRow, int32_t i, bool eightBitMask)
{
    return eightBitMask ? maskRow[i] == 0 : !pasteBitSet(maskRow, i);
}

// One row of the piece into one row of the layer: columns [from, to) of the
// layer, piece column = layer column - left. A palette pixel whose entry is
// flagged in keep stays.
void pasteRow(uint8_t* target, uint8_t* targetMask, bool eightBitTargetMask, const uint8_t* piece,
    const uint8_t* pieceMask, bool eightBitPieceMask, int32_t bytesPerPixel, int32_t left, int32_t from, int32_t to,
    bool blended, const std::array<bool, 256>* keep)
{
    for (int32_t x = from; x < to; ++x) {
        const int32_t i = x - left;
        if (!pasteCovers(pieceMask, i, eightBitPieceMask))
            continue;
        if (keep && bytesPerPixel == 1 && (*keep)[target[x]])
            continue;
        if (!blended)
            std::memcpy(target + size_t(x) * size_t(bytesPerPixel), piece + size_t(i) * size_t(bytesPerPixel),
                size_t(bytesPerPixel));
        if (targetMask) {
            if (eightBitTargetMask)
                targetMask[x] = 0;
            else
                pasteClearBit(targetMask, x);
        }
    }
}

// The line accesses of one placement, ended together.
class PasteAccess {
public:
    ~PasteAccess() { end(); }
    bool begin(TUnionBitmap& bitmap)
    {
        if (!bitmap.BeginLineAccess())
            return false;
        begun_.push_back(&bitmap);
        return true;
    }
    void end()
    {
        for (TUnionBitmap* bitmap : begun_)
            bitmap->EndLineAccess();
        begun_.clear();
    }

private:
    std::vector<TUnionBitmap*> begun_;
};

} // namespace

bool TMainImageForm::blendPasteRow(uint8_t* target, const uint8_t* piece, const uint8_t* pieceMask,
    bool eightBitPieceMask, int32_t bytesPerPixel, int32_t left, int32_t from, int32_t to,
    const std::array<bool, 256>* keep)
{
    const uint32_t background = BackgroundColorFor(24);
    for (int32_t x = from; x < to; ++x) {
        const int32_t i = x - left;
        if (!pasteCovers(pieceMask, i, eightBitPieceMask))
            continue;
        if (keep && bytesPerPixel == 1 && (*keep)[target[x]])
            continue;
        if (bytesPerPixel == 1) {
            if (!OverlapIndex(target[x], piece[i], target[x]))
                return false;
            continue;
        }
        // The background below takes the piece's colour as it is.
        uint8_t* t = target + size_t(x) * 3;
        const uint8_t* p = piece + size_t(i) * 3;
        const uint32_t below = uint32_t(t[2]) | uint32_t(t[1]) << 8 | uint32_t(t[0]) << 16;
        const uint32_t above = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        const uint32_t out = below == background ? above : GetOverlapColor(below, above);
        t[0] = uint8_t(out >> 16);
        t[1] = uint8_t(out >> 8);
        t[2] = uint8_t(out);
    }
    return true;
}

bool TMainImageForm::PendingPasteShown() const
{
    return iMainImage && iMainImage->SubEnabled && iMainImage->SubVisible && iMainImage->SubBitmap
        && iMainImage->SubMask && !iMainImage->SubBitmap->Tiles[0].empty()
        && Hooks::ToolPalette().ActiveToolId() == PendingPasteToolId;
}

bool TMainImageForm::PlacePendingPaste()
{
    if (!PendingPasteShown() || !iMainImage->CurrentBitmap)
        return false;
    TUnionBitmap& piece = *iMainImage->SubBitmap;
    TUnionBitmap& pieceMask = *iMainImage->SubMask;
    TUnionBitmap& image = *iMainImage->CurrentBitmap;
    TUnionBitmap* layerMask = iMainImage->CurrentMask;
    const QRect at = iMainImage->SubRect;
    const int32_t bytesPerPixel = image.BitsPerPixel == 8 ? 1 : 3;
    if (piece.BitsPerPixel != image.BitsPerPixel || (bytesPerPixel == 3 && image.BitsPerPixel != 24))
        return false;
    const int32_t from = std::max(at.x(), 0), to = std::min(at.x() + piece.Width, image.Width);
    const int32_t top = std::max(at.y(), 0), bottom = std::min(at.y() + piece.Height, image.Height);
    if (from >= to || top >= bottom) {
        pasteStep_ = nullptr;
        return true;  // nothing of it lies on the design
    }
    // In the overlap display mode the piece blends with what lies below.
    const bool overlap = Hooks::Overview().FloatingShowMode() == 3 && Palette;
    if (overlap && !CreateOverlapTable())
        return false;
    // A tool's piece keeps the protected colours as the tool's own run would.
    std::array<bool, 256> keep {};
    const bool keeping = pasteFollows_ && Protect && bytesPerPixel == 1 && Palette;
    for (int i = 0; keeping && i < 256; ++i)
        keep[size_t(i)] = Palette->GetColorData(i).GetProtect();
    const std::array<bool, 256>* kept = keeping ? &keep : nullptr;
    PasteAccess access;
    bool ok = access.begin(piece) && access.begin(pieceMask) && access.begin(image)
        && (!layerMask || access.begin(*layerMask));
    bool paletteFull = false;
    for (int32_t y = top; ok && y < bottom; ++y) {
        const uint8_t* pieceRow = piece.ReadLine(y - at.y());
        const uint8_t* maskRow = pieceMask.ReadLine(y - at.y());
        uint8_t* target = image.ReadLineSpan(y, from, to - from);
        uint8_t* targetMask = layerMask ? layerMask->ReadLineSpan(y, from, to - from) : nullptr;
        ok = pieceRow && maskRow && target && (!layerMask || targetMask);
        if (!ok)
            break;
        if (overlap
            && !blendPasteRow(
                target, pieceRow, maskRow, pieceMask.BitsPerPixel == 8, bytesPerPixel, at.x(), from, to, kept)) {
            paletteFull = true;
            ok = false;
            break;
        }
        pasteRow(target, targetMask, layerMask && layerMask->BitsPerPixel == 8, pieceRow, maskRow,
            pieceMask.BitsPerPixel == 8, bytesPerPixel, at.x(), from, to, overlap, kept);
        image.WriteLineSpan(y, from, to - from);
        if (layerMask)
            layerMask->WriteLineSpan(y, from, to - from);
    }
    access.end();
    if (overlap)
        FreeOverlapTable();
    if (paletteFull) {
        // A piece that cannot be blended whole is not placed at all: its
        // step goes back with the rows written so far and every entry the
        // piece and its blends took.
        DiscardPendingPaste();
        RefreshImageAndPalette();
        ShowMessageCode(ErrPaletteFull, mbOK);
        return false;
    }
    pasteStep_ = nullptr;
    // Colours the piece brought stay once it is placed.
    if (Palette && image.BitsPerPixel == 8)
        SavedUseColor = Palette->GetUseColor();
    DrawRepeat(false, true, IsRepeat && CurrentLayerNo == RepeatLayerNo);
    RefreshImageViews();
    return ok;
}

void TMainImageForm::DiscardPendingPaste()
{
    // A piece that never reached the design leaves no history step behind.
    if (pasteStep_ && Undo && Undo->Count() > 0 && Undo->Current == Undo->Count() - 1
        && Undo->Entries.back().get() == pasteStep_)
        CancelNewestStep();
    pasteStep_ = nullptr;
    pasteDragging_ = false;
    pasteFollows_ = false;
}

bool TMainImageForm::pendingPasteMouse(int kind, Qt::MouseButton button, const QPoint& point)
{
    enum { Press, Move, Release };
    if (!PendingPasteShown())
        return false;
    QRect& at = iMainImage->SubRect;
    if (pasteFollows_) {
        // A tool's piece hangs from the pointer and is placed where the left
        // button goes down.
        if (kind == Release || (kind == Press && button != Qt::LeftButton))
            return true;
        const QPoint topLeft = point - pasteHotSpot_;
        if (at.topLeft() != topLeft) {
            at.moveTopLeft(topLeft);
            iMainImage->Invalidate();
        }
        if (kind == Press) {
            PlacePendingPaste();
            Hooks::ToolPalette().CloseActiveTool(true);
        }
        return true;
    }
    if (kind == Press && button == Qt::LeftButton && !at.contains(point)) {
        // A click beside the piece places it where it stands, as Enter does.
        PlacePendingPaste();
        Hooks::ToolPalette().CloseActiveTool(true);
        return true;
    }
    if (kind == Press && button == Qt::LeftButton) {
        pasteGrip_ = point - at.topLeft();
        pasteDragging_ = true;
    } else if (kind == Move && pasteDragging_) {
        at.moveTopLeft(point - pasteGrip_);
        iMainImage->Invalidate();
    } else if (kind == Release && pasteDragging_) {
        at.moveTopLeft(point - pasteGrip_);
        pasteDragging_ = false;
        iMainImage->Invalidate();
    }
    return true;
}

bool TMainImageForm::pendingPasteKey(int key)
{
    if (!PendingPasteShown())
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    if (!enter && !escape)
        return false;
    if (enter)
        PlacePendingPaste();
    // Closing tool 24 lets the piece go (the view's background mode ends).
    Hooks::ToolPalette().CloseActiveTool(true);
    return true;
}
