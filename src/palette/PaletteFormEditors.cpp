// The palette window's colour editors (CMY, HLS, RGB), its colour undo, the
// two book-conversion buttons and the colour description.
//
// The loaders only show the chosen entry: they neither record an undo step
// nor write the entry, so opening an editor or choosing a cell leaves a book
// or library colour as it is. Only a change the designer makes writes the
// entry, as a plain colour.
#include "palette/PaletteForm.h"

#include "colour/ColorBooks.h"
#include "colour/DezudezColor.h"
#include "colour/DtpColorBook.h"
#include "colour/Palette.h"
#include "colour/Pantone1000.h"
#include "colour/PantoneDezudez.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/VQHLS.h"
#include "foundation/MessageCode.h"
#include "foundation/Pgauge.h"
#include "palette/KShape.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteLinks.h"
#include "viewer/MainImage.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

namespace {

// Set while a loader writes the editor from the chosen entry.
bool loadingEditor = false;

// Restores the value found on entry instead of plain false, so a scope opened inside another does
// not end the outer one's loading state early. While the flag is set, afterEditColor repaints
// ShapeColor and then returns before any undo or palette write.
class LoadingScope {
public:
    LoadingScope() : was_(loadingEditor) { loadingEditor = true; }
    ~LoadingScope() { loadingEditor = was_; }

private:
    bool was_;
};

// Cuts toward zero. Callers that want rounding of a non-negative value add 0.5 first: 49.8 alone
// gives 49, while 49.8 + 0.5 gives 50.
int truncInt(double value)
{
    return int(std::trunc(value));
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, and repacks them with
// PackRGB, the form the colour shapes are given in this code. The top byte is dropped.
uint32_t rgbQuadToColorRef(uint32_t rgb)
{
    return PackRGB(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

} // namespace

// ---- showing the editors ------------------------------------------------------------

void TPaletteForm::setEditLabels(const QString& a, const QString& b, const QString& c)
{
    LabelA->setText(a);
    LabelB->setText(b);
    LabelC->setText(c);
}

void TPaletteForm::setSpinRanges(int maxA, int maxB, int maxC)
{
    // QSpinBox clamps its value when the range shrinks and signals the change: a box at 255 drops
    // to 100 when its maximum becomes 100. Disarming makes SpinEditChange ignore that signal, and
    // the earlier state is put back so that a caller already disarmed stays so.
    const bool armed = EditArmed;
    EditArmed = false;
    rzSpinEditA->setRange(0, maxA);
    rzSpinEditB->setRange(0, maxB);
    rzSpinEditC->setRange(0, maxC);
    EditArmed = armed;
}

// Labels and ranges have to be in place before the loader runs, because a spin box clamps what it
// is given: a hue of 300 written while the maximum is still 255 would show as 255.
void TPaletteForm::showEditor(int state)
{
    // A state that is neither OpenHLS nor OpenRGB selects the CMY item, matching the last branch
    // of the loader choice below.
    QAction* item = state == OpenHLS ? menuitemHLS : state == OpenRGB ? menuitemRGB : menuitemCMY;
    for (QAction* a : { menuitemCMY, menuitemHLS, menuitemRGB })
        a->setChecked(a == item);
    rzmenubtCMYHLS->setText(item->text());
    rzpnlEditCmyHls->setVisible(state != OpenRGB);
    rzpnlEditRgb->setVisible(state == OpenRGB);
    PanelCMY->setVisible(state == OpenCMY);
    PanelHLS->setVisible(state == OpenHLS);
    PanelRGB->setVisible(state == OpenRGB);
    if (state == OpenCMY) {
        setEditLabels(QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("Y"));
        setSpinRanges(255, 255, 255);
    } else {
        // The RGB editor shares this branch because SetEditColorRGB writes hue, lightness and
        // saturation into spin boxes A, B and C.
        setEditLabels(QStringLiteral("H"), QStringLiteral("L"), QStringLiteral("S"));
        setSpinRanges(359, 100, 100);
    }
    OpenPanel = state;
    if (state == OpenHLS)
        LoadHLSEditor();
    else if (state == OpenRGB)
        LoadRGBEditor();
    else
        LoadCMYEditor();
    show();
}

void TPaletteForm::ShowCMYEditor()
{
    showEditor(OpenCMY);
}

void TPaletteForm::ShowHLSEditor()
{
    showEditor(OpenHLS);
}

void TPaletteForm::ShowRGBEditor()
{
    showEditor(OpenRGB);
}

// Reads the chosen entry again into the editor that is showing, which also resets the origin
// colour. With OpenPanel at another value nothing is loaded.
void TPaletteForm::reloadOpenEditor()
{
    if (OpenPanel == OpenCMY)
        LoadCMYEditor();
    else if (OpenPanel == OpenHLS)
        LoadHLSEditor();
    else if (OpenPanel == OpenRGB)
        LoadRGBEditor();
}

// ---- loaders ------------------------------------------------------------------------

void TPaletteForm::HLSEditorValues(uint8_t r, uint8_t g, uint8_t b, int& hue, int& lightness, int& saturation)
{
    double h = 0, l = 0, s = 0;
    ColorRefToHLS(PackRGB(r, g, b), h, l, s);
    // Black has no usable hue or saturation, and a grey has no hue, so those are set to 0 instead
    // of passing on whatever the conversion returned. Lightness is rounded to a percentage: 0.498
    // becomes 49.8 + 0.5 = 50.3, and so 50.
    if (l == 0) {
        hue = lightness = saturation = 0;
    } else if (s == 0) {
        hue = 0;
        saturation = 0;
        lightness = truncInt(100 * l + 0.5);
    } else {
        hue = truncInt(h + 0.5);
        lightness = truncInt(100 * l + 0.5);
        saturation = truncInt(100 * s + 0.5);
    }
}

void TPaletteForm::LoadCMYEditor()
{
    const uint32_t rgb = DIB256Palette->GetForegroundRgb();
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    // The origin is kept as ink amounts, the complement of the light values: red 200 is stored as
    // cyan 55. ShapeOriginColorMouseDown subtracts from 255 again and gets exactly 200 back.
    OriginC = 255 - r;
    OriginM = 255 - g;
    OriginY = 255 - b;
    {
        LoadingScope loading;
        SetEditColorCMY(r, g, b);
    }
    // Has to follow the setter, which fills EditR, EditG and EditB with the loaded colour.
    ShapeOriginColor->SetBrushColor(PackRGB(EditR, EditG, EditB));
}

void TPaletteForm::LoadHLSEditor()
{
    const uint32_t rgb = DIB256Palette->GetForegroundRgb();
    int hue = 0, lightness = 0, saturation = 0;
    HLSEditorValues(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), hue, lightness, saturation);
    {
        LoadingScope loading;
        SetEditColorHLS(hue, lightness, saturation);
    }
    // The origin is taken from the rounded editor values, and its swatch is computed from them,
    // not from the entry's RGB. The swatch therefore shows the colour that clicking it sets, which
    // can differ slightly from the entry itself.
    OriginHue = EditHue;
    OriginLig = EditLig;
    OriginSat = EditSat;
    ShapeOriginColor->SetBrushColor(HLSToColorRef(OriginHue, OriginLig / 100.0, OriginSat / 100.0));
}

void TPaletteForm::LoadRGBEditor()
{
    const uint32_t rgb = DIB256Palette->GetForegroundRgb();
    // The origin is stored as plain RGB, so no rounding comes between the entry and what a click
    // on the origin swatch restores.
    OriginR = int(rgb >> 16 & 0xFF);
    OriginG = int(rgb >> 8 & 0xFF);
    OriginB = int(rgb & 0xFF);
    {
        LoadingScope loading;
        SetEditColorRGB(OriginR, OriginG, OriginB);
    }
    ShapeOriginColor->SetBrushColor(PackRGB(EditR, EditG, EditB));
}

// ---- setters --------------------------------------------------------------------------

void TPaletteForm::writeSpin(QSpinBox* spin, int value)
{
    // A box that already holds the value is left alone, such as the one whose change started the
    // update.
    if (spin->value() != value)
        spin->setValue(value);
}

// Takes light values, not inks; the CMY boxes and gauges get the complement. EditHue, EditLig and
// EditSat are not updated here, so the HLS editor depends on its loader to refresh them when it
// opens.
void TPaletteForm::SetEditColorCMY(int r, int g, int b)
{
    // Writing the spin boxes fires their change handlers, which would call a setter again with a
    // half-updated colour. They return at once while EditArmed is false.
    EditArmed = false;
    // Compared before the fields are overwritten; afterwards the old colour is gone and the test
    // would find no difference.
    const bool changed = EditR != r || EditG != g || EditB != b;
    EditR = uint8_t(r);
    EditG = uint8_t(g);
    EditB = uint8_t(b);
    writeSpin(rzSpinEditA, 255 - r);
    writeSpin(rzSpinEditB, 255 - g);
    writeSpin(rzSpinEditC, 255 - b);
    writeSpin(rzSpinEditRed, r);
    writeSpin(rzSpinEditGreen, g);
    writeSpin(rzSpinEditBlue, b);
    PGaugeCyan->SetProgress(255 - r);
    PGaugeMagenta->SetProgress(255 - g);
    PGaugeYellow->SetProgress(255 - b);
    // Armed again before afterEditColor, and set to true whatever it was on entry, so each setter
    // leaves the editor ready for input.
    EditArmed = true;
    afterEditColor(changed);
}

void TPaletteForm::SetEditColorHLS(int h, int l, int s)
{
    EditArmed = false;
    // Compares the HLS numbers, not the resulting colour. Several HLS triples can give one RGB
    // value, as lightness 0 is black at each hue, and afterEditColor sorts those cases out through
    // entryWouldChange.
    const bool changed = EditHue != h || EditLig != l || EditSat != s;
    EditHue = h;
    EditLig = l;
    EditSat = s;
    writeSpin(rzSpinEditA, h);
    writeSpin(rzSpinEditB, l);
    writeSpin(rzSpinEditC, s);
    PHLS->SetHue(h);
    PHLS->SetLig(l);
    PHLS->SetSat(s);
    // The whole-number HLS values stay the source and RGB is derived from them. Deriving them back
    // from RGB would lose the hue as soon as the colour passed through grey, black or white.
    const uint32_t rgb = HLSToRGBQuad(h, l / 100.0, s / 100.0);
    EditR = uint8_t(rgb >> 16);
    EditG = uint8_t(rgb >> 8);
    EditB = uint8_t(rgb);
    writeSpin(rzSpinEditRed, EditR);
    writeSpin(rzSpinEditGreen, EditG);
    writeSpin(rzSpinEditBlue, EditB);
    EditArmed = true;
    afterEditColor(changed);
}

void TPaletteForm::SetEditColorRGB(int r, int g, int b)
{
    EditArmed = false;
    const bool changed = EditR != r || EditG != g || EditB != b;
    EditR = uint8_t(r);
    EditG = uint8_t(g);
    EditB = uint8_t(b);
    writeSpin(rzSpinEditRed, r);
    writeSpin(rzSpinEditGreen, g);
    writeSpin(rzSpinEditBlue, b);
    PGaugeRed->SetProgress(r);
    PGaugeGreen->SetProgress(g);
    PGaugeBlue->SetProgress(b);
    double h = 0, l = 0, s = 0;
    RGBToHLS(uint8_t(r), uint8_t(g), uint8_t(b), h, l, s);
    // These values are cut, not rounded as in HLSEditorValues: a grey of 127 has lightness 0.498,
    // giving 49 here and 50 in the HLS editor.
    EditHue = truncInt(h);
    EditLig = truncInt(l * 100);
    EditSat = truncInt(s * 100);
    writeSpin(rzSpinEditA, EditHue);
    writeSpin(rzSpinEditB, EditLig);
    writeSpin(rzSpinEditC, EditSat);
    EditArmed = true;
    afterEditColor(changed);
}

// A new hue of a grey, say, moves the editor's values but leaves the entry as it is.
bool TPaletteForm::entryWouldChange() const
{
    const TPalette* palette = DIB256Palette->GetPalette();
    if (!palette)
        return false;
    const TColorData& entry = palette->GetColorData(DIB256Palette->GetChoiceIndex());
    // The edited colour is tried on a copy, so asking the question does not touch the palette.
    TColorData edited(entry);
    edited.SetRGB(EditR, EditG, EditB);
    return !edited.IsSame(entry);
}

// The common end of the three setters. The swatch follows the editor in each case, but the palette
// is written only outside loading, when the editor's values moved and the entry would really
// differ.
void TPaletteForm::afterEditColor(bool changed)
{
    const uint32_t colorRef = PackRGB(EditR, EditG, EditB);
    ShapeColor->SetBrushColor(colorRef);
    if (loadingEditor)
        return;
    if (!changed || !entryWouldChange())
        return;
    if (EditorOpen && !EditUndoPushed && !UndoRunning) {
        PushColorUndo(0);
        EditUndoPushed = true;
    }
    DIB256Palette->SetNormal(uint8_t(DIB256Palette->GetChoiceIndex()), EditR, EditG, EditB);
    CursorColor->SetBrushColor(colorRef);
    FGColor->SetBrushColor(colorRef);
    Timer300->stop();
    ApplyPaletteChange();
    if (PaletteLinks().PenIsAirBrush())
        PaletteLinks().DrawPenColorBar();
}

// ---- input --------------------------------------------------------------------------

void TPaletteForm::SpinEditChange(int which)
{
    if (!EditorOpen)
        return;
    // The spin box holds its value within its range already.
    if (!EditArmed)
        return;
    // The index runs from 0 to 2 and selects both the spin box and the matching component below;
    // the two arrays must keep the same order.
    const QSpinBox* spins[] = { rzSpinEditA, rzSpinEditB, rzSpinEditC };
    const int value = spins[which]->value();
    if (OpenPanel == OpenCMY) {
        int rgb[] = { EditR, EditG, EditB };
        // One component is replaced and the other two keep the editor's values. Cyan 55 becomes
        // red 200, since the setter expects light values.
        rgb[which] = 255 - value;
        SetEditColorCMY(rgb[0], rgb[1], rgb[2]);
    } else if (OpenPanel == OpenHLS) {
        int hls[] = { EditHue, EditLig, EditSat };
        hls[which] = value;
        SetEditColorHLS(hls[0], hls[1], hls[2]);
    }
}

void TPaletteForm::RGBSpinEditChange(int which)
{
    // Stops the setters' own writes to these boxes from coming back here as user input.
    if (!EditArmed)
        return;
    const QSpinBox* spins[] = { rzSpinEditRed, rzSpinEditGreen, rzSpinEditBlue };
    int rgb[] = { EditR, EditG, EditB };
    rgb[which] = spins[which]->value();
    SetEditColorRGB(rgb[0], rgb[1], rgb[2]);
}

void TPaletteForm::PHLSChange()
{
    if (!EditArmed)
        return;
    // The control's three values are passed on together, and the setter then brings the spin boxes
    // and RGB values into line with them.
    SetEditColorHLS(PHLS->GetHue(), PHLS->GetLig(), PHLS->GetSat());
}

void TPaletteForm::GaugeMouse(VQGauge* gauge, int kind, int y)
{
    const bool rgbGauge = gauge == PGaugeRed || gauge == PGaugeGreen || gauge == PGaugeBlue;
    // A reference, so setting it below changes the member flag. Each ink gauge has its own flag,
    // while the three RGB gauges share one.
    bool& drag = gauge == PGaugeCyan ? GaugeDragC
        : gauge == PGaugeMagenta     ? GaugeDragM
        : gauge == PGaugeYellow      ? GaugeDragY
                                     : GaugeDragRGB;
    // Kind 0 starts a drag and kind 2 ends it. Other kinds, and an end without a start, are
    // ignored unless the gauge's drag flag is set.
    if (kind == 0) {
        drag = true;
    } else if (!drag) {
        return;
    }
    // The minimum of 1 prevents a division by zero for a gauge with no height.
    const int height = std::max(1, gauge->height());
    // The y coordinate counts from the top while the gauge fills from the bottom: y 25 in a height
    // of 100 gives 75 * 255 / 100 = 191. The value is read back so that the colour follows what
    // the gauge actually holds.
    gauge->SetProgress((height - y) * 255 / height);
    const int value = gauge->Progress();
    if (rgbGauge) {
        int rgb[] = { EditR, EditG, EditB };
        rgb[gauge == PGaugeRed ? 0 : gauge == PGaugeGreen ? 1 : 2] = value;
        SetEditColorRGB(rgb[0], rgb[1], rgb[2]);
    } else {
        int rgb[] = { EditR, EditG, EditB };
        // An ink gauge at 191 means a light value of 64 for its component.
        rgb[gauge == PGaugeCyan ? 0 : gauge == PGaugeMagenta ? 1 : 2] = 255 - value;
        SetEditColorCMY(rgb[0], rgb[1], rgb[2]);
    }
    // Cleared last, so the position at the end of the drag is still applied.
    if (kind == 2)
        drag = false;
}

// Runs the setters outside a LoadingScope, so going back to the origin counts as a designer's
// change and is written to the entry if it differs.
void TPaletteForm::ShapeOriginColorMouseDown()
{
    if (OpenPanel == OpenCMY)
        SetEditColorCMY(255 - OriginC, 255 - OriginM, 255 - OriginY);
    else if (OpenPanel == OpenHLS)
        SetEditColorHLS(OriginHue, OriginLig, OriginSat);
    else if (OpenPanel == OpenRGB)
        SetEditColorRGB(OriginR, OriginG, OriginB);
}

// ---- colour undo ----------------------------------------------------------------------

void TPaletteForm::PushColorUndoRange(int first, int last)
{
    TPalette* palette = DIB256Palette->GetPalette();
    // Nothing is recorded while an undo runs, as it would put its own write back on the list. An
    // empty range is refused before a canvas step is saved for it.
    if (UndoRunning || !palette || last < first)
        return;
    // Call this before changing the entries, because the colours copied below are the current
    // ones. The result is remembered so that DropColorUndoIfUnchanged knows whether there is a
    // canvas step to cancel.
    lastColorUndoStep_ = saveCanvasPaletteStep();
    // Both ends are included: 3 to 5 adds three records, and sbUndoClick takes them back one per
    // click, starting with 5.
    for (int entry = first; entry <= last; ++entry)
        ColorUndoList.emplace_back(entry, palette->GetColorData(entry));
    sbUndo->setEnabled(true);
}

// Withdraws the newest records when the operation they were made for changed nothing. The count
// must cover just the last push, since lastColorUndoStep_ describes that push alone. One differing
// entry keeps them all and returns false.
bool TPaletteForm::DropColorUndoIfUnchanged(int count)
{
    TPalette* palette = DIB256Palette->GetPalette();
    if (!palette || count < 1 || ColorUndoList.size() < size_t(count))
        return false;
    // With 10 records and a count of 3, this checks indices 7, 8 and 9.
    for (size_t k = ColorUndoList.size() - size_t(count); k < ColorUndoList.size(); ++k) {
        const auto& [entry, before] = ColorUndoList[k];
        const TColorData& now = palette->GetColorData(entry);
        if (!now.IsSame(before) || now.GetProtect() != before.GetProtect())
            return false;
    }
    ColorUndoList.resize(ColorUndoList.size() - size_t(count));
    sbUndo->setEnabled(!ColorUndoList.empty());
    // Cancelled only if the push saved a canvas step; otherwise the newest step would belong to
    // some other change.
    if (TMainImageForm* canvas = ActiveCanvas(); canvas && lastColorUndoStep_)
        canvas->CancelNewestStep();
    lastColorUndoStep_ = false;
    ShowMessageCode(InfoFilterChangedNothing, mbOK);
    return true;
}

bool TPaletteForm::saveCanvasPaletteStep()
{
    TMainImageForm* canvas = ActiveCanvas();
    // The order of the tests matters: SaveUndo is not called without a canvas or while the
    // colourway editor is open. The result is true only when a step was really saved.
    return canvas && !PaletteLinks().ColorWayEditorOpen() && canvas->SaveUndo(hkPalette, TileRect {});
}

// Empties only this window's list; steps already saved on the canvas stay there.
void TPaletteForm::ClearColorUndo()
{
    while (!ColorUndoList.empty())
        ColorUndoList.pop_back();
    sbUndo->setEnabled(false);
}

void TPaletteForm::sbUndoClick()
{
    // Checked here as well as through the disabled button, so a call that arrives another way
    // cannot change the palette while a tool holds its step.
    if (toolHoldsStep_)
        return;
    // Keeps the writes made during the undo from being recorded as new colour undo records.
    UndoRunning = true;
    if (!ColorUndoList.empty() && DIB256Palette->GetPalette()) {
        // The entry written back is a change of the design like the edit
        // was: a step of its own, which Edit > Undo takes back and the
        // modified mark follows.
        saveCanvasPaletteStep();
        // A copy, not a reference, because the record is removed from the list a few lines below.
        const auto [index, color] = ColorUndoList.back();
        DIB256Palette->Copy(uint8_t(index), color);
        // The choice moves to the restored entry, so the editor reloaded at the end shows that
        // colour and takes it as its new origin.
        DIB256Palette->SetChoiceIndex(uint8_t(index));
        ColorUndoList.pop_back();
        if (ColorUndoList.empty())
            sbUndo->setEnabled(false);
        // The restored entry is no longer on the list: the next edit records it again.
        EditUndoPushed = false;
        ApplyPaletteChange();
        DIB256Palette->update();
        refreshFGColor();
    }
    reloadOpenEditor();
    UndoRunning = false;
}

// ---- book conversion ----------------------------------------------------------------

int TPaletteForm::ColorDistance(uint32_t a, uint32_t b)
{
    // Sum of the three channel differences, from 0 to 765. For FF0000 and F00A00 it is 15 + 10 + 0
    // = 25.
    return std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) + std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF))
        + std::abs(int(a & 0xFF) - int(b & 0xFF));
}

// Replaces the chosen entry with the nearest book colour and returns the colour as RGB with red in
// the high byte. Mode 1 uses the DTP library; other modes take the closer of the standard and
// Dezudez books. Recording the undo step is left to the caller.
uint32_t TPaletteForm::ConvertToBookColor(uint32_t rgb, int mode)
{
    const uint8_t choice = uint8_t(DIB256Palette->GetChoiceIndex());
    const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
    if (mode == 1) {
        TColorData found;
        if (DTPColorLibraryForm) {
            uint32_t colorRef = 0;
            QString name;
            DTPColorLibraryForm->FindNearestColor(b, g, r, colorRef, &found, name);
        }
        DIB256Palette->SetPantoneColor2(choice, found);
        return found.GetRGBQuad() & 0xFFFFFF;
    }
    struct Winner {
        bool Found = false;
        bool Dezudez = false;
        uint16_t Page = 0;
        uint8_t Number = 0;
        uint32_t Color = 0;
    } winner;
    // Page and entry are positions within a book, whereas pageNumber is filled in by GetEntry and
    // is what the palette entry stores.
    int page = 0, entry = 0;
    uint16_t pageNumber = 0;
    if (StandardColorBook && StandardColorBook->FindNearest(r, g, b, page, entry))
        if (const auto* e = StandardColorBook->GetEntry(page, entry, pageNumber))
            winner = { true, false, pageNumber, uint8_t(e->Number), StandardColorBook->GetColor(page, entry) };
    if (DezudezColorBook && DezudezColorBook->FindNearest(r, g, b, page, entry))
        if (const auto* e = DezudezColorBook->GetEntry(page, entry, pageNumber)) {
            const uint32_t color = DezudezColorBook->GetColor(page, entry);
            // The comparison is strict, so at equal distance the standard book's colour is kept.
            if (!winner.Found || ColorDistance(color, rgb) < ColorDistance(winner.Color, rgb))
                winner = { true, true, pageNumber, uint8_t(e->Number), color };
        }
    // Without a match in either book the entry becomes a plain colour with the requested values.
    if (!winner.Found) {
        DIB256Palette->SetNormal(choice, r, g, b);
        return rgb & 0xFFFFFF;
    }
    const uint8_t wr = uint8_t(winner.Color >> 16), wg = uint8_t(winner.Color >> 8), wb = uint8_t(winner.Color);
    if (winner.Dezudez)
        DIB256Palette->SetVQDezudezColor(choice, winner.Page, winner.Number, wr, wg, wb);
    else
        DIB256Palette->SetVQStandardColor(choice, winner.Page, winner.Number, wr, wg, wb);
    return winner.Color;
}

namespace {

void convertButton(TPaletteForm& form, int mode)
{
    form.show();
    TPalette* palette = form.DIB256Palette->GetPalette();
    if (!palette)
        return;
    const int choice = form.DIB256Palette->GetChoiceIndex();
    // Copied by value, because the conversion overwrites the entry in place.
    const TColorData before = palette->GetColorData(choice);
    uint32_t rgb = uint32_t(form.EditR) << 16 | uint32_t(form.EditG) << 8 | form.EditB;
    // In the HLS editor the colour is computed from the spin boxes, with lightness and saturation
    // turned from percentages into fractions.
    if (form.OpenPanel == TPaletteForm::OpenHLS)
        rgb = HLSToRGBQuad(form.rzSpinEditA->value(), form.rzSpinEditB->value() / 100.0,
            form.rzSpinEditC->value() / 100.0);
    const uint32_t color = form.ConvertToBookColor(rgb, mode);
    // A conversion that leaves the entry as it was records no step; one that
    // changes it records the entry as it was before.
    const TColorData after = palette->GetColorData(choice);
    if (!after.IsSame(before)) {
        // The old colour is put back for a moment because the undo push copies what the palette
        // holds at that time; the converted colour then returns.
        palette->SetColorData(choice, before);
        form.PushColorUndo(choice);
        palette->SetColorData(choice, after);
    }
    form.CursorColor->SetBrushColor(rgbQuadToColorRef(color));
    // The next change in the editor may push an undo step again instead of being counted with
    // edits made before the conversion.
    form.EditUndoPushed = false;
    form.ApplyPaletteChange();
}

} // namespace

void TPaletteForm::rzbtToLibraryClick()
{
    convertButton(*this, 0);
}

void TPaletteForm::rzbtToPantoneClick()
{
    convertButton(*this, 1);
}

// ---- description --------------------------------------------------------------------

QString TPaletteForm::GetColorDescription(const TColorData& color) const
{
    const uint16_t kind = color.GetKind();
    // A plain entry with a page other than 0 carries a printer colour code; page 0 means there is
    // no code to show.
    const bool printerWithCode = kind == ColorKindPlain && color.Page != 0;
    QString code;
    bool known = true;
    switch (kind) {
    case ColorKindPlain:
        known = printerWithCode;
        if (printerWithCode)
            code = TPrinterColor::GetCodeText(color.Page, color.Number);
        break;
    case ColorKindPantone1000Old:
        // A book that is not loaded gives an empty code, but the kind still counts as known.
        code = Pantone1000Book ? Pantone1000Book->GetName(color.Page, color.Number) : QString();
        break;
    case ColorKindPantoneDezudezOld:
    case ColorKindPantone:
        code = PantoneDezudezBook ? PantoneDezudezBook->GetName(color.Page, color.Number) : QString();
        break;
    case ColorKindStandard:
        code = StandardColorBook ? StandardColorBook->GetName(color.Page, color.Number) : QString();
        break;
    case ColorKindDezudez:
        code = DezudezColorBook ? DezudezColorBook->GetName(color.Page, color.Number) : QString();
        break;
    case ColorKindDtp:
        code = DtpColorBook::TagText(color, DtpTag::PantoneCode);
        break;
    default:
        known = false;
        break;
    }
    // Without the user flag the description is the bare code, or empty for a kind that has none.
    if (!(color.GetFlags() & ColorFlagUser))
        return known ? code : QString();
    const QString name = color.GetColorName(), file = color.GetFileName();
    // A user colour without a code shows just its name and file, as in "Sky - Summer ".
    if (kind == ColorKindPlain && !printerWithCode)
        return QStringLiteral("%1 - %2 ").arg(name, file);
    if (kind == ColorKindPantone || !known)
        return QString();
    // Name "Sky", file "Summer" and code "12" give "Sky - Summer:(12)". This form of arg fills the
    // places in one pass, so a percent sign followed by a digit in a name is not taken for a
    // place.
    return QStringLiteral("%1 - %2:(%3)").arg(name, file, code);
}

void TPaletteForm::ShowColorName(int index)
{
    const TPalette* palette = DIB256Palette->GetPalette();
    // Without a palette the label is cleared, so no name from an earlier one stays visible.
    lbColorName->setText(palette ? GetColorDescription(palette->GetColorData(index)) : QString());
}

// Switching on does not simply enable each button: undo also needs a record on its list,
// rearranging needs an 8-bit canvas, and the library search button needs a found colour.
void TPaletteForm::SetColorEditorsEnabled(bool on)
{
    toolHoldsStep_ = !on;
    sbCMYHLS->setEnabled(on);
    pnCMYHLS->setEnabled(on);
    sbUndo->setEnabled(on && !ColorUndoList.empty());
    sbRearrange->setEnabled(on && CanvasBitsPerPixel() == 8);
    rzbtLibrarySearchOK->setEnabled(on && librarySearchFound_);
}
