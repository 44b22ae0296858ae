// The palette window on a real document: what SetPalette raises, the panels
// and the window heights, the settings it keeps, the chart cell of an index,
// the HLS editor's rounding, and the colour undo.
#include "palette/PaletteForm.h"

#include "colour/PrinterColor.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Pgauge.h"
#include "palette/ColorChart_F.h"
#include "palette/KShape.h"
#include "palette/PaletteTestDocument.h"
#include "platform/IniFile.h"

#include <QFrame>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using palettetest::Document;
using palettetest::Messages;

namespace {

// Height of the window with no panel open. An open panel instead gives its own height plus the
// full CollapsedBottom, without taking off the exit button.
constexpr int Collapsed = TPaletteForm::CollapsedBottom - TPaletteForm::ExitButtonHeight;

class PaletteFormTest : public ::testing::Test {
protected:
    // An 8-bit design, 40 pixels wide and 20 high. GoogleTest builds a new fixture for each test,
    // so edits and open panels do not carry over.
    Document doc { 8, 40, 20 };
    TPaletteForm& form() { return *doc.Palette; }
};

TEST_F(PaletteFormTest, SetPaletteRaisesColourThenCursorEventsAndKeepsTheChoice)
{
    std::vector<std::string> raised;
    form().OnPaletteColorChanged = [&](QObject*) { raised.push_back("colour"); };
    form().OnCursorColorChanged = [&](QObject*) { raised.push_back("cursor"); };
    form().OnChoiceColorChanged = [&](int) { raised.push_back("choice"); };
    doc.Grid().SetChoiceIndex(7);
    // Whatever the choice above raised is dropped, so the list holds only what SetPalette itself
    // raises.
    raised.clear();
    form().ColorChanged = false;
    doc.DesignPalette().SetRGB(1, 10, 20, 30);

    form().SetPalette(&doc.DesignPalette());

    EXPECT_EQ(raised, (std::vector<std::string> { "colour", "cursor" }));
    EXPECT_TRUE(form().ColorChanged);
    EXPECT_EQ(doc.Grid().GetChoiceIndex(), 7);
    // The background swatch follows entry 1, which was changed just before the call. The
    // foreground swatch follows the kept choice 7 and is labelled 6, since the shown numbers start
    // at 0 for entry 1.
    EXPECT_EQ(form().BGColor->BrushColor(), PackRGB(10, 20, 30));
    EXPECT_EQ(form().FGColor->BrushColor(), doc.DesignPalette().GetColorRef(7));
    EXPECT_EQ(form().FGColor->Text(), QStringLiteral("6"));
    EXPECT_EQ(form().FGColor->Text1(), QStringLiteral("29"));

    // None closes an open panel and raises nothing.
    form().sbCMYHLSClick();
    raised.clear();
    form().SetPalette(nullptr);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenNone);
    EXPECT_EQ(form().height(), Collapsed);
}

TEST_F(PaletteFormTest, BackgroundCellsShowTheBackgroundColourAndNumbersCountFromEntryOne)
{
    for (int choice : { 1, 2, 40 }) {
        doc.Grid().SetChoiceIndex(uint8_t(choice));
        // The background cell falls back to entry 1, and from 2 on a cell shows its own entry. The
        // label is one less than the index: 1 gives "0", 2 gives "1" and 40 gives "39".
        const int shown = choice < 2 ? 1 : choice;
        EXPECT_EQ(form().FGColor->BrushColor(), doc.DesignPalette().GetColorRef(shown)) << choice;
        EXPECT_EQ(form().FGColor->Text(), QString::number(choice - 1));
    }
}

TEST_F(PaletteFormTest, PanelsSetStateHeightAndExitGlyph)
{
    struct Case {
        const char* button;
        // Pointers to members let one loop drive the three buttons and look at the panel that
        // belongs to each.
        void (TPaletteForm::*click)();
        int state;
        QFrame* TPaletteForm::*panel;
    };
    const Case cases[] = {
        { "editor", &TPaletteForm::sbCMYHLSClick, TPaletteForm::OpenCMY, &TPaletteForm::pnCMYHLS },
        { "library", &TPaletteForm::sbLibraryClick, TPaletteForm::OpenLibrary, &TPaletteForm::PanelLibrary },
        { "protect", &TPaletteForm::sbProtectClick, TPaletteForm::OpenProtect, &TPaletteForm::PanelProtect },
    };
    EXPECT_EQ(form().width(), TPaletteForm::FormWidth);
    EXPECT_EQ(form().height(), Collapsed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        (form().*c.click)();
        QFrame* panel = form().*c.panel;
        EXPECT_EQ(form().OpenPanel, c.state);
        EXPECT_EQ(form().height(), panel->height() + TPaletteForm::CollapsedBottom);
        EXPECT_EQ(panel->y(), TPaletteForm::PanelTop);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(form().ExitGlyph(), 0);
        // Pressing it again only closes it.
        (form().*c.click)();
        EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenNone);
        EXPECT_EQ(form().height(), Collapsed);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(form().ExitGlyph(), 0);
    }

    // One panel at a time: opening another closes the first.
    form().sbCMYHLSClick();
    form().sbProtectClick();
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenProtect);
    EXPECT_FALSE(form().pnCMYHLS->isVisible());
    EXPECT_FALSE(form().sbCMYHLS->isChecked());
    EXPECT_TRUE(form().sbProtect->isChecked());

    // The chart keeps the height and the glyph; without a chart window it
    // only records its state.
    form().SetExitGlyph(1);
    form().sbChartClick();
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenChart);
    EXPECT_EQ(form().height(), Collapsed);
    EXPECT_EQ(form().ExitGlyph(), 1);

    form().sbLibraryClick();
    // The exit button closes whichever panel is open and ends with glyph 1, unlike a second press
    // of the panel's own button, which ended with glyph 0 in the loop above.
    form().SpeedButtonExitClick();
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenNone);
    EXPECT_EQ(form().height(), Collapsed);
    EXPECT_EQ(form().ExitGlyph(), 1);
    EXPECT_FALSE(form().EditorOpen);
}

// A change of depth closes the colour editor but leaves the library open. Protecting and
// rearranging work on palette indices, so their buttons are enabled for 8 bits and disabled for
// 24.
TEST_F(PaletteFormTest, BitDepthKeepsOnlyTheLibraryPanelAndGatesProtectAndRearrange)
{
    form().sbLibraryClick();
    form().UpdateForBitDepth(24);
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenLibrary);
    EXPECT_FALSE(form().sbProtect->isEnabled());
    EXPECT_FALSE(form().sbRearrange->isEnabled());

    form().sbCMYHLSClick();
    form().UpdateForBitDepth(8);
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenNone);
    EXPECT_EQ(form().height(), Collapsed);
    EXPECT_TRUE(form().sbProtect->isEnabled());
    EXPECT_TRUE(form().sbRearrange->isEnabled());
}

// The stored number selects the editor: 2 opens HLS and 7 opens RGB, while 3 and 1 both open CMY.
// Closing writes the mode back, so ReadColorMode then returns the editor that was actually open.
TEST_F(PaletteFormTest, ColourModeIsReadOnOpeningAndWrittenOnClosing)
{
    struct Case {
        int stored;
        int opened;
    };
    for (const Case c : { Case { 2, TPaletteForm::OpenHLS }, Case { 7, TPaletteForm::OpenRGB },
             Case { 3, TPaletteForm::OpenCMY }, Case { 1, TPaletteForm::OpenCMY } }) {
        SCOPED_TRACE(c.stored);
        {
            // The inner block ends the ini object's life before the form opens the same file, and
            // UpdateFile makes sure the value is on disk by then.
            platform::TIniFile ini(TPaletteForm::PaletteIniFile());
            ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("ColorMode"), c.stored);
            ASSERT_TRUE(ini.UpdateFile());
        }
        form().sbCMYHLSClick();
        EXPECT_EQ(form().OpenPanel, c.opened);
        EXPECT_TRUE(form().EditorOpen);
        form().sbCMYHLSClick();
        EXPECT_FALSE(form().EditorOpen);
        EXPECT_EQ(TPaletteForm::ReadColorMode(), c.opened);
    }
    // Switching editors by the menu is remembered too.
    form().sbCMYHLSClick();
    form().ShowRGBEditor();
    // RGB has spin boxes of its own, whereas CMY and HLS share A, B and C. Switching therefore has
    // to hide one set and show the other.
    EXPECT_TRUE(form().rzSpinEditRed->isVisible());
    EXPECT_FALSE(form().rzSpinEditA->isVisible());
    form().SpeedButtonExitClick();
    EXPECT_EQ(TPaletteForm::ReadColorMode(), TPaletteForm::OpenRGB);
}

TEST_F(PaletteFormTest, ProtectSelectionSetsFlagsModeAndRoundTripsThroughMainIni)
{
    // The flag is set before the panel opens, because opening is what loads the already protected
    // entries into the selector.
    doc.DesignPalette().GetColorData(12).SetProtect(true);
    form().sbProtectClick();
    // The entries already protected are in the selector.
    ASSERT_EQ(form().ColorSelectorProtect->GetCount(), 1);
    // The low byte of a selector code is the palette index, so the mask is needed before
    // comparing.
    EXPECT_EQ(form().ColorSelectorProtect->GetCode(0) & 0xFF, 12);
    // Cells chosen while the panel is open join it.
    doc.Grid().SetChoiceIndex(5);
    doc.Grid().SetChoiceIndex(9);
    EXPECT_EQ(form().ColorSelectorProtect->GetCount(), 3);

    // O.K. writes the selection to the palette as a whole: entries in the selector get the flag
    // and the others lose it. It also sets the document's protect mode, saves the selection and
    // closes the panel.
    form().rzbtProtectClick();

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(doc.DesignPalette().GetColorData(i).GetProtect(), i == 5 || i == 9 || i == 12) << i;
    EXPECT_EQ(doc.Form->Protect, 1);
    EXPECT_EQ(form().OpenPanel, TPaletteForm::OpenNone);
    EXPECT_EQ(form().height(), Collapsed);
    // Closing saved the selector and emptied it.
    EXPECT_EQ(form().ColorSelectorProtect->GetCount(), 0);
    const platform::TIniFile main(TPaletteForm::MainIniFile());
    EXPECT_EQ(main.ReadInteger(QStringLiteral("ProtectColor"), QStringLiteral("Count"), 0), 3);

    // "bef" brings the saved selection back after "-" emptied it.
    form().sbProtectClick();
    form().SpeedButtonProtectNewClick();
    EXPECT_EQ(form().ColorSelectorProtect->GetCount(), 0);
    form().SpeedButtonProtectBeforeClick();
    ASSERT_EQ(form().ColorSelectorProtect->GetCount(), 3);
    // The saved order is kept: 12 comes first because it was loaded on opening, before 5 and 9
    // were chosen.
    EXPECT_EQ(form().ColorSelectorProtect->GetCode(0) & 0xFF, 12);

    // O.K with an empty selection clears every flag and the mode.
    form().SpeedButtonProtectNewClick();
    form().rzbtProtectClick();
    for (int i = 0; i < 256; ++i)
        EXPECT_FALSE(doc.DesignPalette().GetColorData(i).GetProtect()) << i;
    EXPECT_EQ(doc.Form->Protect, 0);
}

TEST_F(PaletteFormTest, ProtectAllCollectsTheColoursOfTheWorkArea)
{
    // Index 3 fills columns 0 to 9 and index 4 the rest of rows 0 to 4, while index 6 appears only
    // from row 5 down. The work area covers 20 by 5 pixels, so it holds 3 and 4 but not 6.
    doc.Paint([](int32_t x, int32_t y, uint8_t* p) { *p = uint8_t(x < 10 ? 3 : y < 5 ? 4 : 6); });
    ASSERT_TRUE(doc.Form->WorkArea->SetRegionHandle(QRegion(0, 0, 20, 5)));
    form().sbProtectClick();
    form().SpeedButtonProtectAllClick();
    std::vector<int> codes;
    for (int k = 0; k < form().ColorSelectorProtect->GetCount(); ++k)
        codes.push_back(form().ColorSelectorProtect->GetCode(k) & 0xFF);
    EXPECT_EQ(codes, (std::vector<int> { 3, 4 }));
}

// Index 0 has the corner cell to itself, and the others run 16 to a row from column 1. The column
// is (index - 1) % 16 + 1 and the row (index - 1) / 16: for 251 that is 250 % 16 + 1 = 11 and 250
// / 16 = 15.
TEST(ColorChartTest, ChosenIndexSelectsItsChartCell)
{
    struct Case {
        int index, column, row;
    };
    TColorChartForm chart;
    for (const Case c : { Case { 0, 0, 0 }, Case { 1, 1, 0 }, Case { 16, 16, 0 }, Case { 17, 1, 1 },
             Case { 32, 16, 1 }, Case { 251, 11, 15 } }) {
        chart.SelectColor(c.index);
        EXPECT_EQ(chart.ColorChartGrid->currentColumn(), c.column) << c.index;
        EXPECT_EQ(chart.ColorChartGrid->currentRow(), c.row) << c.index;
    }
}

// Hue is in degrees, lightness and saturation in percent, each rounded to the nearest whole
// number. For 10, 20, 30 the lightness is 40 / 510 = 7.84 %, shown as 8, the saturation is 20 / 40
// = 50 %, and the hue is 240 - 30 = 210.
TEST(PaletteHLSTest, EditorValuesRoundHueLightnessAndSaturation)
{
    struct Case {
        uint8_t r, g, b;
        int hue, lightness, saturation;
    };
    const Case cases[] = {
        { 128, 128, 128, 0, 50, 0 },  // grey: hue and saturation 0, lightness kept
        { 0, 0, 0, 0, 0, 0 },  // black
        { 255, 255, 255, 0, 100, 0 },  // white
        { 255, 0, 0, 0, 50, 100 },
        { 0, 128, 255, 210, 50, 100 },  // hue 209.88 rounds up
        { 200, 100, 50, 20, 49, 60 },  // lightness 49.02 rounds down
        { 10, 20, 30, 210, 8, 50 },
    };
    for (const Case& c : cases) {
        // Starting at -1, which is outside each range, exposes an output that was left unset.
        int h = -1, l = -1, s = -1;
        TPaletteForm::HLSEditorValues(c.r, c.g, c.b, h, l, s);
        EXPECT_EQ(h, c.hue) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(l, c.lightness) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(s, c.saturation) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// Filling the spin boxes must not count as an edit. The shown hue of 210 is rounded from 209.88,
// so writing it back could shift the colour and would lose the entry's link to its colour book.
TEST_F(PaletteFormTest, HLSEditorShowsTheRoundedValuesAndLeavesTheEntryAlone)
{
    doc.DesignPalette().SetVQStandardColor(8, 120, 3, 0, 128, 255);
    const TColorData before = doc.DesignPalette().GetColorData(8);
    doc.Grid().SetChoiceIndex(8);
    form().sbCMYHLSClick();
    form().ShowHLSEditor();
    ASSERT_TRUE(form().EditorOpen);
    EXPECT_EQ(form().rzSpinEditA->value(), 210);
    EXPECT_EQ(form().rzSpinEditB->value(), 50);
    EXPECT_EQ(form().rzSpinEditC->value(), 100);
    EXPECT_EQ(form().OriginHue, 210);
    // Showing the colour records nothing and keeps the book colour.
    EXPECT_TRUE(doc.DesignPalette().GetColorData(8).IsSame(before));
    EXPECT_TRUE(form().ColorUndoList.empty());
    EXPECT_EQ(doc.Form->Undo->Count(), 0);
}

// One record covers a run of edits to the same entry: the first change saves the entry as it was
// and pushes one palette step on the document's history. Undo then restores the whole entry, its
// book data as well as its RGB.
TEST_F(PaletteFormTest, FirstEditPushesOneRecordAndUndoRestoresTheEntry)
{
    doc.DesignPalette().SetVQDezudezColor(6, 1002, 7, 40, 50, 60);
    const TColorData before = doc.DesignPalette().GetColorData(6);
    doc.Grid().SetChoiceIndex(6);
    form().sbCMYHLSClick();
    ASSERT_EQ(form().OpenPanel, TPaletteForm::OpenCMY);
    EXPECT_EQ(form().rzSpinEditA->value(), 255 - 40);
    EXPECT_TRUE(form().ColorUndoList.empty());
    EXPECT_FALSE(form().sbUndo->isEnabled());

    // The CMY boxes hold 255 minus the channel, A for red and C for blue. Both edits touch entry
    // 6, so they share one record.
    form().rzSpinEditA->setValue(255 - 100);  // red 100
    form().rzSpinEditC->setValue(255 - 90);  // blue 90

    ASSERT_EQ(form().ColorUndoList.size(), 1u);
    EXPECT_EQ(form().ColorUndoList[0].first, 6);
    EXPECT_EQ(doc.Form->Undo->Count(), 1);
    EXPECT_EQ(doc.Form->Undo->Entries.back()->Kind, hkPalette);
    const TColorData& edited = doc.DesignPalette().GetColorData(6);
    // Green was not edited and stays at 50. The entry also becomes a plain colour, since it no
    // longer matches the book colour it came from.
    EXPECT_EQ(edited.GetColorRef(), PackRGB(100, 50, 90));
    EXPECT_EQ(edited.GetKind(), ColorKindPlain);
    EXPECT_TRUE(form().sbUndo->isEnabled());
    // The layers took the new colour.
    EXPECT_EQ(doc.Image().Palette[6].red, 100);

    form().sbUndoClick();

    EXPECT_TRUE(doc.DesignPalette().GetColorData(6).IsSame(before));
    EXPECT_TRUE(form().ColorUndoList.empty());
    EXPECT_FALSE(form().sbUndo->isEnabled());
    EXPECT_EQ(form().rzSpinEditA->value(), 255 - 40);  // the editor shows it again
    EXPECT_EQ(doc.Image().Palette[6].red, 40);

    // Undo with nothing left only reloads the editor.
    form().sbUndoClick();
    EXPECT_TRUE(doc.DesignPalette().GetColorData(6).IsSame(before));
}

// Choosing a cell only moves the editor to it. The first edit there adds a record, and further
// edits of the same cell add none, so undo goes back to the colour the cell had when chosen.
TEST_F(PaletteFormTest, ChoosingAnotherCellRecordsNothingAndItsFirstEditRecordsItOnce)
{
    doc.Grid().SetChoiceIndex(3);
    form().sbCMYHLSClick();
    form().ShowRGBEditor();
    form().rzSpinEditRed->setValue(100);
    ASSERT_EQ(form().ColorUndoList.size(), 1u);
    doc.Grid().SetChoiceIndex(9);
    ASSERT_EQ(form().ColorUndoList.size(), 1u);
    form().rzSpinEditGreen->setValue(3);
    ASSERT_EQ(form().ColorUndoList.size(), 2u);
    EXPECT_EQ(form().ColorUndoList[1].first, 9);
    form().rzSpinEditBlue->setValue(4);
    EXPECT_EQ(form().ColorUndoList.size(), 2u);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(9), PackRGB(9, 3, 4));

    // After an undo the next edit is recorded again.
    form().sbUndoClick();
    form().rzSpinEditGreen->setValue(7);
    // The undo had taken the list down to one record, so a count of two proves that this edit
    // saved the entry again. Without that, the next undo would restore entry 3 instead of 9.
    ASSERT_EQ(form().ColorUndoList.size(), 2u);
    form().sbUndoClick();
    EXPECT_EQ(doc.DesignPalette().GetColorRef(9), PackRGB(9, 246, 63));
}

// The second argument of GaugeMouse is the phase: 0 presses, 1 moves and 2 releases. A whole drag
// adds a single undo record, and the release ends it by clearing GaugeDragC.
TEST_F(PaletteFormTest, GaugeDragSetsTheChannelFromThePointer)
{
    doc.Grid().SetChoiceIndex(4);
    form().sbCMYHLSClick();
    VQGauge* cyan = form().PGaugeCyan;
    const int h = cyan->height();
    form().GaugeMouse(cyan, 1, 0);  // a move without a press does nothing
    EXPECT_EQ(doc.DesignPalette().GetColorData(4).GetRed(), 4);
    form().GaugeMouse(cyan, 0, h / 2);
    // The gauge fills from the bottom, so the value is the distance from the lower edge scaled to
    // 255, in whole numbers. With a height of 100, a press at 50 gives 50 * 255 / 100 = 127 cyan
    // and so red 128.
    const int value = (h - h / 2) * 255 / h;
    EXPECT_EQ(doc.DesignPalette().GetColorData(4).GetRed(), 255 - value);
    form().GaugeMouse(cyan, 2, h + 10);  // below the gauge: 0 cyan
    EXPECT_EQ(doc.DesignPalette().GetColorData(4).GetRed(), 255);
    EXPECT_FALSE(form().GaugeDragC);
    EXPECT_EQ(form().ColorUndoList.size(), 1u);
}

// A user's pick reaches the tool palette once; choices the program makes
// (a palette switch, a choice set in code, a new canvas's reset) are not
// handed on as picks.
TEST_F(PaletteFormTest, AClickOnACellIsHandedOnOnceAndChoicesMadeInCodeAreNot)
{
    std::vector<int> picks;
    form().OnChoiceColorChanged = [&](int index) { picks.push_back(index); };
    TDIB256Palette& grid = doc.Grid();
    // This is the fourth cell of the second visible row, and the point below is its centre. The
    // assertion checks the arithmetic against the grid's own hit test before the click relies on
    // it.
    const int wanted = grid.GetTopIndex() + grid.GetXSquares() + 3;
    const QPoint cell(3 * grid.CellWidth() + grid.CellWidth() / 2, grid.CellHeight() + grid.CellHeight() / 2);
    ASSERT_EQ(grid.MouseCoord(cell.x(), cell.y()), wanted);

    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(picks, std::vector<int> { wanted });
    EXPECT_EQ(grid.GetChoiceIndex(), wanted);

    // Three changes made by the program follow the click. The reset moves the choice to 2, setting
    // the palette keeps it there, and the list of picks still holds only the click.
    grid.SetChoiceIndex(12);
    form().ResetChoiceColor();
    form().SetPalette(&doc.DesignPalette());
    EXPECT_EQ(picks, std::vector<int> { wanted });
    EXPECT_EQ(grid.GetChoiceIndex(), 2);
}

// The black goes into the entry at the count, not into the clicked cell five places further on.
// The clicked cell is what gets handed on as the pick, and it becomes the new use colour.
TEST_F(PaletteFormTest, DoubleClickBeyondTheCountAppendsBlackAtTheCount)
{
    int picked = -1;
    form().OnChoiceColorChanged = [&](int i) { picked = i; };
    const int count = doc.DesignPalette().GetColorCount();
    doc.Grid().SetCursorIndex(uint8_t(count + 5));
    // The entry is given another colour first, so that finding it black afterwards proves it was
    // written.
    doc.DesignPalette().SetRGB(count, 9, 9, 9);
    form().DIB256PaletteDblClick();
    EXPECT_EQ(doc.DesignPalette().GetColorRef(count), 0u);
    EXPECT_EQ(picked, count + 5);
    EXPECT_EQ(doc.DesignPalette().GetUseColor(), count + 5);
}

TEST_F(PaletteFormTest, ConversionWithoutBooksWritesThePlainColour)
{
    doc.Grid().SetChoiceIndex(11);
    form().sbCMYHLSClick();
    // The argument carries red in its high byte, 0x12 here, and the entry receives the same
    // channels through PackRGB. The second argument chooses the conversion: 0 takes the colour as
    // it is, 1 looks for a colour-book match.
    const uint32_t result = form().ConvertToBookColor(0x123456, 0);
    EXPECT_EQ(result, 0x123456u);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(11), PackRGB(0x12, 0x34, 0x56));
    // The colour-book conversion without a book window: black, no names.
    form().ConvertToBookColor(0x123456, 1);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(11), 0u);
    // The distance is the sum of the absolute channel differences. Red differs by +1, green by -2
    // and blue by -4, which gives 7; the signs must not cancel out.
    EXPECT_EQ(TPaletteForm::ColorDistance(0x102030, 0x0F2234), 1 + 2 + 4);
}

TEST_F(PaletteFormTest, DescriptionByKindAndUserFlag)
{
    struct Case {
        const char* what;
        std::function<void(TColorData&)> make;
        QString expected;
    };
    // Builds a user colour that carries both a colour name and a library name. For the plain kind
    // the page decides the ending: 38 adds the printer code for number 4, while 0 leaves the two
    // names and a trailing space.
    auto user = [](TColorData& c, uint16_t kind, uint16_t page) {
        c.SetRGB(1, 2, 3);
        c.SetType(uint16_t(kind | ColorFlagUser | ColorFlagColorName | ColorFlagFileName));
        c.Page = page;
        c.Number = 4;
        c.SetColorName(QStringLiteral("Sky"));
        c.SetFileName(QStringLiteral("Lib"));
    };
    const Case cases[] = {
        { "plain", [](TColorData& c) { c.SetRGB(1, 2, 3); }, QString() },
        { "printer", [](TColorData& c) { c.SetPrinterColor(38, 3, 1, 2, 3); },
            TPrinterColor::GetCodeText(38, 3) },
        { "user printer", [&](TColorData& c) { user(c, ColorKindPlain, 38); },
            QStringLiteral("Sky - Lib:(%1)").arg(TPrinterColor::GetCodeText(38, 4)) },
        { "user plain", [&](TColorData& c) { user(c, ColorKindPlain, 0); }, QStringLiteral("Sky - Lib ") },
        { "user kind 5", [&](TColorData& c) { user(c, ColorKindPantone, 3); }, QString() },
        { "standard without book", [](TColorData& c) { c.SetVQStandardColor(5, 6, 1, 2, 3); }, QString() },
    };
    for (const Case& c : cases) {
        TColorData color;
        c.make(color);
        EXPECT_EQ(form().GetColorDescription(color), c.expected) << c.what;
    }
}

TEST_F(PaletteFormTest, RearrangeAsksAndClearsTheUnusedColoursOnYes)
{
    Messages messages(mrYes);
    // Index 9 covers 30 columns of 20 rows, 600 pixels, and index 5 the other 200. They move to
    // entries 2 and 3, so the use colour becomes 3 and entry 10 is among those cleared to white.
    doc.Paint([](int32_t x, int32_t, uint8_t* p) { *p = uint8_t(x < 30 ? 9 : 5); });
    form().sbRearrangeClick();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("Question"));
    EXPECT_EQ(messages.Shown[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    // 9 is used most and comes first; entries above the use colour are white.
    EXPECT_EQ(doc.Pixel(0, 0), 2u);
    EXPECT_EQ(doc.Pixel(35, 0), 3u);
    EXPECT_EQ(doc.DesignPalette().GetUseColor(), 3);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(10), 0xFFFFFFu);
}

// Nine colours are dropped on cell 250, but only 250 and 251 can take one; the other seven are
// discarded and 252 stays as it was. The codes count from 1, so code 1 is Entries[0] with red 0
// and code 2 is Entries[1] with red 10.
TEST(PaletteFormLibraryTest, DroppedLibraryColoursStopAtTheLastCellAndRecordEachEntry)
{
    Document doc(8, 40, 20, 251);
    TPaletteForm& f = *doc.Palette;
    auto form = [&]() -> TPaletteForm& { return f; };
    TUserColorLibForm library;
    UserColorLibForm = &library;
    for (int i = 0; i < 9; ++i) {
        auto entry = std::make_unique<TColorData>();
        entry->SetRGB(uint8_t(10 * i), 1, 2);
        library.Entries.push_back(std::move(entry));
    }
    const TColorData before250 = doc.DesignPalette().GetColorData(250);
    const uint32_t before252 = doc.DesignPalette().GetColorRef(252);
    form().DropLibraryColors(250, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    // The library window is a local of this test. The global is cleared before the checks, because
    // a failing ASSERT returns at once and would leave it pointing at a destroyed object.
    UserColorLibForm = nullptr;

    EXPECT_EQ(doc.DesignPalette().GetColorRef(250), PackRGB(0, 1, 2));
    EXPECT_EQ(doc.DesignPalette().GetColorRef(251), PackRGB(10, 1, 2));
    EXPECT_EQ(doc.DesignPalette().GetColorRef(252), before252);
    // Each overwritten entry is on the undo list, so undo gives it back.
    ASSERT_EQ(form().ColorUndoList.size(), 2u);
    EXPECT_EQ(form().ColorUndoList[0].first, 250);
    EXPECT_EQ(form().ColorUndoList[1].first, 251);
    // Each overwritten entry has its own record, so it takes two undos to get back to 250, which
    // was recorded first.
    form().sbUndoClick();
    form().sbUndoClick();
    EXPECT_TRUE(doc.DesignPalette().GetColorData(250).IsSame(before250));
}

// A right click takes the cell under the pointer as the use colour on a 24-bit design and leaves
// the use colour alone on an 8-bit one. In both cases the choice stays at 4 and ColorUntouched
// ends up false.
TEST(PaletteFormFullColourTest, RightClickSetsTheUseColourOnlyOnFullColourDesigns)
{
    for (int bpp : { 24, 8 }) {
        Document doc(bpp, 20, 10);
        TPaletteForm& form = *doc.Palette;
        doc.Grid().SetChoiceIndex(4);
        const int use = doc.DesignPalette().GetUseColor();
        const int cell = doc.Grid().MouseCoord(1, 1);
        form.DIB256PaletteMouseDown(Qt::RightButton, 1, 1);
        EXPECT_EQ(doc.Grid().GetChoiceIndex(), 4) << bpp;
        EXPECT_EQ(doc.DesignPalette().GetUseColor(), bpp == 8 ? use : cell) << bpp;
        EXPECT_FALSE(form.ColorUntouched);
    }
}

} // namespace
