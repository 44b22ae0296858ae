// The style chart's loaded styles: loading floats a style over the design
// (held by its centre), a click beside places it, a click on a placed one
// takes it up again, "Delete Style" removes the next one clicked, and Fix
// leaves them all in the design. Placed styles are drawn into the design
// inside one history step of their own, opened by the first load; taking
// one off restores the design to that step's start and draws the others
// again, so Fix leaves a single step that undo takes back whole.
#include "weave/Style_F.h"

#include "colour/Palette.h"
#include "files/SarvikFileDetail.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The design's history no longer holds the state before the loaded styles.
constexpr TMessageCode WarnNoStyleStep = 0x80000001u;
// Enter on the canvas as the tool palette forwards it (a virtual-key code).
constexpr int KeyEnter = 13;

// The line accesses of one pass, ended together however it ends.
class LineAccesses {
public:
    ~LineAccesses()
    {
        for (TUnionBitmap* bitmap : begun_)
            bitmap->EndLineAccess();
    }
    bool begin(TUnionBitmap& bitmap)
    {
        if (!bitmap.BeginLineAccess())
            return false;
        begun_.push_back(&bitmap);
        return true;
    }

private:
    std::vector<TUnionBitmap*> begun_;
};

// The floating pair of a style: the image is the style colour throughout
// (black on full colour), the mask shows the lines (byte 0, or a clear bit
// on full colour) and lets the rest through.
bool fillFloating(TUnionBitmap& lines, TUnionBitmap& sub, TUnionBitmap& subMask, uint8_t colour)
{
    LineAccesses access;
    if (!access.begin(lines) || !access.begin(sub) || !access.begin(subMask))
        return false;
    const bool eightBit = sub.BitsPerPixel == 8;
    const size_t rowBytes = size_t(lines.Width) * (eightBit ? 1 : 3);
    for (int32_t y = 0; y < lines.Height; ++y) {
        const uint8_t* from = lines.ReadLine(y);
        uint8_t* pixels = sub.ReadLine(y);
        uint8_t* mask = subMask.ReadLine(y);
        if (!from || !pixels || !mask)
            return false;
        std::memset(pixels, eightBit ? colour : 0, rowBytes);
        if (eightBit) {
            std::memcpy(mask, from, size_t(lines.Width));
        } else {
            std::memset(mask, 0, size_t(subMask.GetBytesPerLine()));
            for (int32_t x = 0; x < lines.Width; ++x)
                if (from[x] != 0)
                    mask[x >> 3] = uint8_t(mask[x >> 3] | (0x80 >> (x & 7)));
        }
        sub.WriteLine(y);
        subMask.WriteLine(y);
    }
    return true;
}

} // namespace

// ---- canvas input ----------------------------------------------------------------------------

void TStyleForm::hookCanvas()
{
    unhookCanvas();
    TMainImageForm* design = MainImageForm;
    if (!design)
        return;
    canvas_ = design;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { canvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasMouseMove(x, y); };
    mouse.Up = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasMouseUp(x, y); };
    TCanvasHookTakers::TakeMouse(*design, this, std::move(mouse));
}

void TStyleForm::unhookCanvas()
{
    if (canvas_) {
        TCanvasHookTakers::GiveBackMouse(*canvas_, this);
    }
    canvas_ = nullptr;
    dragging_ = false;
}

void TStyleForm::canvasMouseDown(Qt::MouseButton button, int x, int y)
{
    if (vectorMouseDown(button, x, y))
        return;
    if (button != Qt::LeftButton || !canvas_ || StyleImageList.Empty())
        return;
    const QPoint point(x, y);
    const int hit = StyleImageList.HitTest(point);
    if (DeleteImageArmed()) {
        if (hit >= 0)
            DeleteImage(hit);
        return;
    }
    if (hit < 0) {
        // A click beside the floating style places it where it stands.
        if (StyleImageList.CurrentFloats() && placeCurrent()) {
            hideFloating();
            placeVectors();
            RefreshImageAndPalette();
        }
        return;
    }
    if (hit != StyleImageList.ImageIndex || !StyleImageList.CurrentFloats()) {
        // The floating style stays where it stands, and its objects with it.
        placeVectors();
        StyleImageList.Pick(hit);
        if (!SeparateImage())
            return;
    }
    dragging_ = true;
    moveCurrentTo(point);
}

void TStyleForm::CanvasKeyDown(int key)
{
    if (key != KeyEnter)
        return;
    const bool rode = vectorsRide_;
    if (placeVectors() && !rode)
        return;
    if (!canvas_ || !StyleImageList.CurrentFloats())
        return;
    if (placeCurrent()) {
        hideFloating();
        RefreshImageAndPalette();
    }
}

bool TStyleForm::DropFloating()
{
    const bool rode = vectorsRide_;
    if (dropVectors() && !rode)
        return true;
    if (!canvas_ || !StyleImageList.CurrentFloats())
        return rode;
    DeleteImage(StyleImageList.ImageIndex);
    return true;
}

void TStyleForm::canvasMouseMove(int x, int y)
{
    if (vectorDragging_)
        moveVectorsTo(QPoint(x, y));
    if (dragging_)
        moveCurrentTo(QPoint(x, y));
}

void TStyleForm::canvasMouseUp(int x, int y)
{
    if (vectorDragging_) {
        moveVectorsTo(QPoint(x, y));
        vectorDragging_ = false;
        return;
    }
    if (!dragging_)
        return;
    moveCurrentTo(QPoint(x, y));
    dragging_ = false;
}

void TStyleForm::moveCurrentTo(const QPoint& pointer)
{
    TStyleImage* current = StyleImageList.Current();
    if (!current || !canvas_)
        return;
    const QPoint at = pointer - current->HotSpot();
    current->X = at.x();
    current->Y = at.y();
    canvas_->iMainImage->SubRect.moveTopLeft(at);
    if (vectorsRide_)
        moveVectorsTo(pointer);
    canvas_->iMainImage->Invalidate();
}

// ---- the floating style ----------------------------------------------------------------------

void TStyleForm::floatLoadedStyle(std::unique_ptr<TUnionBitmap> lines)
{
    // Another design became active: the styles loaded onto the first end
    // there as closing the chart ends them, and the chart follows.
    if (canvas_ != MainImageForm) {
        dropLoadedStyles();
        hookCanvas();
    }
    TMainImageForm* design = canvas_;
    if (!design)
        return;
    if (StyleImageList.Empty() && !ownsStyleStep())
        if (const TMessageCode code = openStyleStep()) {
            ShowMessageCode(code, mbOK);
            return;
        }
    // The new style waits centred on what the view shows, inside the design.
    auto style = std::make_unique<TStyleImage>();
    style->Bitmap = std::move(lines);
    VQLayerImage& view = *design->iMainImage;
    const QPoint centre = design->CanvasToBitmap(QPoint(view.width() / 2, view.height() / 2));
    const QSize size = style->Size();
    style->X = std::clamp(centre.x() - style->HotSpot().x(), 0, std::max(0, view.CurrentBitmap->Width - size.width()));
    style->Y = std::clamp(centre.y() - style->HotSpot().y(), 0, std::max(0, view.CurrentBitmap->Height - size.height()));
    const bool wasFloating = StyleImageList.ImageState == TStyleImageList::Floating;
    StyleImageList.Add(std::move(style));
    if (wasFloating)
        SeparateImage();
    else if (!showFloating())
        ShowMessageCode(ErrNoMemory, mbOK);
    updateImageButtons();
}

bool TStyleForm::showFloating()
{
    const TStyleImage* current = StyleImageList.Current();
    if (!canvas_ || !current || !current->Bitmap)
        return false;
    VQLayerImage& view = *canvas_->iMainImage;
    const bool eightBit = view.CurrentBitmap->BitsPerPixel == 8;
    const std::array<RGBQUAD, 256> quads = designfile::PaletteQuads(*canvas_->Palette);
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    view.SetSubEnabled(true);
    TUnionBitmap& lines = *current->Bitmap;
    TUnionBitmap& sub = *view.SubBitmap;
    TUnionBitmap& subMask = *view.SubMask;
    if (!sub.Create(lines.Width, lines.Height, eightBit ? quads.data() : nullptr, eightBit ? 8 : 24)
        || !subMask.Create(lines.Width, lines.Height, eightBit ? quads.data() : blackWhite, eightBit ? 8 : 1))
        return false;
    if (!fillFloating(lines, sub, subMask, uint8_t(StyleColorIndex)))
        return false;
    view.SubRect = current->Rect();
    view.setSubPaintType(0);
    view.SetSubVisible(true);
    view.Invalidate();
    return true;
}

void TStyleForm::hideFloating()
{
    dragging_ = false;
    if (!canvas_ || !canvas_->iMainImage)
        return;
    canvas_->iMainImage->SetSubVisible(false);
    canvas_->iMainImage->SetSubEnabled(false);
}

bool TStyleForm::placeCurrent()
{
    TStyleImage* current = StyleImageList.Current();
    if (!current || current->Placed || !canvas_)
        return true;
    if (!ownsStyleStep()) {
        ShowMessageCode(WarnNoStyleStep, mbOK);
        return false;
    }
    VQLayerImage& view = *canvas_->iMainImage;
    if (!DrawStyleImage(*current, *view.CurrentBitmap, view.CurrentMask, uint8_t(StyleColorIndex))) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    current->Placed = true;
    return true;
}

// ---- the history step of the loaded styles ---------------------------------------------------

bool TStyleForm::ownsStyleStep() const
{
    const TUndo* history = canvas_ ? canvas_->Undo.get() : nullptr;
    return history && styleStep_ != 0 && !history->Entries.empty() && history->Current == history->Count() - 1
        && history->Entries.back()->Serial == styleStep_;
}

TMessageCode TStyleForm::openStyleStep()
{
    styleStep_ = 0;
    if (!canvas_ || !canvas_->Undo || !canvas_->Palette)
        return ErrNoMemory;
    const bool eightBit = canvas_->iMainImage->CurrentBitmap->BitsPerPixel == 8;
    // The palette may have changed since the chart opened.
    if (eightBit) {
        StyleColorIndex = StyleColorFor(*canvas_->Palette);
        if (StyleColorIndex >= 252)
            return InfoStyleColourFull;
    }
    if (!canvas_->SaveUndo(hkImage, TileRect {}) || canvas_->Undo->Entries.empty())
        return ErrNoMemory;
    styleStep_ = canvas_->Undo->Entries.back()->Serial;
    // The style colour enters the palette inside the step, so that the
    // step's undo takes it out again.
    if (eightBit) {
        ReserveStyleColor(*canvas_->Palette, StyleColorIndex);
        Hooks::PaletteWindow().SetUseColor(canvas_->Palette->GetUseColor());
        RefreshImageAndPalette();
    }
    if (MainForm)
        MainForm->UpdateMenuItems();
    return NoError;
}

// A step that holds no style goes again, whatever was drawn in it taken back.
void TStyleForm::cancelStyleStep()
{
    if (ownsStyleStep())
        canvas_->Undo->CancelNewest();
    styleStep_ = 0;
    if (MainForm)
        MainForm->UpdateMenuItems();
}

// The design back to the start of the step, then the placed styles other
// than the floating one drawn again.
bool TStyleForm::redrawPlaced()
{
    if (!ownsStyleStep()) {
        ShowMessageCode(WarnNoStyleStep, mbOK);
        return false;
    }
    VQLayerImage& view = *canvas_->iMainImage;
    bool ok = true;
    for (TUnionBitmap* bitmap : { view.CurrentBitmap, view.CurrentMask })
        if (bitmap && bitmap->UndoManager)
            ok = bitmap->UndoManager->RestoreCurrentStep() && ok;
    for (int i = 0; ok && i < StyleImageList.Count(); ++i) {
        const TStyleImage& style = *StyleImageList.At(i);
        if (style.Placed && i != StyleImageList.ImageIndex)
            ok = DrawStyleImage(style, *view.CurrentBitmap, view.CurrentMask, uint8_t(StyleColorIndex));
    }
    if (!ok)
        ShowMessageCode(ErrNoMemory, mbOK);
    return ok;
}

bool TStyleForm::SeparateImage()
{
    if (!redrawPlaced())
        return false;
    if (!showFloating())
        ShowMessageCode(ErrNoMemory, mbOK);
    RefreshImageAndPalette();
    StyleImageList.ImageState = TStyleImageList::Floating;
    return true;
}

void TStyleForm::DeleteImage(int index)
{
    if (!StyleImageList.At(index) || !ownsStyleStep()) {
        if (StyleImageList.At(index))
            ShowMessageCode(WarnNoStyleStep, mbOK);
        return;
    }
    if (vectorsRide_ && index == StyleImageList.ImageIndex && StyleImageList.CurrentFloats())
        dropVectors();
    StyleImageList.Remove(index);
    if (StyleImageList.Current() && !StyleImageList.CurrentFloats())
        StyleImageList.ImageIndex = -1;  // nothing floats now; the placed ones stay placed
    if (StyleImageList.Empty())
        cancelStyleStep();
    else
        redrawPlaced();
    if (StyleImageList.CurrentFloats())
        showFloating();
    else
        hideFloating();
    RefreshImageAndPalette();
    rztbDeleteStyle->setChecked(false);
    updateImageButtons();
}

void TStyleForm::rztbFixStyleClick()
{
    placeVectors();
    if (StyleImageList.Empty())
        return;
    if (!placeCurrent())
        return;
    dropLoadedStyles();
    RefreshImageAndPalette();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

// The loaded styles go: the placed ones stay in the design in their step,
// the floating one goes with the view's sub image; a step that holds nothing
// goes too.
void TStyleForm::dropLoadedStyles()
{
    bool anyPlaced = false;
    for (const auto& style : StyleImageList.Items)
        anyPlaced = anyPlaced || style->Placed;
    if (!anyPlaced)
        cancelStyleStep();
    styleStep_ = 0;
    StyleImageList.Clear();
    hideFloating();
    rztbDeleteStyle->setChecked(false);
    updateImageButtons();
}

// ---- Delete Style and the buttons ------------------------------------------------------------

bool TStyleForm::CanDeleteImage() const
{
    return StyleImageList.CanDeleteImage();
}

bool TStyleForm::DeleteImageArmed() const
{
    return rztbDeleteStyle->isChecked();
}

void TStyleForm::DeleteImageClick()
{
    if (!CanDeleteImage())
        return;
    releaseModeButtons(rztbDeleteStyle);
    rztbDeleteStyle->setChecked(true);
}

void TStyleForm::updateImageButtons()
{
    const bool loaded = !StyleImageList.Empty();
    rztbFixStyle->setEnabled(loaded || vectorFloating_);
    rztbDeleteStyle->setEnabled(loaded && Level() == LevelStyle);
    if (!rztbDeleteStyle->isEnabled())
        rztbDeleteStyle->setChecked(false);
}
