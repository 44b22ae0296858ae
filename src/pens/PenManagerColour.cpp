// The pen window's colours: the pen preview, the palette it shows, the
// colour selection with its "Pen.Ini" memory, and the colour spread (the
// first and second colour, the grade and the run appended to the palette).
#include "pens/PenManager.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"
#include "palette/PaletteForm.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "pens/ColourSpread.h"
#include "pens/PenHosts.h"
#include "pens/Shape.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// A COLORREF keeps red in its low byte, so 0x0000FF is red here and not blue.
constexpr uint32_t FrameRed = 0x0000FF;  // COLORREF
constexpr uint32_t FrameBlack = 0;

} // namespace

// ---- the canvas and the palette window ---------------------------------------

TPalette* TPenManagerForm::canvasPalette() const
{
    return PenCanvas ? PenCanvas->Palette() : nullptr;
}

// The palette window's own palette comes first; while that window, its control or its palette is
// absent the canvas palette stands in. The result can still be null, so callers must check it.
TPalette* TPenManagerForm::paletteWindowPalette() const
{
    if (PaletteForm && PaletteForm->DIB256Palette && PaletteForm->DIB256Palette->GetPalette())
        return PaletteForm->DIB256Palette->GetPalette();
    return canvasPalette();
}

int TPenManagerForm::paletteWindowIndex() const
{
    return PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetChoiceIndex() : 0;
}

int TPenManagerForm::canvasDepth() const
{
    VQLayerImage* view = PenCanvas ? PenCanvas->View() : nullptr;
    return view && view->CurrentBitmap ? view->CurrentBitmap->BitsPerPixel : 0;
}

// Without a canvas palette the result is 0, which is black, so callers can pass it on to the
// shapes without a check.
uint32_t TPenManagerForm::paletteColour(int index) const
{
    const TPalette* palette = canvasPalette();
    return palette ? palette->GetColorRef(index) : 0;
}

// ---- the pen preview and the palette -----------------------------------------

void TPenManagerForm::ChoiceColorChanged(int index)
{
    // Runs before and after the pick is handled and reads the palette afresh each time, so entries
    // changed in between show their new colours. The width panel takes entry 1 whatever was
    // picked.
    auto preview = [this, index] {
        PenShape->SetPenColor(paletteColour(index));
        PenShape->SetBrushColor(paletteColour(index));
        SetPanelColour(PenWidthPanel, paletteColour(1));
    };
    preview();
    // The air brush and the kasuri pen take the pick themselves, so lastPick_ does not move for
    // them. For the other kinds the selection has the first claim, and a swatch gets the pick only
    // while no spread is made.
    if (PenKind == pkAirBrush) {
        AddAirBrushColor(index);
    } else if (PenKind == pkKasuri) {
        if (KasuriForm) {
            KasuriForm->PenColorChanged();
            if (PenCanvas)
                PenCanvas->RefreshImageViews();
        }
    } else if (pickToSelector(index)) {
        Selector->Invalid();
    } else if (!SpreadMade) {
        choiceColour(index);
    }
    preview();
}

// With "Insert Color" down a pick adds its colour to the selection, and
// under "Block Colors" the run from the pick before, as in the Fill tool.
bool TPenManagerForm::pickToSelector(int index)
{
    // The pick is remembered even when nothing is inserted, so a block can start at a colour
    // picked before "Insert Color" went down.
    const int previous = lastPick_;
    lastPick_ = index;
    if (!sbDelete->isChecked() || !sbDelete->isEnabled())
        return false;
    Selector->AddPick(previous, index, sbBlock->isChecked());
    return true;
}

void TPenManagerForm::updateGradeRange()
{
    // Only the lower bound is forced on Grade here. Without a palette GradeMax keeps its last
    // value, and the label shows that.
    Grade = std::max(Grade, 2);
    if (const TPalette* palette = canvasPalette())
        GradeMax = SpreadGradeMax(*palette);
    lGrade->setText(QStringLiteral("(2 - %1)").arg(GradeMax));
}

void TPenManagerForm::setSwatchFrames()
{
    shFirst->SetPenColor(NextShape == 0 ? FrameRed : FrameBlack);
    shSecond->SetPenColor(NextShape == 0 ? FrameBlack : FrameRed);
}

// A palette colour chosen while the spread waits: it fills the first and the
// second swatch in turn.
void TPenManagerForm::choiceColour(int index)
{
    // The range is brought up to date even when no spread is waiting; only the swatches depend on
    // ColorSpread.
    updateGradeRange();
    if (!ColorSpread)
        return;
    if (NextShape == 0) {
        FirstColor = uint8_t(index);
        shFirst->SetBrushColor(paletteColour(index));
        NextShape = 1;
    } else {
        SecondColor = uint8_t(index);
        shSecond->SetBrushColor(paletteColour(index));
        NextShape = 0;
    }
    setSwatchFrames();
}

// The swatches show the colours of the entries the spread's ends stand at,
// as the palette holds them now. An end past the palette's use colour (an
// undo took its run away) keeps its colour: that is what
// RestoreFirstSecondColors looks for to place the run again.
void TPenManagerForm::followSpreadEnds(const TPalette& palette)
{
    // The use colour counts as the last valid entry. With a use colour of 40 and ends at 10 and
    // 45, the first swatch is recoloured and the second keeps what it shows.
    const int used = palette.GetUseColor();
    for (auto [swatch, entry] : { std::pair { shFirst, FirstColor }, std::pair { shSecond, SecondColor } })
        if (entry <= used)
            swatch->SetBrushColor(palette.GetColorRef(entry));
}

void TPenManagerForm::SetPalette(TPalette* palette)
{
    // A null palette still reaches the selector and the swatches are still repainted, but all
    // shapes keep the colours they had.
    followAirDesign();
    Selector->SetPalette(palette);
    Selector->Invalid();
    if (palette)
        followSpreadEnds(*palette);
    shFirst->update();
    shSecond->update();
    if (!palette)
        return;
    const uint32_t colour = palette->GetColorRef(paletteWindowIndex());
    PenShape->SetPenColor(colour);
    PenShape->SetBrushColor(colour);
    SetPanelColour(PenWidthPanel, palette->GetColorRef(1));
}

void TPenManagerForm::SetPenColor(int index)
{
    // The colour comes from the palette window's palette, while ChoiceColorChanged reads the
    // canvas palette; the two can differ when that window holds a palette of its own.
    const TPalette* palette = paletteWindowPalette();
    const uint32_t colour = palette ? palette->GetColorRef(index) : 0;
    PenShape->SetPenColor(colour);
    PenShape->SetBrushColor(colour);
}

// Puts selection, grade and spread back to their starting state for another palette. SpreadMade
// and NextShape must be cleared together with the ends, or the next pick would be ignored or land
// in the wrong swatch.
void TPenManagerForm::FormChange(TPalette* palette)
{
    const int c = paletteWindowIndex();
    Selector->Initial();
    Selector->SetPalette(palette);
    Grade = 2;
    numedEGrade->setText(QStringLiteral("2"));
    updateGradeRange();
    // Both ends start at the same entry and so in the same colour. rzckColorSpreadClick makes no
    // spread from equal colours, so at least one swatch has to be changed first.
    FirstColor = SecondColor = uint8_t(c);
    const uint32_t colour = palette ? palette->GetColorRef(c) : 0;
    shFirst->SetBrushColor(colour);
    shSecond->SetBrushColor(colour);
    SpreadMade = 0;
    NextShape = 0;
    setSwatchFrames();
    PenShape->SetPenColor(colour);
    PenShape->SetBrushColor(colour);
    SetPanelColour(PenWidthPanel, palette ? palette->GetColorRef(1) : 0xFFFFFF);
}

// ---- colour selection --------------------------------------------------------

void TPenManagerForm::rzckColorSelectClick()
{
    if (rzckColorSelect->isChecked()) {
        // Mode 2 is the value fillChosenColours tests for; with 0 the selection does not limit the
        // pen. Selecting and spreading exclude each other, so the spread switch is let up.
        ColorSelectMode = 2;
        if (rzckColorSpread->isChecked())
            rzckColorSpread->setChecked(false);
    } else {
        ColorSelectMode = 0;
        Selector->SaveToFile(PenIniFile(), QStringLiteral("Color"));
    }
    updatePenOptions();
}

void TPenManagerForm::ColorSelectOff()
{
    ColorSelectMode = 0;
    rzckColorSelect->setText(Strings.GetString(15));
    ColorPanel->hide();
    // Leaving the selection stores it under "Color", the same section sbBeforeClick loads from.
    Selector->SaveToFile(PenIniFile(), QStringLiteral("Color"));
    updatePenOptions();
}

void TPenManagerForm::sbNewClick(QObject* sender)
{
    if (sender == sbNew) {
        Selector->Initial();
    } else if (sender == sbAll) {
        // Qt stacks override cursors, so each set needs its restore. A return added between the
        // two would leave the wait cursor standing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (PenCanvas) {
            if (PenCanvas->HasWorkArea())
                PenCanvas->CollectMaskedColors(*Selector);
            else
                PenCanvas->CollectUsedColors(*Selector);
        }
        Selector->Invalid();
        QApplication::restoreOverrideCursor();
    } else if (sender == sbBlock) {
        sbBlock->setToolTip(CommonStrings.GetString(sbBlock->isChecked() ? 13 : 14));
    } else if (sender == sbDelete) {
        sbDelete->setToolTip(CommonStrings.GetString(sbDelete->isChecked() ? 15 : 16));
    }
}

void TPenManagerForm::sbBeforeClick()
{
    Selector->LoadFromFile(PenIniFileToRead(), QStringLiteral("Color"));
    Selector->Invalid();
}

// "Pen.Ini" is written; a "Pen.ini" is read when only that spelling exists.
QString TPenManagerForm::PenIniFileToRead()
{
    const QString canonical = PenIniFile();
    const QString other = UserDezudezFile(QStringLiteral("Pen.ini"));
    // The other spelling wins only when it exists and the canonical one does not. Where the file
    // system ignores case both tests succeed together and the canonical name is used.
    return !QFileInfo::exists(canonical) && QFileInfo::exists(other) ? other : canonical;
}

// 256 flags of the chosen palette indices, taken once per segment.
void TPenManagerForm::fillChosenColours()
{
    // In any other mode the flags are left as they were, so they may be read only while
    // chosenValid_ is true.
    chosenValid_ = ColorSelectMode == 2;
    if (!chosenValid_)
        return;
    // A number below 255 marks an index as chosen; 255 counts as not chosen.
    for (int p = 0; p < 256; ++p)
        chosenColours_[size_t(p)] = Selector->GetNumber(p) < 255 ? 1 : 0;
}

// ---- colour spread -----------------------------------------------------------

void TPenManagerForm::rzckColorSpreadClick()
{
    // Pressing the switch takes over the typed grade as Enter would, then clears SpreadMade so
    // that palette picks fill the swatches again. Letting it up is what makes the spread.
    if (rzckColorSpread->isChecked()) {
        EditKeyDown(Qt::Key_Return);
        SpreadMade = 0;
        return;
    }
    // The colours are compared, not the indices: two different entries of the same colour give no
    // spread.
    if (Expanded && shFirst->BrushColor() != shSecond->BrushColor()) {
        ColorSpread = 1;
        SpreadMade = 1;
        MakeSpreadColors();
        Selector->Invalid();
        updateGradeRange();
        drawToolRedraw();
        return;
    }
    // The spread could not be made, so the switch goes down again and the spread stays waiting.
    rzckColorSpread->setChecked(true);
}

void TPenManagerForm::ShapeMouseDown(QObject* sender)
{
    if (sender == shFirst)
        NextShape = 0;
    else if (sender == shSecond)
        NextShape = 1;
    setSwatchFrames();
}

void TPenManagerForm::numedEGradeChange()
{
    bool ok = false;
    const double value = numedEGrade->text().trimmed().toDouble(&ok);
    // The bounds keep the value inside the range of int, since converting a double outside it is
    // undefined. Fractions are cut, so 7.9 gives 7. Values below 2 pass here and are raised by
    // updateGradeRange.
    if (ok && value > -2.0e9 && value < 2.0e9)
        Grade = int(value);
}

void TPenManagerForm::EditKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    bool ok = false;
    // Text that is no number leaves the grade, the text and the focus alone.
    double value = numedEGrade->text().trimmed().toDouble(&ok);
    if (!ok)
        return;
    if (value > SpreadGradeLimit) {
        value = SpreadGradeLimit;
        numedEGrade->setText(QString::number(SpreadGradeLimit));
    }
    // The upper end was already cut to SpreadGradeLimit, so only the lower end needs a test before
    // the conversion.
    if (value > -2.0e9)
        Grade = int(value);
    numedEGrade->clearFocus();
}

void TPenManagerForm::MakeSpreadColors()
{
    TPalette* palette = canvasPalette();
    if (!palette)
        return;
    const int32_t grade = Grade;
    // The leading :: picks the free function that works on the palette; without it the name would
    // find this method, which takes no arguments.
    const TSpreadResult result = ::MakeSpreadColors(*palette, FirstColor, SecondColor, grade);
    if (result.Made) {
        if (result.Grade != grade) {
            Grade = result.Grade;
            numedEGrade->setText(QString::number(Grade));
        }
        // The ends and the grade are taken from the result, as they may differ from what was asked
        // for, and the edit must show the grade in force.
        FirstColor = result.First;
        SecondColor = result.Second;
    }
    if (result.Message)
        ShowMessageCode(result.Message, mbOK);
    if (result.Made) {
        if (PenCanvas)
            PenCanvas->RefreshImageAndPalette();
        return;
    }
    // Reached only when there was a palette but no spread came of it: the Draw tool's taper is
    // clicked if it is on, and its pressure is switched off.
    if (PenDrawTool) {
        if (PenDrawTool->TaperOn())
            PenDrawTool->TaperLabelClick();
        PenDrawTool->SetPressureEnabled(false);
    }
}

void TPenManagerForm::RestoreFirstSecondColors(uint8_t first, uint8_t second, uint16_t count)
{
    // The ends are stored even when there is no palette or no place is found; the run is made
    // again only when FindSpreadEnds succeeds.
    FirstColor = first;
    SecondColor = second;
    TPalette* palette = canvasPalette();
    if (!palette)
        return;
    if (FindSpreadEnds(*palette, FirstColor, SecondColor, count, shFirst->BrushColor(), shSecond->BrushColor()))
        MakeSpreadColors();
}

// The Draw tool draws its pending line again once per change of the spread.
void TPenManagerForm::drawToolRedraw()
{
    if (!PenDrawTool || !PenDrawTool->HasLastPoint())
        return;
    // The two flags let each change through once. A made spread redraws and sets SpreadRedrawnOn,
    // so further calls do nothing; once SpreadMade is 0 again and the taper is on, the other
    // branch redraws and clears it, ready for the next spread.
    if (SpreadRedrawnOn == 0 && SpreadMade == 1) {
        SpreadRedrawnOn = 1;
        PenDrawTool->RefreshImage();
        PenDrawTool->RedrawPending();
        SpreadRedrawnOff = 0;
    } else if (SpreadRedrawnOn == 1 && SpreadRedrawnOff == 0 && SpreadMade == 0 && PenDrawTool->TaperOn()) {
        SpreadRedrawnOff = 1;
        PenDrawTool->RefreshImage();
        PenDrawTool->RedrawPending();
        SpreadRedrawnOn = 0;
    }
}
