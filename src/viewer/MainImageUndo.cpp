// History steps, undo and redo, the modified state, the refreshes that bring
// the views up to date after an edit, the repeat redraw, and the palette and
// colour helpers the tools share.
#include "viewer/MainImage.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "foundation/MessageCode.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "vector/VectorUndo.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int UndoToolId = 23;
constexpr int ComboToolId = 19;
// Items of the frame's "Main" texts the status bar shows after a mask step.
constexpr int ItemMaskStepUndone = 185, ItemMaskStepRedone = 186;

bool eightBitImage(const TMainImageForm& form)
{
    return form.iMainImage && form.iMainImage->CurrentBitmap && form.iMainImage->CurrentBitmap->BitsPerPixel == 8;
}

// Adds every index of a row not seen before, in the order met: the same list
// as adding every pixel, at a fraction of the calls.
void addRow(TChoiceColor& list, const TPalette& palette, std::array<bool, 256>& seen, const uint8_t* row,
    int32_t from, int32_t to, const uint8_t* layerMask)
{
    for (int32_t x = from; x < to; ++x) {
        if (layerMask && layerMask[x] != 0)
            continue;
        const uint8_t index = row[x];
        if (!seen[index]) {
            seen[index] = true;
            list.Add(palette, index);
        }
    }
}

} // namespace

// ---- history steps ----------------------------------------------------------------------------

bool TMainImageForm::SaveUndo(THistoryKind kind, const TileRect& rect)
{
    showModified(true);
    ++ChangeCount;
    Hooks::PaletteWindow().DesignChanged();
    if (Hooks::Overview().FloatingShowMode() == 3) {
        FloatImage.reset();
        FloatMask.reset();
    }
    return Undo && keepChoice(Undo->Push(kind, rect));
}

bool TMainImageForm::SaveUndoAll(THistoryKind kind)
{
    showModified(true);
    ++ChangeCount;
    Hooks::PaletteWindow().DesignChanged();
    if (Hooks::Overview().FloatingShowMode() == 3) {
        FloatImage.reset();
        FloatMask.reset();
    }
    return Undo && keepChoice(Undo->PushWhole(kind));
}

bool TMainImageForm::keepChoice(bool pushed)
{
    if (pushed && Undo->Current >= 0 && Undo->Current < Undo->Count())
        Undo->Entries[size_t(Undo->Current)]->ChoiceBefore = Hooks::PaletteWindow().ChoiceIndex();
    return pushed;
}

bool TMainImageForm::mirrorRunHolds(bool redo) const
{
    if (!Reflection || !Undo)
        return false;
    const int level = Hooks::Reflections().UndoLevel(Reflection);
    return redo ? Undo->UndoCount() < level : Undo->UndoCount() <= level;
}

bool TMainImageForm::CanUndoStep() const
{
    return Undo && Undo->Current > Undo->PenStart && Undo->Current < Undo->Count() && !mirrorRunHolds(false);
}

bool TMainImageForm::CanRedoStep() const
{
    // While a vector mirror edit holds the design, its layer shows objects
    // burned in for the edit: a step redone there would be lost when the
    // edit puts the layer back.
    return Undo && Undo->Current < Undo->Count() - 1 && !mirrorRunHolds(true) && !VectorState.MirrorOn;
}

bool TMainImageForm::UndoStep()
{
    if (mirrorRunHolds(false))
        return false;
    const THistoryData* step = Undo && Undo->Current >= 0 && Undo->Current < Undo->Count()
        ? Undo->Entries[size_t(Undo->Current)].get()
        : nullptr;
    const bool maskStep = step && step->Kind == hkViewMask;
    const int choiceBefore = step ? step->ChoiceBefore : -1;
    if (!Undo || !Undo->Undo(false)) {
        // A step there was that could not be read back from its work file.
        if (step)
            ReportWorkFileError();
        return false;
    }
    if (maskStep)
        showStepMask(false);
    followVectorLinks(false);
    // The choice the command found comes back when the palette given back
    // still uses that entry.
    if (Palette && choiceBefore >= 0 && choiceBefore <= Palette->GetUseColor())
        Hooks::PaletteWindow().SetChoiceIndex(choiceBefore);
    else if (Palette && Palette->GetUseColor() < Hooks::PaletteWindow().ChoiceIndex())
        Hooks::PaletteWindow().SetChoiceIndex(Palette->GetUseColor());
    FloatImage.reset();
    FloatMask.reset();
    RefreshImageAndPalette();
    Hooks::PaletteWindow().DesignChanged();
    UpdatePenManager();
    FollowHistoryMark();
    if (MainForm)
        MainForm->UpdateMenuItems();
    Hooks::PenWindow().UndoPerformed();
    return true;
}

bool TMainImageForm::RedoStep()
{
    if (mirrorRunHolds(true) || VectorState.MirrorOn)
        return false;
    const bool stepAhead = Undo && Undo->Current < Undo->Count() - 1;
    if (!Undo || !Undo->Redo()) {
        if (stepAhead)
            ReportWorkFileError();
        return false;
    }
    if (Undo->Current >= 0 && Undo->Current < Undo->Count() && Undo->Entries[size_t(Undo->Current)]->Kind == hkViewMask)
        showStepMask(true);
    followVectorLinks(true);
    if (Palette && Palette->GetUseColor() < Hooks::PaletteWindow().ChoiceIndex())
        Hooks::PaletteWindow().SetChoiceIndex(Palette->GetUseColor());
    FloatImage.reset();
    FloatMask.reset();
    RefreshImageAndPalette();
    Hooks::PaletteWindow().DesignChanged();
    UpdatePenManager();
    FollowHistoryMark();
    if (MainForm)
        MainForm->UpdateMenuItems();
    return true;
}

void TMainImageForm::LinkVectorBundle(uint64_t historySerial, uint64_t bundleSerial)
{
    if (historySerial != 0 && bundleSerial != 0)
        vectorLinks_.push_back({ historySerial, bundleSerial, false });
}

bool TMainImageForm::SaveVectorBundleStep()
{
    const uint64_t bundle = Hooks::VectorEngine().VectorUndoSerial(this);
    if (bundle == 0 || !Undo
        || std::any_of(vectorLinks_.begin(), vectorLinks_.end(),
            [bundle](const TVectorBundleLink& link) { return link.BundleSerial == bundle; }))
        return false;
    // The step holds no pixels: the region only, as it was.
    if (!SaveUndoAll(hkRegion) || Undo->Entries.empty())
        return false;
    LinkVectorBundle(Undo->Entries.back()->Serial, bundle);
    return true;
}

// A linked step that left the history, or whose bundle is no longer the next
// one of the vector undo (the objects were edited since), drops its link.
void TMainImageForm::followVectorLinks(bool redo)
{
    std::vector<TVectorBundleLink> kept;
    const auto stepOf = [this](uint64_t serial) {
        for (int32_t i = 0; i < Undo->Count(); ++i)
            if (Undo->Entries[size_t(i)]->Serial == serial)
                return i;
        return -1;
    };
    // Newest first on the way back, oldest first on the way forward.
    auto step = [&](TVectorBundleLink link) {
        const int32_t at = stepOf(link.HistorySerial);
        if (at < 0)
            return;
        const bool undone = at > Undo->Current;
        if (undone != link.Undone && !Hooks::VectorEngine().StepVectorBundle(this, link.BundleSerial, !undone))
            return;
        link.Undone = undone;
        kept.push_back(link);
    };
    if (redo)
        std::for_each(vectorLinks_.begin(), vectorLinks_.end(), step);
    else
        std::for_each(vectorLinks_.rbegin(), vectorLinks_.rend(), step);
    if (!redo)
        std::reverse(kept.begin(), kept.end());
    vectorLinks_ = std::move(kept);
}

void TMainImageForm::SetModified(bool modified)
{
    changedOutsideHistory_ = modified;
    if (!modified && Undo)
        Undo->MarkSaved();
    if (!modified && VectorUndo)
        VectorUndo->MarkSaved();
    showModified(modified);
}

// Changed while either history, the pixels' or the objects', stands away
// from where the design was saved.
void TMainImageForm::FollowHistoryMark()
{
    showModified(changedOutsideHistory_ || !Undo || !Undo->AtSavedState()
        || (VectorUndo && !VectorUndo->AtSavedState()));
}

bool TMainImageForm::TakePalette(const TPalette& palette)
{
    if (!Palette)
        return false;
    if (!SaveUndo(hkPalette, TileRect {}))
        SetModified(true);
    Palette->Assign(palette);
    ApplyPaletteToLayers();
    return true;
}

void TMainImageForm::CancelNewestStep()
{
    if (!Undo)
        return;
    Undo->CancelNewest();
    FollowHistoryMark();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

bool TMainImageForm::ReportWorkFileError()
{
    if (!iMainImage)
        return false;
    bool failed = false;
    const auto take = [&failed](TUnionBitmap* bitmap) {
        if (bitmap && bitmap->FileError()) {
            failed = true;
            bitmap->ClearFileError();
        }
    };
    for (const auto& layer : iMainImage->LayerList()) {
        take(layer->Image.get());
        take(layer->Mask.get());
    }
    take(iMainImage->ViewMask());
    if (failed)
        ShowMessageCode(WarnWorkFilesFailed, mbOK);
    return failed;
}

void TMainImageForm::showModified(bool modified)
{
    if (Modified == modified)
        return;
    Modified = modified;
    if (MainForm)
        MainForm->UpdateCanvasTab(this, FileName, Modified);
}

// ---- refreshes --------------------------------------------------------------------------------

void TMainImageForm::RefreshViews(bool withPalette)
{
    if (withPalette)
        RefreshImageAndPalette();
    else
        RefreshImageViews();
}

void RefreshImageViews()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->iMainImage)
        return;
    if (eightBitImage(*form))
        form->ApplyPaletteToLayers();
    form->iMainImage->Invalidate();
    Hooks::Overview().SetImage(form->iMainImage);
    Hooks::LayerWindow().UpdateLayerList();
    Hooks::PaletteWindow().DesignChanged();
}

void RefreshImageAndPalette()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->iMainImage)
        return;
    // The colour combo tool runs its own update while it is active, unless
    // its menu is reading a combo file or closing.
    if (Hooks::ToolPalette().ActiveToolId() == ComboToolId && Hooks::ToolPalette().ComboMenuExists()
        && !Hooks::ToolPalette().ComboMenuReading())
        return;
    if (eightBitImage(*form))
        form->ApplyPaletteToLayers();
    form->iMainImage->Invalidate();
    Hooks::Overview().SetImage(form->iMainImage);
    Hooks::PaletteWindow().SetPalette(form->Palette.get());
    // The pen window's preview shows a palette colour: an undone or redone
    // palette change reaches it here too.
    Hooks::PenWindow().SetPalette(form->Palette.get());
}

void TMainImageForm::RefreshBackGround()
{
    if (!iMainImage)
        return;
    auto rebuild = [this](uint8_t reason) {
        iMainImage->ExitBackGround(reason);
        iMainImage->InitBackGround(reason);
    };
    if (Protect)
        rebuild(16);
    if (Hooks::PenWindow().ColorSelectMode() == 2)
        rebuild(32);
    if (Hooks::PenWindow().PenKind() == TPenWindowHook::Water)
        rebuild(4);
}

void TMainImageForm::CloseToolAndRefreshBackGround()
{
    Hooks::ToolPalette().CloseActiveTool(false);
    RefreshBackGround();
}

// The drawers read the before-state of the newest step to find what changed,
// which takes the undo window's read view off the steps the user marked; the
// next stroke of the undo brush must read those again.
void TMainImageForm::reselectMarkedSteps(bool mask)
{
    if (!iMainImage)
        return;
    if (TUnionBitmap* image = iMainImage->ActiveImage(); image && image->UndoManager)
        image->UndoManager->SelectMarkedRange();
    if (TUnionBitmap* viewMask = iMainImage->ViewMask(); mask && viewMask && viewMask->UndoManager)
        viewMask->UndoManager->SelectMarkedRange();
}

void TMainImageForm::DrawRepeat(bool mask, bool repaint, bool propagate)
{
    if (propagate) {
        const bool penUndo = Hooks::ToolPalette().ActiveToolId() == UndoToolId && Hooks::ToolPalette().PenUndoMode();
        if (!mask && penUndo && Undo) {
            const THistoryData* entry = Undo->CurrentLayerEntry();
            mask = entry && entry->Kind == hkViewMask;
        }
        // The drawers copy through the whole canvas: the selection is taken
        // out meanwhile and put back after.
        QRegion held;
        const bool hadSelection = WorkArea && WorkArea->Mask;
        if (hadSelection) {
            const QRect bounds = WorkArea->ClearAndInvalidate(&held);
            if (!bounds.isEmpty())
                iMainImage->Invalidate();
        }
        Hooks::RepeatTools().DrawRepeatUnit(this, mask);
        if (hadSelection)
            WorkArea->SetRegionHandle(held);
        if (penUndo)
            reselectMarkedSteps(mask);
    }
    if (repaint)
        iMainImage->Invalidate();
    if (Hooks::RepeatTools().PreviewExists())
        Hooks::RepeatTools().RedrawPreview();
}

TileRect TMainImageForm::GetRepeatUpdateRect(const TileRect& rect) const
{
    const TMainImageForm& odd = MainImageForm ? *MainImageForm : *this;
    const TileRect unit { RepeatRect.left - RepeatWidth / 2 - int32_t(odd.WidthOdd),
        RepeatRect.top - RepeatHeight / 2 - int32_t(odd.HeightOdd), RepeatRect.right + RepeatWidth / 2,
        RepeatRect.bottom + RepeatHeight / 2 };
    // The rectangle union of the class library: an empty rectangle adds
    // nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return unit;
    if (unit.right <= unit.left || unit.bottom <= unit.top)
        return rect;
    return TileRect { std::min(rect.left, unit.left), std::min(rect.top, unit.top), std::max(rect.right, unit.right),
        std::max(rect.bottom, unit.bottom) };
}

void TMainImageForm::UpdateScrollRange()
{
    if (!iMainImage || !iMainImage->CurrentBitmap)
        return;
    const int zoomIn = std::max(1, iMainImage->ZoomIn);
    const int zoomOut = std::max(1, iMainImage->ZoomOut);
    const int visibleWidth = int(int64_t(zoomOut) * Panel->width() / zoomIn);
    const int visibleHeight = int(int64_t(zoomOut) * Panel->height() / zoomIn);
    int width = iMainImage->CurrentBitmap->Width;
    int height = iMainImage->CurrentBitmap->Height;
    if (iMainImage->Reflection && Reflection) {
        const QRect range = Hooks::Reflections().RangeRect(Reflection);
        const bool verticalAxis = iMainImage->ReflectionKind == 2;
        width = verticalAxis ? 2 * range.width() : range.width();
        height = verticalAxis ? range.height() : 2 * range.height();
    }
    sbHorz->setMaximum(std::max(0, width - visibleWidth));
    sbVert->setMaximum(std::max(0, height - visibleHeight));
    sbHorz->setPageStep(std::max(1, visibleWidth));
    sbVert->setPageStep(std::max(1, visibleHeight));
    sbHorz->update();
    sbVert->update();
}

// ---- palettes ---------------------------------------------------------------------------------

std::array<RGBQUAD, 256> TMainImageForm::RGBQuads() const
{
    return Palette ? QuadsFromPalette(*Palette) : std::array<RGBQUAD, 256> {};
}

void TMainImageForm::ApplyPaletteToLayers()
{
    if (!Palette || !iMainImage)
        return;
    iMainImage->ChangeRGBColors(RGBQuads().data());
}

void TMainImageForm::ChangeUseColor()
{
    if (!Palette || !iMainImage)
        return;
    const std::array<RGBQUAD, 256> quads = RGBQuads();
    iMainImage->ChangeRGBColors(quads.data());
    iMainImage->SkipFullViewUpdate = true;
    const int index = Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
    const uint32_t entry = ColorFromQuad(quads[size_t(index)]);
    Hooks::VectorEngine().SetOverlayPaletteEntry(index, &entry);
}

int TMainImageForm::FindBlackIndex()
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || image->BitsPerPixel != 8 || !Palette)
        return -1;
    std::array<RGBQUAD, 256> colors {};
    image->GetPalette(0, 256, colors.data());
    for (int i = 2; i <= 251; ++i) {
        const RGBQUAD& c = colors[size_t(i)];
        if (c.red == 0 && c.green == 0 && c.blue == 0) {
            if (i > Palette->GetUseColor())
                Palette->SetUseColor(uint16_t(i));
            return i;
        }
    }
    const int useColor = Palette->GetUseColor();
    if (useColor < 251) {
        // A free entry becomes the black one.
        const int index = std::max(2, useColor + 1);
        Palette->SetUseColor(uint16_t(index));
        Hooks::PaletteWindow().SetUseColor(index);
        Palette->SetRGB(index, 0, 0, 0);
        ApplyPaletteToLayers();
        return index;
    }
    // A full palette: no entry in use is repainted; the entry nearest to
    // black stands for index 0.
    int nearest = -1;
    int best = 0;
    for (int i = 2; i <= std::min(useColor, 251); ++i) {
        const uint32_t color = Palette->GetColorRef(i);
        const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
        const int distance = r * r + g * g + b * b;
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

bool TMainImageForm::ReplaceIndexZero()
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    // Full-colour pixels are colours: a zero byte there is no palette index.
    if (!image || image->BitsPerPixel != 8)
        return true;
    const int black = FindBlackIndex();
    if (black < 0)
        return false;
    if (!image->BeginLineAccess())
        return false;
    for (int32_t y = 0; y < image->Height; ++y) {
        uint8_t* row = image->ReadLine(y);
        bool changed = false;
        for (int32_t x = 0; x < image->Width; ++x)
            if (row[x] == 0) {
                row[x] = uint8_t(black);
                changed = true;
            }
        if (changed)
            image->WriteLine(y);
    }
    image->EndLineAccess();
    return true;
}

// ---- colour collectors (palette designs) -----------------------------------------------------

bool TMainImageForm::CollectUsedColors(TChoiceColor& list)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette || image->BitsPerPixel != 8)
        return image != nullptr;
    QRect area(0, 0, image->Width, image->Height);
    if (iMainImage->Reflection && Reflection) {
        const QRect source = Hooks::Reflections().SourceRect(Reflection);
        if (!source.isEmpty())
            area = source.intersected(area);
    }
    TUnionBitmap* layerMask = iMainImage->CurrentMask;
    if (!image->BeginLineAccess())
        return false;
    if (layerMask && !layerMask->BeginLineAccess()) {
        image->EndLineAccess();
        return false;
    }
    std::array<bool, 256> seen {};
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* row = image->ReadLine(y);
        const uint8_t* mask = layerMask ? layerMask->ReadLine(y) : nullptr;
        addRow(list, *Palette, seen, row, area.left(), area.left() + area.width(), mask);
    }
    if (layerMask)
        layerMask->EndLineAccess();
    image->EndLineAccess();
    return true;
}

namespace {

// Walks the work area's rectangle of image where the selection mask is set
// (and, with layerMask, the layer covers), adding each index met.
bool collectUnderSelection(VQWorkArea& workArea, TUnionBitmap& image, TUnionBitmap* layerMask, TChoiceColor& list,
    const TPalette& palette, int* indexMap)
{
    TSarvikBitmap* selection = workArea.Mask.get();
    if (!selection || !selection->BeginLineAccess())
        return false;
    if (!image.BeginLineAccess()) {
        selection->EndLineAccess();
        return false;
    }
    if (layerMask && !layerMask->BeginLineAccess()) {
        image.EndLineAccess();
        selection->EndLineAccess();
        return false;
    }
    const QRect area = workArea.Bounds.intersected(QRect(0, 0, image.Width, image.Height));
    std::vector<uint8_t> inside(size_t(std::max(area.width(), 0)));
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* selected = selection->GetRow(y - workArea.Bounds.top());
        const uint8_t* row = image.ReadLine(y);
        const uint8_t* mask = layerMask ? layerMask->ReadLine(y) : nullptr;
        if (!selected || !row
            || !workArea.SelectsSpan(selected, area.left() - workArea.Bounds.left(), area.width(), inside.data()))
            continue;
        for (int32_t x = area.left(); x < area.left() + area.width(); ++x) {
            if (!inside[size_t(x - area.left())] || (mask && mask[x] != 0))
                continue;
            const uint8_t index = row[x];
            list.Add(palette, index);
            if (indexMap && indexMap[index] == -1)
                indexMap[index] = list.GetCount() - 1;
        }
    }
    if (layerMask)
        layerMask->EndLineAccess();
    image.EndLineAccess();
    selection->EndLineAccess();
    return true;
}

} // namespace

bool TMainImageForm::CollectMaskedColors(TChoiceColor& list, int* indexMap)
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image || !Palette || !WorkArea || image->BitsPerPixel != 8)
        return false;
    return collectUnderSelection(*WorkArea, *image, iMainImage->CurrentMask, list, *Palette, indexMap);
}

bool TMainImageForm::CollectComposedColors(TChoiceColor& list)
{
    if (!eightBitImage(*this) || !Palette)
        return true;
    std::unique_ptr<TUnionBitmap> composed(iMainImage->Composition());
    if (!composed)
        return true;
    if (!composed->BeginLineAccess())
        return false;
    std::array<bool, 256> seen {};
    for (int32_t y = 0; y < composed->Height; ++y)
        addRow(list, *Palette, seen, composed->ReadLine(y), 0, composed->Width, nullptr);
    composed->EndLineAccess();
    return true;
}

bool TMainImageForm::CollectComposedMaskedColors(TChoiceColor& list)
{
    if (!eightBitImage(*this) || !Palette || !WorkArea)
        return false;
    std::unique_ptr<TUnionBitmap> composed(iMainImage->Composition());
    if (!composed)
        return false;
    return collectUnderSelection(*WorkArea, *composed, nullptr, list, *Palette, nullptr);
}

// ---- small helpers of the tools ----------------------------------------------------------------

void TMainImageForm::UpdatePenManager()
{
    Hooks::PenWindow().WorkAreaChange();
}

void TMainImageForm::ClearWorkArea(bool history)
{
    if (WorkArea)
        WorkArea->Clear(history);
    UpdatePenManager();
}

void TMainImageForm::EnableTools(bool full)
{
    if (full)
        Hooks::ToolPalette().EnableBaseToolButtons();
    else
        Hooks::ToolPalette().UpdateToolButtonsForLayer();
}

void TMainImageForm::EnableViewControls(bool enabled)
{
    sbHorz->setEnabled(enabled);
    sbVert->setEnabled(enabled);
    Hooks::Overview().EnableViewControls(enabled);
}

// A mask step taken back or done again changes only the mask, which shows
// only while the mask pen is chosen: it is shown, and the status bar says
// what was taken back or done again, since the mask the step leaves may be
// empty (the only stroke undone) and show nothing.
void TMainImageForm::showStepMask(bool redone)
{
    if (iMainImage && iMainImage->Mask)
        SetMaskShow(true);
    if (MainForm)
        MainForm->ShowHint(MainForm->StringTable.GetString(redone ? ItemMaskStepRedone : ItemMaskStepUndone));
}

void TMainImageForm::SetMaskShow(bool show)
{
    if (!iMainImage || show == iMainImage->MaskEnabled)
        return;
    iMainImage->SetMaskEnabled(show);
    sbMaskShow->setChecked(show);
}

void TMainImageForm::CloseAutoRepView()
{
    if (Hooks::RepeatTools().PreviewExists())
        Hooks::RepeatTools().ClosePreview();
    if (sbAutoRepView)
        sbAutoRepView->setChecked(false);
}

void TMainImageForm::BeforeZoomChange()
{
    Hooks::Overview().HideMeasureLabel();
    Hooks::ToolPalette().PaintActiveTool(this);
}
