// The colour change tool window's behaviour: opening and closing the tool,
// the modes and options, the palette clicks and the pointer preview, the
// multi selection, the keys and the shortcut commands, and the changes by
// work area.
#include "palette/ColorChange_F.h"

#include "colour/ColorConversions.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/VQHLS.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/Pgauge.h"
#include "foundation/WaitCursor.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/ColorChangeShift.h"
#include "palette/KShape.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteForm.h"
#include "platform/gdi/RowKernels.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using gdi::kernels::bitAt;

constexpr int KeyEnter = 13;
constexpr int TxtTooManyColours = 15;

// Adds a half and cuts toward zero, so 49.5 gives 50 and 49.4 gives 49. This holds for values from
// zero up, such as a hue or a percentage; below zero the cut goes the other way, and -1.2 would
// give 0.
int roundHalfUp(double value)
{
    return int(std::trunc(value + 0.5));
}

// "ColorChange.Ini", or the file under the other spelling when only that one exists.
QString settingsFileToRead()
{
    const QString file = TColorChangeForm::SettingsFile();
    if (!QFile::exists(file)) {
        QString other = file;
        // Swaps the last four characters, so the name must end in a dot and a three-letter
        // extension. The spelling matters where file names are case-sensitive. When neither file
        // exists the first name is returned, and the caller gets a path with no file behind it.
        other.replace(other.size() - 4, 4, QStringLiteral(".ini"));
        if (QFile::exists(other))
            return other;
    }
    return file;
}

const QString MultiSection = QStringLiteral("ColorSelector(Multi)");
const QString HLSSection = QStringLiteral("ColorSelector(HLS)");

} // namespace

// ---- helpers ----------------------------------------------------------------------

int TColorChangeForm::windowOption() const
{
    return rzcbobxWindowOption->currentIndex();
}

int TColorChangeForm::penOption() const
{
    return rzcbobxPenOption->currentIndex();
}

// A pick is held in one of two forms: the palette index for 8-bit designs, a COLORREF for full
// colour. The source and target fields of both modes are filled this way, so their meaning follows
// FullColour. Without a palette a full-colour pick comes out as 0, black.
uint32_t TColorChangeForm::colourOf(int index) const
{
    if (!FullColour)
        return uint32_t(index & 0xFF);
    const TPalette* palette = CanvasPalette();
    return palette ? palette->GetColorRef(index) : 0;
}

// The way back from colourOf: a kept pick becomes a colour that can be shown. An index has to be
// looked up in the canvas palette, while a COLORREF passes through as it is.
uint32_t TColorChangeForm::swatchColour(uint32_t colour) const
{
    if (FullColour)
        return colour;
    const TPalette* palette = CanvasPalette();
    return palette ? palette->GetColorRef(int(colour & 0xFF)) : 0;
}

// Window and pen mode keep separate picks but share the three swatches, so this must run after a
// change of mode as well as after a pick.
void TColorChangeForm::showSwatches()
{
    const bool pen = Mode == ModePen;
    spSingleSource->SetBrushColor(swatchColour(pen ? PenSource : WindowSource));
    spSingleTarget->SetBrushColor(swatchColour(pen ? PenTarget : WindowTarget));
    spMultiTarget->SetBrushColor(swatchColour(pen ? PenMultiTarget : WindowMultiTarget));
}

// Both source radios are checked whichever option is current, because ChoiceColorChanged reads the
// single or the multi pair depending on the option. The next palette click is then taken as a
// source.
void TColorChangeForm::selectSources()
{
    rbSingleSource->setChecked(true);
    rbMultiSource->setChecked(true);
}

// Collects plain pointers into the active canvas and takes no ownership, so the result must not
// outlive the canvas objects it points to. Without a canvas the target is returned as constructed.
// The repeat callback is set only when the repeat applies to the current layer.
ColorChangeTarget TColorChangeForm::target() const
{
    ColorChangeTarget t;
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas)
        return t;
    t.Image = CanvasImage();
    t.LayerMask = CanvasLayerMask();
    t.WorkArea = canvas->WorkArea.get();
    t.History = canvas->Undo.get();
    t.Palette = canvas->Palette.get();
    t.View = canvas->iMainImage;
    if (CanvasRepeatOnCurrentLayer())
        t.RepeatUpdateRect = [](const TileRect& r) { return CanvasRepeatUpdateRect(r); };
    return t;
}

// While a preview is pending the existing engine is returned even if the current image has
// changed, so RunWindowTarget finishes a change in the engine that prepared it. The reference is
// good only until area_ is replaced here or reset by InitForm.
ColorChangeArea& TColorChangeForm::area()
{
    const ColorChangeTarget now = target();
    // A new current layer gets an engine of its own; a preparation on the
    // old one cannot be carried out there.
    if (!area_ || (!PreviewPending && now.Image != lastImage_)) {
        area_ = std::make_unique<ColorChangeArea>(now);
        lastImage_ = now.Image;
    }
    return *area_;
}

// Full colour passes a pointer to ColorSet, not a copy, so the result must be used before the set
// changes. Count is the number of colours in the selector, which can be lower than the number of
// bits set, as FillMultiSelector stops adding at MultiShownMax. For 8-bit designs each chosen
// index is flagged, so a repeated index does no harm.
ColorChangeSelection TColorChangeForm::selection() const
{
    ColorChangeSelection s;
    s.Count = csMulti->GetCount();
    if (FullColour) {
        s.ColorSet = ColorSet.data();
    } else {
        for (int k = 0; k < s.Count; ++k)
            s.Indexes[size_t(csMulti->GetCode(k) & 0xFF)] = 1;
    }
    return s;
}

// The tool's changes reach the history directly: the mark follows it here.
void TColorChangeForm::refreshViews()
{
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->FollowHistoryMark();
    RefreshImageViews();
}

// Returns true when there was an error, which has then been logged and shown, so callers use it as
// the condition for leaving early.
bool TColorChangeForm::report(TMessageCode code, const char* method, int line)
{
    if (code == 0)
        return false;
    WriteErrorLog(code, QStringLiteral("ColorChange_F"), QString::fromLatin1(method), line);
    ShowMessageCode(code, mbOK);
    return true;
}

// ---- opening and closing ----------------------------------------------------------

void TColorChangeForm::InitForm()
{
    // The depth is settled first because the picks, swatches and panels set up below all depend on
    // it.
    FullColour = CanvasBitsPerPixel() == 8 ? 0 : 1;
    area_.reset();
    {
        // The blockers keep the boxes from signalling a change of option while the tool is only
        // half set up.
        const QSignalBlocker blockWindow(rzcbobxWindowOption), blockPen(rzcbobxPenOption);
        rzcbobxWindowOption->setCurrentIndex(OptionSingle);
        rzcbobxPenOption->setCurrentIndex(PenSingle);
    }
    Mode = ModePen;  // so that selecting the work-area radio switches into it
    rzrbWindow->setChecked(true);
    // Checking a radio from code does not emit Qt's clicked signal, so the handler is called
    // directly. Mode was just set to ModePen, so leaveMode has nothing to undo on the way.
    rzrbWindowClick(rzrbWindow);
    PreviewPending = 0;
    syncPaletteEditors();
    if (FullColour) {
        WindowSource = PenSource = 0xFFFFFF;
        WindowTarget = WindowMultiTarget = PenTarget = PenMultiTarget = 0;
    } else {
        WindowSource = PenSource = 1;
        // The target starts at the entry chosen in the palette window, or at entry 1 when that
        // window does not exist.
        const uint32_t chosen = PaletteForm ? uint32_t(PaletteForm->DIB256Palette->GetChoiceIndex()) : 1;
        WindowTarget = WindowMultiTarget = PenTarget = PenMultiTarget = chosen;
    }
    showSwatches();
    if (FullColour)
        for (TKShape* s : { spSingleSource, spSingleTarget, spMultiTarget })
            s->SetBrushColor(0xFFFFFF);
    // In full colour the selector's squares are slots of the tool's own display palette; for 8-bit
    // designs they are entries of the canvas palette itself.
    csMulti->SetPalette(FullColour ? &SetDisplayPalette : CanvasPalette());
    csMulti->Initial();
    csHLS->Initial();
    selectSources();
}

void TColorChangeForm::CloseTool()
{
    // Closing counts as a refusal of whatever was not finished. A swap is complete as soon as it
    // has run, so it leaves no preview to take back.
    if (Mode == ModeWindow && windowOption() != OptionSwap && PreviewPending)
        takeBackPreview();
    if (Mode == ModeHLSCMY) {
        if (RunDone256) {
            // After a finished 256-colour run the used count is set to just past the working
            // entries: with a base of 40 and 5 entries it becomes 45.
            if (TMainImageForm* canvas = stepCanvas())
                setUseColour(*canvas, workingBase_ + workingCount_);
            RunDone256 = 0;
        }
        // HlsClean at 0 stands for a step of the HLS/CMY mode that is still open. It is undone
        // here and the flag set, so the same step is not undone twice.
        if (HlsClean == 0) {
            undoHlsStep();
            HlsClean = 1;
            refreshViews();
        }
    }
    EditEventsOn = 0;
    hlsCanvas_ = nullptr;
    syncPaletteEditors();
    // Only the selections of 8-bit designs are saved. In full colour the squares of csMulti are
    // slots of a temporary palette, and the real selection is in ColorSet.
    if (!FullColour) {
        csMulti->SaveToFile(SettingsFile(), MultiSection);
        csHLS->SaveToFile(SettingsFile(), HLSSection);
    }
    Originals256.reset();
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->PenStrokesTool = 0;
    RefreshImageAndPalette();
    if (PaletteForm)
        PaletteForm->SetPalette(CanvasPalette());
}

// ---- writes of the design -------------------------------------------------------------

// The file holds the design as the designer accepted it: the open step is
// undone for the write and redone after it, so the preview and the tool's
// state come back untouched.
void TColorChangeForm::DesignToBeWritten()
{
    TMainImageForm* canvas = ActiveCanvas();
    // A step that is already lifted makes a second call do nothing, so the history cannot be moved
    // back twice for one write.
    if (liftedStep_ || !canvas || !canvas->Undo)
        return;
    // The work-area preview is looked for first. An open HLS/CMY step counts only if it belongs to
    // this canvas and is still the newest, since undoing would otherwise remove some other change.
    uint64_t step = PreviewPending && area_ ? area_->OpenStep() : 0;
    if (!step && HlsClean == 0 && stepCanvas() == canvas && ownsNewestStep())
        step = hlsStep_;
    // liftedStep_ is set only after the undo has succeeded. If there is no open step or the undo
    // fails it stays 0, and DesignWritten then leaves the history alone.
    if (!step || !canvas->Undo->Undo(false))
        return;
    // An undo can change the palette of an 8-bit design, so the layers are given the palette again
    // before the write; DesignWritten does the same after the redo.
    if (!FullColour)
        canvas->ApplyPaletteToLayers();
    liftedStep_ = step;
    liftedCanvas_ = canvas;
}

void TColorChangeForm::DesignWritten()
{
    // The marks are cleared before anything is checked, so every way out leaves the pair ready for
    // the next write and a second call does nothing.
    const uint64_t step = std::exchange(liftedStep_, 0);
    TMainImageForm* canvas = liftedCanvas_.data();
    liftedCanvas_ = nullptr;
    TUndo* history = canvas ? canvas->Undo.get() : nullptr;
    // Redo only if the lifted step is still the last entry and exactly one step is undone. With 5
    // entries Current must be 3, leaving entry 4 to be redone. If a new step was recorded in the
    // meantime, the history stays as it is.
    if (!step || !history || history->Entries.empty() || history->Entries.back()->Serial != step
        || history->Current != history->Count() - 2 || !history->Redo())
        return;
    if (!FullColour)
        canvas->ApplyPaletteToLayers();
}

// ---- modes --------------------------------------------------------------------------

void TColorChangeForm::takeBackPreview()
{
    if (!PreviewPending)
        return;
    // When the engine cannot take the preview back it is told to forget it. The pending flag is
    // cleared either way, so engine and window agree that nothing is prepared.
    if (area_ && !area_->TakeBack())
        area_->ForgetPreview();
    PreviewPending = 0;
    syncPaletteEditors();
    refreshViews();
}

// Ends the current mode by undoing what was not accepted, while a finished 256-colour run is taken
// over first. HlsClean and Mode are not changed here; the caller sets them for the mode that
// follows.
void TColorChangeForm::leaveMode()
{
    if (Mode == ModeWindow) {
        if (windowOption() != OptionSwap && PreviewPending)
            takeBackPreview();
    } else if (Mode == ModeHLSCMY) {
        if (RunDone256)
            takeOver();
        if (HlsClean == 0) {
            undoHlsStep();
            refreshViews();
        }
        EditEventsOn = 0;
        hlsCanvas_ = nullptr;
    }
}

void TColorChangeForm::rzrbWindowClick(QRadioButton* sender)
{
    // This must come before Mode is assigned, because leaveMode uses the old value to decide what
    // has to be undone.
    leaveMode();
    // ChoiceColorChanged disables this radio once a pen target is picked, so it is made available
    // again for the new mode.
    rbSingleTarget->setEnabled(true);
    if (sender == rzrbWindow || sender == rzrbPen) {
        HlsClean = 1;
        Step256 = 0;
        Mode = sender == rzrbWindow ? ModeWindow : ModePen;
        // A disarmed pen ignores strokes: both span methods return until a target pick sets
        // PenArmed to 1 again.
        if (Mode == ModePen)
            PenArmed = 0;
        showSwatches();
        selectSources();
        ArrangePanels();
        syncPaletteEditors();
        return;
    }
    if (Mode == ModeHLSCMY)
        return;
    Mode = ModeHLSCMY;
    // Called after Mode has changed, so it sees a mode other than pen and clears the canvas's pen
    // tool instead of installing a writer.
    InstallPenWriters();
    pnWindow->hide();
    pnPen->hide();
    pnSingle->hide();
    pnMulti->hide();
    const int top = pnTop->y() + pnTop->height();
    if (FullColour) {
        pnHLS256->hide();
        pnHLSFull->move(0, top);
        pnHLSFull->show();
        resize(ClientWidth, top + pnHLSFull->height());
        GetAvgRgb();
        // The average is kept as blue, green, red, while the value setters expect red in the high
        // byte. An average of {10, 20, 30} becomes 0x1E140A.
        const uint32_t rgb = uint32_t(AverageColour[2]) << 16 | uint32_t(AverageColour[1]) << 8 | AverageColour[0];
        const bool hls = hlsCaption(true);
        showModel(hls);
        if (hls)
            SetHLSValues(rgb);
        else
            SetCMYValues(rgb);
        // From here the mode has an open step, so leaving it or closing the tool undoes that step
        // unless it is accepted first.
        HlsClean = 0;
        // The before-state that the full-colour preview reads.
        if (TMainImageForm* canvas = ActiveCanvas())
            recordHlsStep(*canvas, hkAll, ColorChangeShift(target()).VisitedRect());
    } else {
        // For 8-bit designs nothing is recorded on entry, so there is nothing to undo yet. Step256
        // at 1 is the stage of choosing colours; ChoiceColorChanged adds or removes palette picks
        // only during it.
        HlsClean = 1;
        EditEventsOn = 0;
        Step256 = 1;
        pnHLSFull->hide();
        pnHLS256->move(0, top);
        pnHLS256->show();
        pnHLS256Target->hide();
        pnHLS256Source->show();
        resize(ClientWidth, top + pnHLS256->height());
        showModel(hlsCaption(false));
        enableAdjustment(false);
        csHLS->SetPalette(CanvasPalette());
        updateNext();
        // The palette object is created once and reused when the mode is entered again; CloseTool
        // releases it.
        if (!Originals256)
            Originals256 = std::make_unique<TPalette>();
    }
    syncPaletteEditors();
}

// The text of the menu button is the only record of the current model. showModel writes it and
// this compares it, so the two must use the same wording; a translated caption would always read
// as CMY.
bool TColorChangeForm::hlsCaption(bool fullPanel) const
{
    return (fullPanel ? rzmenubtnHLSCMY : rzmnbtnHLSCMY256)->text() == QLatin1String("HLS");
}

void TColorChangeForm::rzcbobxWindowOptionChange()
{
    // A prepared change never survives a change of option: its pixels stand
    // on the working entry until the target is picked.
    takeBackPreview();
    refreshViews();
    // Each option starts again from its source, so the first palette click after the change is not
    // taken as a target.
    if (windowOption() == OptionMulti)
        rbMultiSource->setChecked(true);
    else
        rbSingleSource->setChecked(true);
    csMulti->SetPalette(FullColour ? &SetDisplayPalette : CanvasPalette());
    ArrangePanels();
}

void TColorChangeForm::rzcbobxPenOptionChange()
{
    // A target picked under the old option must not be used by strokes under the new one, so the
    // pen waits for a fresh pick.
    PenArmed = 0;
    csMulti->SetPalette(FullColour ? &SetDisplayPalette : CanvasPalette());
    ArrangePanels();
}

// Going back to the source gives up a half-made change: the prepared preview in window mode, the
// armed target in pen mode. After a completed change no preview is pending, and the window branch
// does nothing.
void TColorChangeForm::rbSourceClick()
{
    if (Mode == ModeWindow)
        takeBackPreview();
    else if (Mode == ModePen)
        PenArmed = 0;
}

void TColorChangeForm::rbSingleTargetClick()
{
    ArrangePanels();
}

void TColorChangeForm::rbMultiTargetClick()
{
    // For several sources, choosing the target radio is the sign that the selection is complete,
    // so the preparation runs here rather than on a palette click.
    if (Mode == ModeWindow)
        RunWindowMulti();
}

// ---- palette events ---------------------------------------------------------------

void TColorChangeForm::ChoiceColorChanged(int index)
{
    const uint32_t colour = colourOf(index);
    if (Mode == ModeHLSCMY) {
        if (FullColour) {
            // The full-colour edit takes the foreground colour from the palette window, with red
            // in the high byte, not the COLORREF in colour. The boxes are filled before CRun24 is
            // called.
            const uint32_t rgb = PaletteForm ? PaletteForm->DIB256Palette->GetForegroundRgb() : 0;
            if (hlsCaption(true))
                SetHLSValues(rgb);
            else
                SetCMYValues(rgb);
            CRun24();
        } else if (Step256 == 1) {
            if (sbHLSDelete->isChecked())
                csHLS->DeleteColor(index);
            else
                csHLS->AddColor(index);
            updateNext();
        }
        return;
    }
    const bool source = rbSingleSource->isChecked();
    // The pick kept and shown, the change run, and the radio of the next pick set.
    auto pickAndRun = [&](uint32_t& pick, void (TColorChangeForm::*run)(), QRadioButton* next) {
        // The pick is stored before the run because the run methods take their colours from these
        // fields, not from an argument.
        pick = colour;
        showSwatches();
        (this->*run)();
        next->setChecked(true);
    };
    if (Mode == ModeWindow) {
        switch (windowOption()) {
        case OptionSwap:
            // A swap needs both colours before it can do anything, so a source pick is only kept
            // and the change runs on the target pick.
            if (source) {
                WindowSource = colour;
                rbSingleTarget->setChecked(true);
            } else {
                pickAndRun(WindowTarget, &TColorChangeForm::RunWindowSwap, rbSingleSource);
            }
            break;
        case OptionSingle:
            // Picking 5 and then 9 shows the cycle: 5 is stored as source, RunWindowSingle
            // prepares the preview and the target radio is checked; 9 is then stored as target,
            // RunWindowTarget completes the change and the source radio is checked again.
            if (source)
                pickAndRun(WindowSource, &TColorChangeForm::RunWindowSingle, rbSingleTarget);
            else
                pickAndRun(WindowTarget, &TColorChangeForm::RunWindowTarget, rbSingleSource);
            break;
        default:
            // Source clicks only build the selection, so several can follow each other. A target
            // click completes the change and returns to the source.
            if (rbMultiSource->isChecked())
                joinOrLeaveMulti(colour);
            else
                pickAndRun(WindowMultiTarget, &TColorChangeForm::RunWindowTarget, rbMultiSource);
            break;
        }
    } else if (penOption() == PenSingle) {
        if (source) {
            PenSource = colour;
            rbSingleTarget->setEnabled(true);
            rbSingleTarget->setChecked(true);
        } else {
            PenTarget = colour;
            PenArmed = 1;
            // Disabling a Qt radio button does not uncheck it. Until the source radio is chosen,
            // more palette clicks still land in this branch and replace the target.
            rbSingleTarget->setEnabled(false);
        }
    } else if (rbMultiSource->isChecked()) {
        joinOrLeaveMulti(colour);
    } else {
        PenMultiTarget = colour;
        PenArmed = 1;
    }
    showSwatches();
    ArrangePanels();
}

// Previews the colour under the pointer, and only while a target is being chosen. In an 8-bit
// design the prepared pixels stand on the working entry, so copying a colour into that entry
// changes how they look without writing a pixel. In full colour only the swatch follows the
// pointer.
void TColorChangeForm::PaletteChanged(int index)
{
    if (Mode != ModeWindow)
        return;
    const int option = windowOption();
    const bool single = option == OptionSingle && rbSingleTarget->isChecked();
    const bool multi = option == OptionMulti && rbMultiTarget->isChecked();
    if (!single && !multi)
        return;
    TKShape* swatch = single ? spSingleTarget : spMultiTarget;
    TPalette* palette = CanvasPalette();
    if (!palette)
        return;
    if (FullColour) {
        swatch->SetBrushColor(palette->GetColorRef(index));
        return;
    }
    // The working entry cannot be its own preview colour, so the source entry takes its place.
    if (index == ColorChangeArea::WorkingEntry)
        index = int(WindowSource & 0xFF);
    swatch->SetBrushColor(palette->GetColorRef(index));
    palette->SetColorData(ColorChangeArea::WorkingEntry, palette->GetColorData(index));
    if (TMainImageForm* canvas = ActiveCanvas(); canvas && canvas->iMainImage) {
        // The view is handed the new colour table directly, so the changed entry shows without the
        // image being rewritten.
        uint32_t colors[TPalette::EntryCount];
        palette->GetRGBQuads(colors, TPalette::EntryCount);
        canvas->iMainImage->RearrangeColors(colors);
    }
    refreshViews();
}

// ---- the multi selection ---------------------------------------------------------

void TColorChangeForm::setMultiBit(uint32_t colour, bool on, bool& changed)
{
    // The colour is used as a bit number, highest bit of a byte first: colour 10 is in byte 1
    // under mask 0x20. The pen and sbMultiAllClick use the same layout, so a change here must be
    // made there too. The set needs 2,097,152 bytes to cover all 24-bit colours.
    const uint32_t v = colour & 0xFFFFFF;
    uint8_t& byte = ColorSet[v >> 3];
    const uint8_t bit = uint8_t(0x80u >> (v & 7));
    const bool was = (byte & bit) != 0;
    if (was == on)
        return;
    byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    // The flag is only raised, never cleared, so the caller has to start it at false.
    changed = true;
}

void TColorChangeForm::joinOrLeaveMulti(uint32_t colour)
{
    const bool leave = sbMultiDelete->isChecked();
    if (!FullColour) {
        if (leave)
            csMulti->DeleteColor(int(colour));
        else
            csMulti->AddColor(int(colour));
        return;
    }
    bool changed = false;
    setMultiBit(colour, !leave, changed);
    // Refilling scans the whole set, so it is skipped when the click changed nothing.
    if (changed)
        FillMultiSelector();
}

// Rebuilds the selector from ColorSet, in rising order of colour value. Colours beyond
// MultiShownMax get no square but stay in the set, so a pen stroke still recolours them.
void TColorChangeForm::FillMultiSelector()
{
    int n = 0;
    for (uint32_t byte = 0; byte < ColorSet.size(); ++byte) {
        const uint8_t bits = ColorSet[byte];
        if (!bits)
            continue;
        for (int b = 0; b < 8; ++b) {
            if (!(bits & (0x80u >> b)))
                continue;
            if (n < MultiShownMax) {
                // Turns the position back into the colour: byte 1 and bit 2 give 10, which is red
                // 10 with no green or blue.
                const uint32_t v = byte << 3 | uint32_t(b);
                // Both palettes start out equal. Later csMulti_MouseDown closes gaps in the order
                // palette only, so that one follows the squares while the display palette keeps
                // the slots the selector refers to.
                for (TPalette* p : { &SetDisplayPalette, &SetOrderPalette })
                    p->SetRGB(n, uint8_t(v & 0xFF), uint8_t(v >> 8 & 0xFF), uint8_t(v >> 16));
            }
            ++n;
        }
    }
    const int shown = std::min(n, MultiShownMax);
    SetDisplayPalette.SetUseColor(uint16_t(shown));
    SetOrderPalette.SetUseColor(uint16_t(shown));
    csMulti->Initial();
    csMulti->SetPalette(&SetDisplayPalette);
    for (int i = 0; i < shown; ++i)
        csMulti->AddColor(i);
    if (n >= MultiShownMax) {
        TMessageRequest warning;
        warning.Kind = mtWarning;
        warning.Text = Strings.GetString(TxtTooManyColours);
        warning.Buttons = mbOK;
        RunMessageDialog(warning);
    }
}

void TColorChangeForm::csMulti_MouseDown(int x, int y)
{
    if (!FullColour)
        return;
    // eventFilter calls this before the selector handles the press itself, so the square is looked
    // up in the layout the user clicked on.
    const int square = csMulti->PointToSquare(x, y);
    const int count = SetOrderPalette.GetUseColor();
    if (square < 0 || square >= count)
        return;
    bool changed = false;
    setMultiBit(SetOrderPalette.GetColorRef(square), false, changed);
    // Closes the gap left by the removed colour: with 4 squares and a click on square 1, entries 2
    // and 3 move to 1 and 2 and the count becomes 3. Without this, later clicks would clear the
    // wrong colour from the set.
    for (int i = square; i + 1 < count; ++i)
        SetOrderPalette.SetColorData(i, SetOrderPalette.GetColorData(i + 1));
    SetOrderPalette.SetUseColor(uint16_t(count - 1));
}

TColorSelector& TColorChangeForm::selectorOfPage(bool hlsPage)
{
    return hlsPage ? *csHLS : *csMulti;
}

void TColorChangeForm::sbMultiNewClick()
{
    // In full colour the selector is only a view of ColorSet, so the set itself has to be emptied
    // as well.
    if (FullColour) {
        std::fill(ColorSet.begin(), ColorSet.end(), 0);
        SetDisplayPalette.SetUseColor(0);
        SetOrderPalette.SetUseColor(0);
        csMulti->SetPalette(&SetDisplayPalette);
    }
    csMulti->Initial();
}

void TColorChangeForm::sbHLSNewClick()
{
    csHLS->Initial();
    updateNext();
}

namespace {

void collectInto(TColorSelector& selector)
{
    TMainImageForm* canvas = ActiveCanvas();
    if (canvas && canvas->WorkArea && canvas->WorkArea->Mask)
        CanvasCollectMaskedColors(selector);
    else
        CanvasCollectUsedColors(selector);
}

} // namespace

void TColorChangeForm::sbMultiAllClick()
{
    TWaitCursor wait;
    if (!FullColour) {
        collectInto(*csMulti);
        csMulti->Invalid();
        return;
    }
    // The new selection replaces the old one. If there is no canvas or 24-bit image, or the lines
    // cannot be read, the set stays empty and the selector is emptied to match.
    std::fill(ColorSet.begin(), ColorSet.end(), 0);
    TUnionBitmap* image = CanvasImage();
    TMainImageForm* canvas = ActiveCanvas();
    if (image && canvas && image->BitsPerPixel == 24 && image->BeginLineAccess()) {
        const VQWorkArea* wa = canvas->WorkArea.get();
        TSarvikBitmap* waMask = wa && wa->Mask ? wa->Mask.get() : nullptr;
        TUnionBitmap* layerMask = CanvasLayerMask();
        const bool lmOpen = layerMask && layerMask->BeginLineAccess();
        const bool waOpen = waMask && waMask->BeginLineAccess();
        int32_t left = 0, top = 0, right = image->Width, bottom = image->Height;
        // The work area may reach beyond the image, so it is cut to the image's edges. Bounds
        // starting at -5 with a width of 20 give columns 0 to 14.
        if (waMask) {
            left = std::max(0, wa->Bounds.left());
            top = std::max(0, wa->Bounds.top());
            right = std::min(right, wa->Bounds.left() + wa->Bounds.width());
            bottom = std::min(bottom, wa->Bounds.top() + wa->Bounds.height());
        }
        // Starts as all selected, so without a work-area mask no pixel is left out.
        std::vector<uint8_t> inside(size_t(std::max(right - left, 0)), 1);
        for (int32_t y = top; y < bottom; ++y) {
            const uint8_t* row = image->ReadLine(y);
            const uint8_t* lm = lmOpen ? layerMask->ReadLine(y) : nullptr;
            // The mask has its own origin, so row and column are taken relative to the bounds.
            // With bounds starting at -5, image column 0 is mask column 5.
            if (waOpen)
                wa->SelectsSpan(waMask->GetRow(y - wa->Bounds.top()), left - wa->Bounds.left(), right - left,
                    inside.data());
            for (int32_t x = left; x < right && row; ++x) {
                if (!inside[size_t(x - left)] || (lm && bitAt(lm, x)))
                    continue;
                const uint8_t* p = row + size_t(x) * 3;
                // Blue goes in the high byte because that is the COLORREF order of the picks;
                // another order would set bits that setMultiBit and the pen do not look for.
                const uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                ColorSet[v >> 3] |= uint8_t(0x80u >> (v & 7));
            }
        }
        if (waOpen)
            waMask->EndLineAccess();
        if (lmOpen)
            layerMask->EndLineAccess();
        image->EndLineAccess();
    }
    FillMultiSelector();
    csMulti->Invalid();
}

void TColorChangeForm::sbHLSAllClick()
{
    TWaitCursor wait;
    collectInto(*csHLS);
    csHLS->Invalid();
    updateNext();
}

void TColorChangeForm::sbMultiOneClick()
{
    sbMultiOne->setToolTip(CommonStrings.GetString(sbMultiOne->isChecked() ? 13 : 14));
}

void TColorChangeForm::sbMultiDeleteClick()
{
    sbMultiDelete->setToolTip(CommonStrings.GetString(sbMultiDelete->isChecked() ? 15 : 16));
}

void TColorChangeForm::sbHLSOneClick()
{
    sbHLSOne->setToolTip(CommonStrings.GetString(sbHLSOne->isChecked() ? 13 : 14));
}

void TColorChangeForm::sbHLSDeleteClick()
{
    sbHLSDelete->setToolTip(CommonStrings.GetString(sbHLSDelete->isChecked() ? 15 : 16));
}

void TColorChangeForm::spMultiBeforeClick()
{
    csMulti->LoadFromFile(settingsFileToRead(), MultiSection);
}

void TColorChangeForm::sbHLSBeforeClick()
{
    csHLS->LoadFromFile(settingsFileToRead(), HLSSection);
    updateNext();
}

// ---- the changes by work area ---------------------------------------------------

void TColorChangeForm::RunWindowSwap()
{
    TWaitCursor wait;
    ColorChangeArea& change = area();
    if (report(change.RunWindowSwap(WindowSource, WindowTarget), "TColorChangeForm::RunWindowSwap", __LINE__))
        return;
    // A run without error may still have changed no pixel, and then there is nothing to redraw.
    if (!change.Changed())
        return;
    if (CanvasRepeatOnCurrentLayer())
        CanvasDrawRepeat(false, false, true);
    refreshViews();
}

void TColorChangeForm::RunWindowSingle()
{
    TWaitCursor wait;
    // Until a target is chosen the target equals the source, so the swatch does not show the
    // colour of an earlier change.
    WindowTarget = WindowSource;
    spSingleTarget->SetBrushColor(swatchColour(WindowSource));
    ColorChangeArea& change = area();
    if (report(change.RunWindowSingle(WindowSource), "TColorChangeForm::RunWindowSingle", __LINE__))
        return;
    // The flag is taken from the engine rather than assumed, since a run can succeed without
    // leaving a preview.
    PreviewPending = change.PreviewPending() ? 1 : 0;
    syncPaletteEditors();
    refreshViews();
}

void TColorChangeForm::RunWindowMulti()
{
    {
        // The inner block ends the wait cursor before the preview colour is set below.
        TWaitCursor wait;
        ColorChangeArea& change = area();
        if (report(change.RunWindowMulti(selection()), "TColorChangeForm::RunWindowMulti", __LINE__))
            return;
        if (change.PreviewPending()) {
            PreviewPending = 1;
            syncPaletteEditors();
            refreshViews();
        }
    }
    // Passing the working entry makes PaletteChanged start the preview from the WindowSource
    // entry, until the pointer reaches another colour.
    PaletteChanged(ColorChangeArea::WorkingEntry);
}

void TColorChangeForm::RunWindowTarget()
{
    TWaitCursor wait;
    const int option = windowOption();
    const uint32_t target = option == OptionMulti ? WindowMultiTarget : WindowTarget;
    ColorChangeArea& change = area();
    // The cast works only as long as the order of the items in the option box matches the values
    // of ColorChangeOption.
    const TMessageCode code = change.RunWindowTarget(ColorChangeOption(option), WindowSource, target, selection());
    // Cleared before the error check, so after a failure too the window no longer counts a preview
    // as pending and the palette editors are brought up to date.
    PreviewPending = 0;
    syncPaletteEditors();
    if (report(code, "TColorChangeForm::RunWindowTarget", __LINE__))
        return;
    if (CanvasRepeatOnCurrentLayer())
        CanvasDrawRepeat(false, false, true);
    refreshViews();
}

// ---- HLS and CMY edits ----------------------------------------------------------

TColorChangeForm::ModelControls TColorChangeForm::modelControls() const
{
    return panelControls(FullColour != 0);
}

// The two panels hold parallel sets of controls. The arrays are in the order hue, lightness,
// saturation and cyan, magenta, yellow, and callers rely on these positions.
TColorChangeForm::ModelControls TColorChangeForm::panelControls(bool full) const
{
    return ModelControls { full ? rzmenubtnHLSCMY : rzmnbtnHLSCMY256, full ? PHLS : HLS256,
        { full ? rzspedHueFull : rzspedHue256, full ? rzspedLigFull : rzspedLig256,
            full ? rzspedSatFull : rzspedSat256 },
        { full ? rzspedCyanFull : rzspedCyan256, full ? rzspedMagentaFull : rzspedMagenta256,
            full ? rzspedYellowFull : rzspedYellow256 },
        { full ? PGaugeCyan : P256GaugeCyan, full ? PGaugeMagenta : P256GaugeMagenta,
            full ? PGaugeYellow : P256GaugeYellow } };
}

void TColorChangeForm::SetHLSValues(uint32_t rgb)
{
    // Setting the boxes would otherwise be taken for edits by the user. The flag is set to 1 at
    // the end whatever it was before, so calling this also switches edit handling on.
    EditEventsOn = 0;
    double h = 0, l = 0, s = 0;
    RGBQuadToHLS(rgb, h, l, s);
    int hue = 0, lig = 0, sat = 0;
    // Black leaves all three values at 0, and a grey keeps only its lightness because it has no
    // hue to show: 0x808080 gives 0, 50, 0.
    if (l != 0 && s != 0) {
        hue = roundHalfUp(h);
        lig = roundHalfUp(100 * l);
        sat = roundHalfUp(100 * s);
    } else if (s == 0 && l != 0) {
        lig = roundHalfUp(100 * l);
    }
    const ModelControls model = modelControls();
    model.hls[0]->setValue(hue);
    model.hls[1]->setValue(lig);
    model.hls[2]->setValue(sat);
    model.picker->SetHue(hue);
    model.picker->SetLig(lig);
    model.picker->SetSat(sat);
    EditEventsOn = 1;
}

void TColorChangeForm::SetCMYValues(uint32_t rgb)
{
    EditEventsOn = 0;
    // Each value is the complement of its channel, with red in the high byte: 0x1E140A gives cyan
    // 225, magenta 235 and yellow 245.
    const int cmy[3] = { 255 - int(rgb >> 16 & 0xFF), 255 - int(rgb >> 8 & 0xFF), 255 - int(rgb & 0xFF) };
    const ModelControls model = modelControls();
    for (int i = 0; i < 3; ++i)
        model.cmy[i]->setValue(cmy[i]);
    for (int i = 0; i < 3; ++i)
        model.gauges[i]->SetProgress(cmy[i]);
    EditEventsOn = 1;
}

TColorChangeForm::ModelControls TColorChangeForm::showModel(bool hls)
{
    const ModelControls model = modelControls();
    model.caption->setText(hls ? QStringLiteral("HLS") : QStringLiteral("CMY"));
    // One set of boxes is hidden before the other is shown, so the two are never visible together.
    for (int i = 0; i < 3; ++i)
        (hls ? model.cmy : model.hls)[i]->setVisible(false);
    for (int i = 0; i < 3; ++i)
        (hls ? model.hls : model.cmy)[i]->setVisible(true);
    model.picker->setVisible(hls);
    for (VQGauge* g : model.gauges)
        g->setVisible(!hls);
    return model;
}

void TColorChangeForm::miHLSClick()
{
    const ModelControls model = showModel(true);
    // showModel only hides the CMY boxes, so their values can still be read here and carried over
    // to the other model.
    const uint32_t rgb = uint32_t(255 - model.cmy[0]->value()) << 16 | uint32_t(255 - model.cmy[1]->value()) << 8
        | uint32_t(255 - model.cmy[2]->value());
    SetHLSValues(rgb);
    miHLS->setChecked(true);
    miCMY->setChecked(false);
}

void TColorChangeForm::miCMYClick()
{
    const ModelControls model = showModel(false);
    // The boxes hold whole degrees and percentages, while the conversion takes lightness and
    // saturation from 0 to 1. Because of that rounding, switching between the models and back can
    // move a colour slightly.
    SetCMYValues(HLSToRGBQuad(model.hls[0]->value(), model.hls[1]->value() / 100.0, model.hls[2]->value() / 100.0));
    miCMY->setChecked(true);
    miHLS->setChecked(false);
}

// ---- keys, commands and menus ---------------------------------------------------

namespace {

// Selects a mode radio as a click would, when it is not selected already.
bool selectMode(TColorChangeForm& form, QRadioButton* radio)
{
    // A mode that is already selected is not entered again, so its picks and any open change stay
    // as they are.
    if (radio->isChecked())
        return true;
    radio->setChecked(true);
    form.rzrbWindowClick(radio);
    return true;
}

} // namespace

void TColorChangeForm::MainImageKeyDown(int key)
{
    switch (key) {
    case KeyEnter:
        // Enter acts as the run button of the panel for the current depth, and only while that
        // button is enabled.
        if (Mode == ModeHLSCMY && (FullColour ? btRun : rzbtnRun256)->isEnabled())
            btRunClick();
        break;
    case '1':
        selectMode(*this, rzrbWindow);
        break;
    case '2':
        selectMode(*this, rzrbPen);
        break;
    case '3':
        selectMode(*this, rzrbHLSCMY);
        break;
    default:
        break;
    }
}

void TColorChangeForm::ExecuteCommand(const QString& name)
{
    struct Command {
        const char* name;
        bool pen;
        int option;
    };
    static const Command commands[] = {
        { "SwapByWorkArea", false, OptionSwap },
        { "FromSingleToSingleByWorkArea", false, OptionSingle },
        { "FromMultiToSingleByWorkArea", false, OptionMulti },
        { "FromSingleToSingleByPen", true, PenSingle },
        { "FromMultiToSingleByPen", true, PenMulti },
    };
    for (const Command& c : commands) {
        if (name != QLatin1String(c.name))
            continue;
        if (!selectMode(*this, c.pen ? rzrbPen : rzrbWindow))
            return;
        QComboBox* box = c.pen ? rzcbobxPenOption : rzcbobxWindowOption;
        // The handler is called by hand with the box's signals blocked. It is skipped when the
        // option is already current, so repeating a command keeps a pending preview or an armed
        // pen.
        if (box->currentIndex() != c.option) {
            {
                const QSignalBlocker block(box);
                box->setCurrentIndex(c.option);
            }
            if (c.pen)
                rzcbobxPenOptionChange();
            else
                rzcbobxWindowOptionChange();
        }
        return;
    }
    if (name == QLatin1String("HLS"))
        HLSClick();
    else if (name == QLatin1String("CMY"))
        CMYClick();
}

void TColorChangeForm::SubByWindowClick(int tag)
{
    selectMode(*this, rzrbWindow);
    {
        const QSignalBlocker block(rzcbobxWindowOption);
        // Tags count from 1 and box positions from 0, so tag 3 selects position 2; tags outside
        // the range go to the nearest end. Unlike ExecuteCommand, the handler below runs even for
        // the same option and so takes back a pending preview.
        rzcbobxWindowOption->setCurrentIndex(std::clamp(tag - 1, 0, 2));
    }
    rzcbobxWindowOptionChange();
}

void TColorChangeForm::SubByPenClick(int tag)
{
    if (!selectMode(*this, rzrbPen))
        return;
    {
        const QSignalBlocker block(rzcbobxPenOption);
        // Tags 1 and 2 become positions 0 and 1. The handler that follows disarms the pen even
        // when the option stays the same.
        rzcbobxPenOption->setCurrentIndex(std::clamp(tag - 1, 0, 1));
    }
    rzcbobxPenOptionChange();
}

void TColorChangeForm::HLSClick()
{
    if (!selectMode(*this, rzrbHLSCMY))
        return;
    if (!miHLS->isChecked())
        miHLSClick();
}

void TColorChangeForm::CMYClick()
{
    if (!selectMode(*this, rzrbHLSCMY))
        return;
    if (!miCMY->isChecked())
        miCMYClick();
}

bool TColorChangeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == csMulti && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        csMulti_MouseDown(at.x(), at.y());
    } else if (auto* s = qobject_cast<QSpinBox*>(watched); s && event->type() == QEvent::MouseButtonPress) {
        // The whole number is selected, so typing replaces it instead of adding to it.
        s->selectAll();
        s->setFocus(Qt::MouseFocusReason);
    } else if (auto* g = qobject_cast<VQGauge*>(watched)) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            // The gauges share one handler, told apart by a kind of 0 for press, 1 for move and 2
            // for release. Only the height of the pointer is passed on.
            const int kind = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseMove ? 1 : 2;
            GaugeMouse(g, kind, int(static_cast<QMouseEvent*>(event)->position().y()));
        }
    }
    // The events are only observed: they go on to the base class, which does not consume them, so
    // the widgets still handle their own clicks.
    return QWidget::eventFilter(watched, event);
}
