// The floating image on the canvas: it follows the pointer, shows only the
// pixels the canvas would take (protection, mask area, gauze), and a click
// lays it down as a copy or a move in one history step.
#include "selection/MoveCopyForm.h"

#include "foundation/ErrorLog.h"
#include "imaging/LineItr.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The writer that matches the canvas: through the layer's mask while a layer
// is current, through the canvas mask while Mask Area is on.
std::unique_ptr<LineItr> makeWriter(TMainImageForm& canvas)
{
    VQLayerImage* view = canvas.iMainImage;
    const bool maskArea = canvas.MaskArea && view->Mask;
    if (view->CurrentMask)
        return maskArea ? std::unique_ptr<LineItr>(new LineItr_Layer_Mask(view))
                        : std::unique_ptr<LineItr>(new LineItr_Layer(view));
    return maskArea ? std::unique_ptr<LineItr>(new LineItr_Mask(view)) : std::make_unique<LineItr>(view);
}

uint32_t placeColourRef(const uint8_t* bgr)
{
    return uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16;
}

int placeStyle()
{
    return Hooks::Overview().FloatingShowMode();
}

bool subOpaque(const TUnionBitmap& mask, const uint8_t* row, int32_t x)
{
    return mask.BitsPerPixel == 8 ? row[x] == 0 : !((row[x >> 3] >> (7 - (x & 7))) & 1);
}

void setSubMask(const TUnionBitmap& mask, uint8_t* row, int32_t x, bool opaque)
{
    if (mask.BitsPerPixel == 8)
        row[x] = opaque ? 0 : 255;
    else if (opaque)
        row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
    else
        row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

TileRect clipToImage(const TileRect& r, const TUnionBitmap& image)
{
    return TileRect { std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.Width),
        std::min(r.bottom, image.Height) };
}

} // namespace

// ---- the pointer ---------------------------------------------------------------------------

// The floating image's top-left for the pointer at (x, y): the anchor at the
// pointer (the rotation kinds always by the centre), kept on the image.
std::pair<int32_t, int32_t> TMoveCopyForm::floatCornerAt(int32_t x, int32_t y) const
{
    int32_t left = x - FloatWidth / 2, top = y - FloatHeight / 2;
    if (!State.IsRotationKind()) {
        switch (Anchor) {
        case 1: left = x; top = y; break;
        case 2: left = x - FloatWidth; top = y; break;
        case 3: left = x; top = y - FloatHeight; break;
        case 4: left = x - FloatWidth; top = y - FloatHeight; break;
        default: break;
        }
    }
    const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    left = std::max(0, std::min(left, image->Width - FloatWidth));
    top = std::max(0, std::min(top, image->Height - FloatHeight));
    return { left, top };
}

void TMoveCopyForm::MouseMoveAt(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    const uint8_t type = State.Type();
    if (type == mctBend && State.Phase() == MoveCopyState::PhaseFollow) {
        BendMouseMove(x, y);
        return;
    }
    const auto [left, top] = floatCornerAt(x, y);
    if (type == mctRotate || type == mctRotatingMirror)
        RotateMouseMove(left, top);
    else
        SymmetryMouseMove(left, top);
}

void TMoveCopyForm::MouseUpAt(int32_t x, int32_t y)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return;
    const uint8_t type = State.Type();
    if (type == mctBend && State.Phase() == MoveCopyState::PhaseFollow) {
        Bend = BendFromPointer(Source, x, y, rzmtbtBendFan->isChecked());
        RunBend();
        State.ClearPhaseBitsOrFix(MoveCopyState::PhaseFollow);
        MouseMoveAt(x, y);
        return;
    }
    const auto [left, top] = floatCornerAt(x, y);
    if (type == mctRotate || type == mctRotatingMirror)
        RotateMouseUp(left, top);
    else
        SymmetryMouseDown(left, top);
}

void TMoveCopyForm::SetFloatPosition(int32_t x, int32_t y)
{
    VQLayerImage* view = canvas_->iMainImage;
    const TUnionBitmap* image = view->CurrentBitmap;
    const int32_t ox = view->SubRect.x(), oy = view->SubRect.y();
    const int32_t w = view->SubBitmap ? view->SubBitmap->Width : FloatWidth;
    const int32_t h = view->SubBitmap ? view->SubBitmap->Height : FloatHeight;
    RepaintLeft = std::min(ox, x);
    RepaintRight = std::min(std::max(ox, x) + w, image->Width);
    RepaintTop = std::min(oy, y);
    RepaintBottom = std::min(std::max(oy, y) + h, image->Height);
    view->SubRect = QRect(x, y, w, h);
    FloatLeft = x;
    FloatRight = x + FloatWidth;
    FloatTop = y;
    FloatBottom = y + FloatHeight;
    view->SetSubVisible(true);
}

bool TMoveCopyForm::SymmetryMouseMove(int32_t x, int32_t y)
{
    if (AxisLock) {
        if (std::abs(y - SelTop) > std::abs(x - SelLeft))
            x = SelLeft;
        else
            y = SelTop;
    }
    SetFloatPosition(x, y);
    if (!UpdateFloatingMask(false)) {
        fail("TMoveCopyForm::SymmetryMouseMove", __LINE__);
        return false;
    }
    canvas_->iMainImage->Invalidate();
    return true;
}

// The view's floating mask: a built pixel shows where the canvas would take
// it; in Gauze over drawn pixels only every second one, a checkerboard from
// the floating image's corner.
bool TMoveCopyForm::UpdateFloatingMask(bool force)
{
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    TUnionBitmap* subMask = view->SubMask.get();
    if (!image || !subMask || subMask->Width != FloatImage.Width || subMask->Height != FloatImage.Height)
        return false;
    const bool eight = image->BitsPerPixel == 8;
    const int style = placeStyle();
    const bool hides = force || (canvas_->MaskArea && view->Mask) || style == psGauze || (eight && canvas_->Protect);
    if (!subMask->BeginLineAccess())
        return false;
    std::unique_ptr<LineItr> writer;
    if (hides) {
        writer = makeWriter(*canvas_);
        if (eight)
            writer->SetProtect(canvas_->Protect);
        if (!writer->Begin()) {
            subMask->EndLineAccess();
            return false;
        }
    }
    const uint32_t background = canvas_->BackgroundColorFor(24);
    bool ok = true;
    for (int32_t i = 0; ok && i < FloatImage.Height; ++i) {
        uint8_t* maskRow = subMask->ReadLine(i);
        ok = maskRow != nullptr;
        if (!ok)
            break;
        const int32_t y = FloatTop + i;
        const bool rowInside = y >= 0 && y < image->Height;
        const int32_t from = std::max(FloatLeft, 0), to = std::min(FloatLeft + FloatImage.Width, image->Width);
        if (hides && rowInside && from < to)
            writer->SetRow(y, from, to - from);
        for (int32_t j = 0; j < FloatImage.Width; ++j) {
            bool visible = FloatImage.Opaque(i, j);
            const int32_t x = FloatLeft + j;
            if (visible && hides && rowInside && x >= from && x < to) {
                visible = !writer->IsBlocked(x);
                if (visible && style == psGauze) {
                    const uint8_t* below = writer->CurrentRow + size_t(x) * (eight ? 1 : 3);
                    const bool backgroundBelow = eight ? *below <= 1 : placeColourRef(below) == background;
                    visible = backgroundBelow || ((i + j) & 1);
                }
            }
            setSubMask(*subMask, maskRow, j, visible);
        }
        subMask->WriteLine(i);
    }
    if (writer)
        writer->End();
    subMask->EndLineAccess();
    return ok;
}

// ---- the commit -----------------------------------------------------------------------------

bool TMoveCopyForm::SymmetryMouseDown(int32_t x, int32_t y)
{
    VQWorkArea* area = canvas_ ? canvas_->WorkArea.get() : nullptr;
    if (!area || !area->Mask)
        return false;
    if (AxisLock) {
        if (std::abs(y - SelTop) > std::abs(x - SelLeft))
            x = SelLeft;
        else
            y = SelTop;
    }
    AxisLock = 0;
    SetFloatPosition(x, y);
    UpdateFloatingMask(false);
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    const bool move = State.Move();
    // One step over where the piece lands and, for a move, where it came from.
    TileRect rect { FloatLeft, FloatTop, FloatLeft + view->SubBitmap->Width, FloatTop + view->SubBitmap->Height };
    if (move)
        rect = TileRect { std::min(rect.left, SelLeft), std::min(rect.top, SelTop), std::max(rect.right, SelRight),
            std::max(rect.bottom, SelBottom) };
    rect = clipToImage(rect, image);
    if (!canvas_->SaveUndo(move ? hkAll : hkImage, rect)) {
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__);
        return false;
    }
    // A failure after the step was recorded takes the step back whole: the
    // erased source, the moved work area and what was written return.
    auto takeBack = [&](TMessageCode code) {
        canvas_->Undo->CancelNewest();
        RefreshImageViews();
        fail("TMoveCopyForm::SymmetryMouseDown", __LINE__, code);
        return false;
    };
    if (move) {
        if (!EraseWorkAreaIn())
            return takeBack(ErrNoMemory);
        area->SetFromMask(*view->SubMask, FloatLeft, FloatTop, FloatLeft + view->SubMask->Width,
            FloatTop + view->SubMask->Height);
        if (!area->Mask) {
            // Nothing of the piece lands on the design: the tool closes.
            canvas_->Undo->CancelNewest();
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
            return false;
        }
        canvas_->UpdatePenManager();
    }
    if (CommitFault && CommitFault())
        return takeBack(ErrNoMemory);
    if (const TMessageCode code = CopyToImage(FloatLeft, FloatTop))
        return takeBack(code);
    if (move)
        ResetSelection();
    view->SubRect = QRect(FloatLeft, FloatTop, FloatImage.Width, FloatImage.Height);
    hideFloating();
    RefreshImageViews();
    return true;
}

void TMoveCopyForm::hideFloating()
{
    canvas_->iMainImage->SetSubVisible(false);
}

// The source of a move: every pixel of the work area becomes background, and
// on a layer empty.
bool TMoveCopyForm::EraseWorkAreaIn()
{
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    TUnionBitmap* layerMask = view->CurrentMask;
    TSarvikBitmap& selection = *canvas_->WorkArea->Mask;
    const int bytes = image.BitsPerPixel == 8 ? 1 : 3;
    const uint32_t background = bytes == 1 ? 1u : canvas_->BackgroundColorFor(24);
    const uint8_t pixel[3] = { bytes == 1 ? uint8_t(background) : uint8_t(background >> 16),
        uint8_t(background >> 8), uint8_t(background) };
    const int32_t from = std::max(SelLeft, 0), to = std::min(SelRight, image.Width);
    const bool imageOpen = image.BeginLineAccess();
    const bool maskOpen = imageOpen && (!layerMask || layerMask->BeginLineAccess());
    const bool selectionOpen = maskOpen && selection.BeginLineAccess();
    bool ok = selectionOpen;
    for (int32_t r = 0; ok && r < SelHeight && from < to; ++r) {
        const int32_t y = SelTop + r;
        if (y < 0 || y >= image.Height)
            continue;
        uint8_t* line = image.ReadLineSpan(y, from, to - from);
        uint8_t* painted = layerMask ? layerMask->ReadLineSpan(y, from, to - from) : nullptr;
        const uint8_t* selected = selection.GetRow(r);
        ok = line && selected && (!layerMask || painted);
        if (!ok)
            break;
        for (int32_t x = from; x < to; ++x) {
            const int32_t c = x - SelLeft;
            const bool inside
                = selection.BitsPerPixel == 8 ? selected[c] != 0 : ((selected[c >> 3] >> (7 - (c & 7))) & 1);
            if (!inside)
                continue;
            std::memcpy(line + size_t(x) * size_t(bytes), pixel, size_t(bytes));
            if (layerMask)
                setSubMask(*layerMask, painted, x, false);
        }
        image.WriteLineSpan(y, from, to - from);
        if (layerMask)
            layerMask->WriteLineSpan(y, from, to - from);
    }
    if (selectionOpen)
        selection.EndLineAccess();
    if (maskOpen && layerMask)
        layerMask->EndLineAccess();
    if (imageOpen)
        image.EndLineAccess();
    view->InitBackGround(2);
    return ok;
}

// The view's floating pixels into the image at (x, y): plainly, or blended
// through the overlap table in the Overlap style.
TMessageCode TMoveCopyForm::CopyToImage(int32_t x, int32_t y)
{
    if (!canvas_->WorkArea->Mask)
        return 0;
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    TUnionBitmap& sub = *view->SubBitmap;
    TUnionBitmap& subMask = *view->SubMask;
    const bool eight = image.BitsPerPixel == 8;
    const int bytes = eight ? 1 : 3;
    std::unique_ptr<LineItr> writer = makeWriter(*canvas_);
    if (eight)
        writer->SetProtect(canvas_->Protect);
    const bool overlap = placeStyle() == psOverlap;
    const bool subOpen = sub.BeginLineAccess();
    const bool maskOpen = subOpen && subMask.BeginLineAccess();
    if (!maskOpen || !writer->Begin()) {
        if (maskOpen)
            subMask.EndLineAccess();
        if (subOpen)
            sub.EndLineAccess();
        WriteErrorLog(ErrNoMemory, QStringLiteral("MoveCopy_F"), QStringLiteral("TMoveCopyForm::CopyToImage"), __LINE__);
        return ErrNoMemory;
    }
    if (overlap && !canvas_->CreateOverlapTable()) {
        writer->End();
        subMask.EndLineAccess();
        sub.EndLineAccess();
        return ErrNoMemory;
    }
    const uint32_t background = canvas_->BackgroundColorFor(24);
    TMessageCode code = 0;
    const int32_t from = std::max(x, 0), to = std::min(x + sub.Width, image.Width);
    for (int32_t u = 0; code == 0 && u < sub.Height && from < to; ++u) {
        const int32_t row = y + u;
        if (row < 0 || row >= image.Height)
            continue;
        const uint8_t* piece = sub.ReadLine(u);
        const uint8_t* mask = subMask.ReadLine(u);
        if (!piece || !mask) {
            code = ErrNoMemory;
            break;
        }
        writer->SetRow(row, from, to - from);
        int32_t first = -1, last = -1;
        for (int32_t column = from; column < to; ++column) {
            const int32_t i = column - x;
            if (!subOpaque(subMask, mask, i) || writer->IsBlocked(column))
                continue;
            const uint8_t* above = piece + size_t(i) * size_t(bytes);
            uint8_t blended[3];
            if (overlap) {
                const uint8_t* below = writer->CurrentRow + size_t(column) * size_t(bytes);
                if (eight && *below >= 2) {
                    const uint32_t c = canvas_->GetOverlapColor(*below, *above);
                    if (c == 255) {
                        code = 0xC0000001u;
                        break;
                    }
                    blended[0] = uint8_t(c);
                    above = blended;
                } else if (!eight && placeColourRef(below) != background) {
                    const uint32_t c = canvas_->GetOverlapColor(placeColourRef(below), placeColourRef(above));
                    blended[0] = uint8_t(c >> 16);
                    blended[1] = uint8_t(c >> 8);
                    blended[2] = uint8_t(c);
                    above = blended;
                }
            }
            writer->Copy(column, above);
            first = first < 0 ? column : first;
            last = column;
        }
        if (first >= 0)
            writer->WriteRow(row, first, last - first + 1);
    }
    if (overlap)
        canvas_->FreeOverlapTable();
    writer->End();
    subMask.EndLineAccess();
    sub.EndLineAccess();
    return code;
}
