// The Fill tool's canvas input: a left click fills the region of the
// clicked pixel in the chosen mode, one history step a fill.
#include "pens/Fill_F.h"

#include "colour/controls/ColorSelector.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/FillRegion.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>

// Detaches from the earlier canvas first, so at most one canvas calls into this form; with no
// current canvas, inputCanvas_ stays null.
void TFillForm::installCanvasInput()
{
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c)
        return;
    inputCanvas_ = c;
    c->OnCanvasMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        CanvasMouseDown(button, x, y);
    };
    // Empty handlers replace the canvas's own, so dragging and releasing do nothing while this
    // input is installed.
    c->OnCanvasMouseMove = [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { };
    c->OnCanvasMouseUp = [](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { };
    // Without this, removeCanvasInput would write through a dangling pointer once the canvas is
    // gone.
    connect(c, &QObject::destroyed, this, [this] { inputCanvas_ = nullptr; });
}

void TFillForm::removeCanvasInput()
{
    if (inputCanvas_) {
        inputCanvas_->OnCanvasMouseDown = nullptr;
        inputCanvas_->OnCanvasMouseMove = nullptr;
        inputCanvas_->OnCanvasMouseUp = nullptr;
        // Drops the destroyed connection too; otherwise the old canvas, dying later, would null
        // the pointer to a newer one.
        disconnect(inputCanvas_, nullptr, this, nullptr);
    }
    inputCanvas_ = nullptr;
}

void TFillForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    TMainImageForm* c = canvas();
    if (button != Qt::LeftButton || FillMode != fmSingle || !c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    VQLayerImage& view = *c->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    FillSelection selection;
    if (c->WorkArea && c->WorkArea->Mask) {
        selection.Mask = c->WorkArea->Mask.get();
        selection.Bounds = c->WorkArea->Bounds;
    }
    FillSource source;
    // The check box counts only outside MultiPage, where the selector's colours choose the source
    // instead.
    source.AllArea = !MultiPage && rzckAllArea->isChecked();
    if (MultiPage) {
        source.Chosen = true;
        // The low byte is the table index: code 0x01000005 marks entry 5.
        for (int i = 0; i < Selector->GetCount(); ++i)
            source.ChosenIndex[size_t(Selector->GetCode(i) & 0xFF)] = true;
    }
    VQBitmap marking;
    TileRect region;
    // Marking precedes SaveUndo, so a click that yields no region adds no history step.
    if (!MarkFillRegion(image, view.CurrentMask, selection, x, y, source, marking, region))
        return;
    // Returning here leaves the image unwritten when the history step cannot be made.
    if (!c->SaveUndo(hkImage, TileRect {})) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::CanvasMouseDown"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    DrawCanvas target;
    target.Image = &image;
    target.LayerMask = view.CurrentMask;
    target.ViewMask = view.Mask.get();
    target.Palette = c->Palette.get();
    target.History = c->Undo.get();
    target.MaskArea = c->MaskArea ? 1 : 0;
    target.Protect = c->Protect ? 1 : 0;
    DrawPen pen;
    // An 8-bit image takes a palette index in the low byte under the 0x01000000 flag: FillColor
    // 0x123 becomes 0x01000023.
    pen.Color = image.BitsPerPixel == 8 ? (0x01000000u | (FillColor & 0xFF)) : FillColor;
    const FillAirbrush air {Nozzle, Density};
    if (const TMessageCode code = WriteFillRegion(target, pen, marking, region, AirBrush ? &air : nullptr)) {
        WriteErrorLog(code, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::CanvasMouseDown"), __LINE__);
        ShowMessageCode(code, mbOK);
    }
    // Also reached after a failed write, so the views show any pixels already changed.
    RefreshImageViews();
}
