/*
 * Joins the pen window and the active document with two adapters, each answering one side's
 * interface by forwarding to the other side. TPenWindowLink holds a reference to one pen window
 * and is valid only as long as that window. TDocumentPenCanvas holds nothing and looks up
 * MainImageForm on each call, so it follows a change of the active document and gives a neutral
 * answer when there is none. The link function creates both and publishes them in the globals
 * PenWindowHook and PenCanvas; the unlink function withdraws and frees them.
 */
#include "pens/PenDocumentLink.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/ColorSelector.h"
#include "imaging/HistoryData.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/PenHosts.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

namespace {

void addToPenSelection(TColorSelector& selector, const TChoiceColor& colours)
{
    for (int k = 0; k < colours.Count; ++k)
        selector.AddColor(colours.Codes[size_t(k)]);
    // The selector is invalidated once after the loop, not for each colour.
    selector.Invalid();
}

// The canvas's view of the pen window.
class TPenWindowLink : public TPenWindowHook {
public:
    explicit TPenWindowLink(TPenManagerForm& window) : window_(window) {}

    // Without a pen the canvas gets shape 0 and size 1, so a caller needs no check of its own.
    int PenShape() override { return window_.Pen ? window_.Pen->Shape : 0; }
    int PenSize() override { return window_.Pen ? window_.Pen->GetPressureSize() : 1; }
    int PenKind() override { return window_.PenKind; }
    int ColorSelectMode() override { return window_.ColorSelectMode; }
    bool MaskDelete() override { return window_.rzckDelete && window_.rzckDelete->isChecked(); }
    int SelectorNumber(int index) override { return window_.Selector ? window_.Selector->GetNumber(index) : 255; }
    void SelectNormalPen() override
    {
        if (!window_.sbNormal)
            return;
        // setChecked does not emit the group's buttonClicked, so the change of pen has to be made
        // by calling PenSelectClick.
        window_.sbNormal->setChecked(true);
        window_.PenSelectClick(window_.sbNormal);
    }
    void SetWaterEnabled(bool enabled) override
    {
        if (window_.sbWater)
            window_.sbWater->setEnabled(enabled);
    }
    void SetColorSelectEnabled(bool enabled) override
    {
        if (window_.rzckColorSelect)
            window_.rzckColorSelect->setEnabled(enabled);
        if (window_.numedEGrade)
            window_.numedEGrade->setEnabled(enabled);
    }
    void SetPalette(TPalette* palette) override { window_.SetPalette(palette); }
    void ShowPenColour(uint32_t colour) override
    {
        // PenShape here is the window's sample shape, not the method above. A colour it already
        // has returns early; pen and brush are set together so the outline does not stand out.
        if (!window_.PenShape || window_.PenShape->BrushColor() == colour)
            return;
        window_.PenShape->SetPenColor(colour);
        window_.PenShape->SetBrushColor(colour);
    }
    void ResetPen() override { window_.ResetPen(); }
    void Disable() override { window_.setEnabled(false); }
    void WorkAreaChange() override { window_.WorkAreaChange(); }
    // With no tool taking dabs each kind counts as painting; otherwise just the normal pen and the
    // crayon do.
    bool StrokePaints() override
    {
        return !toolTakesDabs() || window_.PenKind == TPenManagerForm::pkNormal
            || window_.PenKind == TPenManagerForm::pkCrayon;
    }
    bool PaintStroke(TMainImageForm*, const QPoint& from, const QPoint& to, bool first) override
    {
        // While a tool takes the pen's dabs, crayon strokes reach it dab by
        // dab; the normal pen's runs go to the tool's span writer, and the
        // other kinds paint nothing.
        if (toolTakesDabs()) {
            // DabStroke paints the crayon here, so the result is true. The normal pen returns
            // false and is left to the span writer, and the remaining kinds return true with
            // nothing painted.
            if (window_.PenKind == TPenManagerForm::pkCrayon)
                window_.DabStroke(from, to, first);
            return window_.PenKind != TPenManagerForm::pkNormal;
        }
        if (window_.PenKind == TPenManagerForm::pkAirBrush) {
            window_.AirBrushStroke(from, to, first);
            return true;
        }
        if (window_.PenKind == TPenManagerForm::pkWater) {
            window_.WaterStroke(from, to, first);
            return true;
        }
        if (window_.PenKind == TPenManagerForm::pkMask) {
            // The first segment enters both its ends and later ones just their new end, so a
            // shared joint is not entered twice. The result stays false, as for the normal pen.
            if (first)
                window_.MaskStrokePoint(from, true);
            window_.MaskStrokePoint(to, false);
        }
        return false;
    }
    void EndStroke(TMainImageForm*) override
    {
        if (window_.PenKind == TPenManagerForm::pkMask)
            window_.MaskStrokeEnd();
    }

private:
    // The window starts with its own DrawBrushDab as the callback; anything else there means a
    // tool has taken over the dabs.
    bool toolTakesDabs() const { return window_.DabCallback != &TPenManagerForm::DrawBrushDab; }

    TPenManagerForm& window_;
};

// The pen window's view of the active document window.
class TDocumentPenCanvas : public TPenCanvas {
public:
    VQLayerImage* View() override { return MainImageForm ? MainImageForm->iMainImage : nullptr; }
    TPalette* Palette() override { return MainImageForm ? MainImageForm->Palette.get() : nullptr; }
    bool ProtectColors() override { return MainImageForm && MainImageForm->Protect; }
    bool MaskArea() override { return MainImageForm && MainImageForm->MaskArea; }
    bool MirrorPoint(int32_t& x, int32_t& y) override
    {
        TMainImageForm* form = MainImageForm;
        // On false x and y are left as they came, so the caller still has the unmirrored point.
        if (!form || !form->iMainImage || !form->iMainImage->Reflection || !form->Reflection)
            return false;
        const QPoint mirrored = Hooks::Reflections().MirrorPoint(form->Reflection, x, y);
        x = mirrored.x();
        y = mirrored.y();
        return true;
    }
    bool HasWorkArea() override
    {
        return MainImageForm && MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
    }
    // The palette entries the design uses, in the whole image or under the
    // work area, join the pen's colour selection.
    void CollectUsedColors(TColorSelector& selector) override
    {
        TChoiceColor used;
        if (MainImageForm && MainImageForm->CollectUsedColors(used))
            addToPenSelection(selector, used);
    }
    void CollectMaskedColors(TColorSelector& selector) override
    {
        TChoiceColor used;
        if (MainImageForm && MainImageForm->CollectMaskedColors(used))
            addToPenSelection(selector, used);
    }
    void BeforeZoomChange() override
    {
        if (MainImageForm)
            MainImageForm->BeforeZoomChange();
    }
    void UpdatePenOptions() override
    {
        if (MainImageForm)
            MainImageForm->UpdatePenOptions();
    }
    void SetMaskShow(bool show) override
    {
        if (MainImageForm)
            MainImageForm->SetMaskShow(show);
    }
    void SetMaskAvailable(bool available) override
    {
        if (MainImageForm)
            MainImageForm->SetMaskAvailable(available);
    }
    // The view's mask, made clear at the image's size when it has none.
    bool CreateMask() override
    {
        VQLayerImage* view = View();
        if (!view || !view->CurrentBitmap)
            return false;
        // An existing mask is kept, with whatever is drawn in it.
        if (view->Mask)
            return true;
        const TUnionBitmap& image = *view->CurrentBitmap;
        auto mask = std::make_unique<TUnionBitmap>();
        // An 8-bit image gets an 8-bit mask, any other depth a 1-bit one. The unique_ptr frees the
        // bitmap if Create fails, and release below gives it up only once it is cleared.
        if (!mask->Create(image.Width, image.Height, image.Palette.get(), image.BitsPerPixel == 8 ? 8 : 1))
            return false;
        mask->SetBackgroundColor(0);
        mask->FillRect(0, 0, 0, image.Width, image.Height);
        view->SetMask(mask.release());
        return true;
    }
    void RectPaint(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        // Right and bottom are exclusive: left 10 and right 20 make a width of 10, pixels 10 to
        // 19.
        if (VQLayerImage* view = View())
            view->RectPaint(QRect(left, top, right - left, bottom - top), false);
    }
    // The leading :: is needed; without it the method would call itself.
    void RefreshImageViews() override { ::RefreshImageViews(); }
    void RefreshImageAndPalette() override { ::RefreshImageAndPalette(); }
    bool SavePaletteStep() override { return MainImageForm && MainImageForm->SaveUndo(hkPalette, TileRect {}); }
};

std::unique_ptr<TPenWindowLink> penWindowLink;
std::unique_ptr<TDocumentPenCanvas> documentPenCanvas;

} // namespace

void LinkPenWindowAndDocuments(TPenManagerForm* penWindow)
{
    // Unlinking first lets this run again for another window; a null window then leaves both sides
    // unlinked.
    UnlinkPenWindowAndDocuments();
    if (!penWindow)
        return;
    penWindowLink = std::make_unique<TPenWindowLink>(*penWindow);
    documentPenCanvas = std::make_unique<TDocumentPenCanvas>();
    PenWindowHook = penWindowLink.get();
    PenCanvas = documentPenCanvas.get();
}

void UnlinkPenWindowAndDocuments()
{
    // A hook is cleared only while it is still the one made here, so one set from elsewhere stays.
    // The globals are cleared before the objects are freed, so they are not left pointing at them.
    if (PenWindowHook == penWindowLink.get())
        PenWindowHook = nullptr;
    if (PenCanvas == documentPenCanvas.get())
        PenCanvas = nullptr;
    penWindowLink.reset();
    documentPenCanvas.reset();
}
