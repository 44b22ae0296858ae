// The colour change tool's HLS/CMY shifts: Next, Back and Run of the
// 256-colour adjustment, the full-colour preview, the average colour, one
// colour, and the edits, pickers and gauges that drive them.
//
// The tool keeps the canvas and the serial of the step it recorded (Next,
// entering the full-colour mode, Run): the shifts work on that canvas, and
// Back, leaving and closing undo that step only while it is still the
// newest one in effect there. Meanwhile the palette window's colour editors
// are off.
#include "palette/ColorChange_F.h"

#include "colour/ColorConversions.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/VQHLS.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/Pgauge.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/ColorChangeShift.h"
#include "palette/KShape.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

namespace {

// The highest entry a working entry may take is 250.
constexpr int LastWorkingEntry = 250;

// Packs blue, green, red bytes with red highest, the reverse of a COLORREF: { 0x10, 0x20, 0x30 }
// gives 0x302010.
uint32_t rgbOf(const std::array<uint8_t, 3>& bgr)
{
    return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

bool repeatsOnCurrentLayer(const TMainImageForm& canvas)
{
    return canvas.IsRepeat && canvas.CurrentLayerNo == canvas.RepeatLayerNo;
}

} // namespace

// ---- the step and its canvas ------------------------------------------------

// None once that canvas is closed: the shift never moves to another one.
TMainImageForm* TColorChangeForm::stepCanvas() const
{
    return hlsCanvas_.data();
}

// Collects plain pointers to the canvas's current layer, mask and history. It owns none of them,
// so build a new target for each operation and do not keep one after the canvas closes or its
// layer changes.
ColorChangeTarget TColorChangeForm::targetOf(TMainImageForm& canvas) const
{
    ColorChangeTarget t;
    t.Image = canvas.iMainImage ? canvas.iMainImage->CurrentBitmap : nullptr;
    t.LayerMask = canvas.iMainImage ? canvas.iMainImage->CurrentMask : nullptr;
    t.WorkArea = canvas.WorkArea.get();
    t.History = canvas.Undo.get();
    t.Palette = canvas.Palette.get();
    t.View = canvas.iMainImage;
    if (repeatsOnCurrentLayer(canvas)) {
        TMainImageForm* c = &canvas;
        // Captures the canvas by pointer, so the function may be called only while that canvas
        // exists.
        t.RepeatUpdateRect = [c](const TileRect& r) { return c->GetRepeatUpdateRect(r); };
    }
    return t;
}

bool TColorChangeForm::recordHlsStep(TMainImageForm& canvas, THistoryKind kind, const TileRect& rect)
{
    // Cleared first, so a failed save leaves no serial for undoHlsStep to act on. The canvas is
    // remembered even on failure; NextClick resets it in that case.
    hlsStep_ = 0;
    hlsCanvas_ = &canvas;
    if (!canvas.SaveUndo(kind, rect) || canvas.Undo->Entries.empty())
        return false;
    hlsStep_ = canvas.Undo->Entries.back()->Serial;
    return true;
}

// False when the canvas is gone, when no step was recorded, or when the history has moved on. The
// serial is compared because a different step may have taken the last place.
bool TColorChangeForm::ownsNewestStep() const
{
    const TMainImageForm* canvas = hlsCanvas_.data();
    const TUndo* history = canvas ? canvas->Undo.get() : nullptr;
    return history && hlsStep_ != 0 && !history->Entries.empty() && history->Current == history->Count() - 1
        && history->Entries.back()->Serial == hlsStep_;
}

bool TColorChangeForm::undoHlsStep()
{
    // Ownership is asked before the serial is cleared, because the check reads it. The serial is
    // forgotten either way, so each recorded step gets one attempt.
    const bool own = ownsNewestStep();
    hlsStep_ = 0;
    if (!own)
        return false;
    // A true result above already implies that the canvas still exists.
    TMainImageForm& canvas = *hlsCanvas_;
    if (!canvas.Undo->Undo(true))
        return false;
    // On 256-colour designs the undo can change the palette as well, and the layers must take its
    // colours again.
    if (!FullColour)
        canvas.ApplyPaletteToLayers();
    return true;
}

// When the palette window shows this canvas's palette, the value goes through its control so that
// the display follows; otherwise it is set on the palette directly.
void TColorChangeForm::setUseColour(TMainImageForm& canvas, int value)
{
    if (PaletteForm && canvas.Palette.get() == CanvasPalette()) {
        PaletteForm->DIB256Palette->SetUseColor(uint8_t(value));
        PaletteForm->DIB256Palette->update();
    } else if (canvas.Palette) {
        canvas.Palette->SetUseColor(uint16_t(value));
    }
}

// The working entries become used palette entries, and the next Next works
// on them.
void TColorChangeForm::takeOver()
{
    // With workingBase_ 20 and three working entries, 21, 22 and 23 become the new selection and
    // 23 the use colour. It needs hlsCanvas_, so BackClick calls it before letting go of the
    // canvas.
    if (TMainImageForm* canvas = stepCanvas(); canvas && workingCount_ > 0) {
        csHLS->Initial();
        for (int k = 1; k <= workingCount_; ++k)
            csHLS->AddColor(workingBase_ + k);
        setUseColour(*canvas, workingBase_ + workingCount_);
    }
    RunDone256 = 0;
}

// Touches the 256-colour panel only, as panelControls(false) selects it.
void TColorChangeForm::enableAdjustment(bool on)
{
    rzbtnRun256->setEnabled(on);
    const ModelControls model = panelControls(false);
    for (int i = 0; i < 3; ++i) {
        model.hls[i]->setEnabled(on);
        model.cmy[i]->setEnabled(on);
        model.gauges[i]->setEnabled(on);
    }
    model.picker->setEnabled(on);
}

// Next has nothing to do without a chosen colour.
void TColorChangeForm::updateNext()
{
    sbHLSCMYNext->setEnabled(csHLS->GetCount() > 0);
}

// The editors are off while an HLS/CMY step is open (HlsClean is 0) or a preview is pending. Call
// it after changing Mode, HlsClean or PreviewPending, since nothing here tracks them.
void TColorChangeForm::syncPaletteEditors()
{
    if (PaletteForm)
        PaletteForm->SetColorEditorsEnabled(!(Mode == ModeHLSCMY && HlsClean == 0) && !PreviewPending);
}

// ---- 256 colours ------------------------------------------------------------

void TColorChangeForm::NextClick()
{
    // Moves the pixels of the chosen colours to fresh palette entries just above the use colour.
    // Later shifts then recolour those entries alone and leave pixels outside the work area, which
    // keep the old indices, untouched.
    const int n = csHLS->GetCount();
    TMainImageForm* canvas = ActiveCanvas();
    if (n == 0 || !canvas || !canvas->Palette)
        return;
    const int use = canvas->Palette->GetUseColor();
    // The last working entry is use + n: with use 240, ten colours end at 250 and fit, while
    // eleven are refused.
    if (use + n > LastWorkingEntry) {
        ShowMessageCode(ShiftInfoPaletteFull, mbOK);
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    pnHLS256Source->hide();
    pnHLS256Target->show();
    Step256 = 2;
    enableAdjustment(true);
    RunDone256 = 0;
    // workingBase_ is the entry before the first working one; the working entries run from
    // workingBase_ + 1 to workingBase_ + workingCount_.
    workingBase_ = use;
    workingCount_ = n;

    const ColorChangeTarget target = targetOf(*canvas);
    std::array<uint8_t, 256> table {};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(v);
    // With use 20 and colours 5 and 9 chosen, index 5 maps to 21 and 9 to 22; the rest map to
    // themselves.
    for (int k = 0; k < n; ++k)
        table[size_t(csHLS->GetCode(k) & 0xFF)] = uint8_t(use + 1 + k);
    // The step must be recorded before any pixel moves, or Back would have no earlier state to
    // return to.
    const bool recorded = recordHlsStep(*canvas, hkImage, ColorChangeArea(target).UndoRect());
    if (!recorded || ColorChangeShift(target).MoveToWorkingEntries(table) != NoError) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("ColorChange_F"), QStringLiteral("TColorChangeForm::NextClick"),
            __LINE__);
        // Undone only if the step was recorded, and before hlsCanvas_ is cleared, because
        // undoHlsStep finds the history through it.
        if (recorded && undoHlsStep())
            refreshViews();
        hlsCanvas_ = nullptr;
        ShowMessageCode(ErrNoMemory, mbOK);
        if (OnCloseRequest)
            OnCloseRequest();
        return;
    }
    TPalette& palette = *canvas->Palette;
    // Each working entry starts with its source's colour, so the moved pixels look the same until
    // the first shift.
    for (int k = 0; k < n; ++k)
        palette.SetColorData(use + 1 + k, palette.GetColorData(csHLS->GetCode(k)));
    canvas->ApplyPaletteToLayers();
    if (!Originals256)
        Originals256 = std::make_unique<TPalette>();
    // Taken after the copy, so it holds the unshifted working entries. CRun256 starts from this
    // snapshot each time, which keeps successive shifts from adding up.
    Originals256->Assign(palette);

    const ShiftReference ref = ColorChangeShift::Reference(palette, use + 1, n);
    BaseHue = ref.Hue;
    BaseLightness = ref.Lightness;
    BaseSaturation = ref.Saturation;
    // Filling the controls below can raise their change events; with both flags set, the handlers
    // return before starting a shift.
    EditEventsOn = 0;
    syncing_ = true;
    const ModelControls model = panelControls(false);
    // The edits hold whole percentages and the conversion cuts off the fraction: a lightness of
    // 0.537 shows as 53.
    const int hls[3] = { int(BaseHue), int(100 * BaseLightness), int(100 * BaseSaturation) };
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(BaseHue, BaseLightness, BaseSaturation, r, g, b);
    // Cyan, magenta and yellow are the complements of red, green and blue: red 200 gives cyan 55.
    const int cmy[3] = { 255 - r, 255 - g, 255 - b };
    for (int i = 0; i < 3; ++i) {
        model.hls[i]->setValue(hls[i]);
        model.cmy[i]->setValue(cmy[i]);
        model.gauges[i]->SetProgress(cmy[i]);
    }
    model.picker->SetHue(hls[0]);
    model.picker->SetLig(hls[1]);
    model.picker->SetSat(hls[2]);
    syncing_ = false;
    // Marks the step as open; syncPaletteEditors below reads it, so the order matters.
    HlsClean = 0;
    EditEventsOn = 1;
    syncPaletteEditors();
    refreshViews();
}

void TColorChangeForm::BackClick()
{
    // Stays off after Back; NextClick turns events on again once it has filled the controls.
    EditEventsOn = 0;
    pnHLS256Target->hide();
    pnHLS256Source->show();
    Step256 = 1;
    enableAdjustment(false);
    // Without a Run the move to the working entries is undone; after one the result stays and
    // takeOver makes the working entries the new selection.
    if (csHLS->GetCount() > 0 && !RunDone256)
        undoHlsStep();
    HlsClean = 1;
    refreshViews();
    if (RunDone256)
        takeOver();
    // Only now, because undoHlsStep and takeOver both work on this canvas.
    hlsCanvas_ = nullptr;
    syncPaletteEditors();
    csHLS->Invalid();
    updateNext();
}

void TColorChangeForm::CRun256()
{
    TMainImageForm* canvas = stepCanvas();
    // Originals256 exists only after a first successful Next, and no shift can be computed without
    // it.
    if (!EditEventsOn || Step256 != 2 || !Originals256 || !canvas || !canvas->Palette)
        return;
    const ModelControls model = panelControls(false);
    const ShiftReference ref { BaseHue, BaseLightness, BaseSaturation };
    TPalette& palette = *canvas->Palette;
    // Reads the originals and writes the live palette; the pixels keep the indices NextClick gave
    // them. Lightness and saturation go from percent to fractions, so 53 becomes 0.53.
    if (hlsCaption(false))
        ColorChangeShift::ShiftHLS(*Originals256, palette, workingBase_ + 1, workingCount_, ref,
            model.hls[0]->value(), model.hls[1]->value() / 100.0, model.hls[2]->value() / 100.0);
    else
        ColorChangeShift::ShiftCMY(*Originals256, palette, workingBase_ + 1, workingCount_, ref,
            model.cmy[0]->value(), model.cmy[1]->value(), model.cmy[2]->value());
    canvas->ApplyPaletteToLayers();
    if (repeatsOnCurrentLayer(*canvas))
        canvas->DrawRepeat(false, false, true);
    refreshViews();
}

void TColorChangeForm::btRunClick()
{
    TMainImageForm* canvas = stepCanvas();
    if (!canvas || !canvas->Palette)
        return;
    const int n = FullColour ? 0 : workingCount_;
    const int use = FullColour ? canvas->Palette->GetUseColor() : workingBase_;
    // The use colour is raised over the working entries while the step is recorded and the repeat
    // drawn, then lowered by the same n below: base 20 with three entries goes to 23 and back to
    // 20. In full colour n is 0 and the value stays the same.
    setUseColour(*canvas, use + n);
    // Tells BackClick to keep the result and not undo it.
    RunDone256 = FullColour ? 0 : 1;
    const TileRect rect = ColorChangeShift(targetOf(*canvas)).VisitedRect();
    // This step's serial replaces the earlier one in hlsStep_, so the tool no longer tracks the
    // step from before Run. In full colour, later previews are computed from the state this step
    // holds.
    recordHlsStep(*canvas, hkAll, rect);
    HlsClean = 0;
    if (repeatsOnCurrentLayer(*canvas))
        canvas->DrawRepeat(false, true, true);
    setUseColour(*canvas, canvas->Palette->GetUseColor() - n);
    syncPaletteEditors();
}

// ---- full colour -------------------------------------------------------------

void TColorChangeForm::GetAvgRgb()
{
    // Cleared first, so that without an active canvas the average is zeros and not the colour of
    // an earlier canvas.
    AverageColour = {};
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas)
        return;
    if (ColorChangeShift(targetOf(*canvas)).AverageColour(AverageColour) != NoError)
        report(ErrNoMemory, "TColorChangeForm::GetAvgRgb", __LINE__);
}

void TColorChangeForm::CRun24()
{
    if (!EditEventsOn || !FullColour || Mode != ModeHLSCMY)
        return;
    // The controls name a target colour, but the preview shifts by the distance between a
    // reference colour and that target, so differences between pixels can survive the shift.
    const ModelControls model = panelControls(true);
    uint8_t tr = 0, tg = 0, tb = 0;
    if (hlsCaption(true)) {
        HLSToRGB(model.hls[0]->value(), model.hls[1]->value() / 100.0, model.hls[2]->value() / 100.0, tr, tg, tb);
    } else {
        tr = uint8_t(255 - model.cmy[0]->value());
        tg = uint8_t(255 - model.cmy[1]->value());
        tb = uint8_t(255 - model.cmy[2]->value());
    }
    ShiftOffsets offsets;
    offsets.OneColour = cbOneColor->isChecked();
    offsets.Only = OneColour;
    const std::array<uint8_t, 3>& reference = offsets.OneColour ? OneColour : AverageColour;
    // Signed differences, reference minus target, with blue at index 0: a reference red of 180 and
    // a target red of 200 give -20.
    offsets.Blue = reference[0] - tb;
    offsets.Green = reference[1] - tg;
    offsets.Red = reference[2] - tr;
    // The preview reads the before-state of the tool's own step; without it
    // there is nothing to compute from.
    TMainImageForm* canvas = hlsCanvas_.data();
    // Two checks are needed: the tool's step must be the newest one, and the current layer's entry
    // must belong to that same step. Otherwise the before-state would come from another change.
    const THistoryData* entry = canvas && ownsNewestStep() ? canvas->Undo->CurrentLayerEntry() : nullptr;
    if (!entry || entry->Serial != hlsStep_) {
        ShowMessageCode(ShiftWarnNoStep, mbOK);
        return;
    }
    ColorChangeShift shift(targetOf(*canvas));
    if (report(shift.Preview(offsets) ? ErrNoMemory : NoError, "TColorChangeForm::CRun24", __LINE__))
        return;
    const TileRect r = shift.VisitedRect();
    // QRect takes a width and height, whereas the visited rectangle holds exclusive right and
    // bottom edges.
    if (canvas->iMainImage)
        canvas->iMainImage->RectPaint(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), false);
    if (repeatsOnCurrentLayer(*canvas))
        canvas->DrawRepeat(false, false, false);
}

void TColorChangeForm::cbOneColorClick()
{
    // The swatch holds a COLORREF: red in the low byte.
    const uint32_t colorRef = PaletteForm ? PaletteForm->FGColor->BrushColor() : 0;
    // Stored as blue, green, red, the order CRun24 indexes: colorRef 0x0000FF, pure red, becomes {
    // 0, 0, 255 }.
    OneColour = { uint8_t(colorRef >> 16), uint8_t(colorRef >> 8), uint8_t(colorRef) };
    // The controls are set from the same colour CRun24 takes as its reference, so a switch between
    // modes does not carry over the old distance.
    const uint32_t from = rgbOf(cbOneColor->isChecked() ? OneColour : AverageColour);
    if (hlsCaption(true))
        SetHLSValues(from);
    else
        SetCMYValues(from);
    CRun24();
}

// ---- edits, pickers and gauges ------------------------------------------------

void TColorChangeForm::runAdjustment(bool full)
{
    if (full)
        CRun24();
    else
        CRun256();
}

void TColorChangeForm::EditChange(bool full, int which)
{
    if (!EditEventsOn || syncing_)
        return;
    const ModelControls model = panelControls(full);
    // which is 0 to 2 for hue, lightness and saturation and 3 to 5 for cyan, magenta and yellow,
    // so 4 picks cmy[1]. Other values would index out of range.
    QSpinBox* edit = which < 3 ? model.hls[which] : model.cmy[which - 3];
    // An edit is empty while its number is being retyped; picker, gauge and image keep their state
    // until there is a value.
    if (edit->text().isEmpty())
        return;
    // While this is set, a change event from the picker is ignored and cannot write back into the
    // edits.
    syncing_ = true;
    const int value = edit->value();
    switch (which) {
    case 0:
        model.picker->SetHue(value);
        break;
    case 1:
        model.picker->SetLig(value);
        break;
    case 2:
        model.picker->SetSat(value);
        break;
    default:
        model.gauges[which - 3]->SetProgress(value);
        break;
    }
    syncing_ = false;
    runAdjustment(full);
}

namespace {

// Copies the picker's hue, lightness and saturation into the edits where
// they differ; true when one changed.
bool copyPicker(VQHLS& picker, QSpinBox* const edits[3])
{
    const int values[3] = { picker.GetHue(), picker.GetLig(), picker.GetSat() };
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        // Equal values are skipped, and if all three are equal the caller starts no new shift.
        if (edits[i]->value() == values[i])
            continue;
        edits[i]->setValue(values[i]);
        changed = true;
    }
    return changed;
}

} // namespace

void TColorChangeForm::PHLSColorChange()
{
    if (!EditEventsOn || syncing_)
        return;
    // Up to three edits change below, and each could start a shift of its own through EditChange.
    // The flag holds them back, so one shift runs with all three new values.
    syncing_ = true;
    const bool changed = copyPicker(*PHLS, panelControls(true).hls);
    syncing_ = false;
    if (changed)
        CRun24();
}

void TColorChangeForm::HLS256ColorChange()
{
    if (!EditEventsOn || syncing_)
        return;
    syncing_ = true;
    const bool changed = copyPicker(*HLS256, panelControls(false).hls);
    syncing_ = false;
    if (changed)
        CRun256();
}

// Finds the gauge in either panel and follows a drag on it: kind 0 starts the drag and kind 2 ends
// it, while other events count only during a drag.
void TColorChangeForm::GaugeMouse(VQGauge* gauge, int kind, int y)
{
    for (const bool full : { false, true }) {
        const ModelControls model = panelControls(full);
        // The three flags are shared by the two panels; a gauge's position i picks its flag.
        uint8_t* drags[3] = { &DragCyan, &DragMagenta, &DragYellow };
        for (int i = 0; i < 3; ++i) {
            if (model.gauges[i] != gauge)
                continue;
            if (kind == 0)
                *drags[i] = 1;
            if (!*drags[i] || !gauge->isEnabled())
                return;
            // Cleared after the test above, so the position at which the drag ends is still
            // applied.
            if (kind == 2)
                *drags[i] = 0;
            // At least 1, since a gauge of no height would cause a division by zero.
            const int height = std::max(1, gauge->height());
            // The top of the gauge is 255 and the bottom 0: at height 100, y = 25 gives 75 * 255 /
            // 100 = 191. The clamp covers a pointer dragged beyond either end.
            const int value = std::clamp((height - y) * 255 / height, 0, 255);
            gauge->SetProgress(value);
            model.cmy[i]->setValue(value);
            return;
        }
    }
}
