// The pen window driven through its controls: kinds and heights, collapse and
// expand, the size edit and track bar, pressure, the kasuri window, the
// colour spread, the colour selection's "Pen.Ini", the brush line on a real
// document and the help movie.
#include "PenTestSupport.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/ErrorLog.h"
#include "foundation/Tablet.h"
#include "imaging/SarvikRandom.h"
#include "pens/ColourSpread.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "platform/IniFile.h"
#include "platform/RegistryIniFile.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Records what the pen window passes to its kasuri window and counts how many windows are built
// and destroyed. Its height of 120 matters, because the pen window adds it to its own height.
class FakeKasuri : public TKasuriWindow {
public:
    explicit FakeKasuri(QWidget* owner) : TKasuriWindow(owner)
    {
        resize(204, 120);
        ++made;
    }
    ~FakeKasuri() override { ++freed; }
    void InitKasuri(int32_t p, int32_t b) override
    {
        points = p;
        branches = b;
    }
    void PenColorChanged() override { ++colourChanges; }

    int32_t points = 0, branches = 0, colourChanges = 0;
    // Static counters can still be read after the window they count is gone. They carry over
    // between tests, so SetUp sets them back to zero.
    static inline int made = 0, freed = 0;
};

// Answers the questions the pen window asks of the Draw tool and keeps what it is told, so a test
// can read both sides. The taper changes only through TaperLabelClick, which toggles it; a pen
// window that wants it off has to check TaperOn before it clicks.
class FakeDrawTool : public TPenDrawTool {
public:
    bool StartSizeVisible() override { return true; }
    void SetStartSize(int32_t size) override { startSize = size; }
    void ReselectFunction() override { ++reselections; }
    bool RepaintSuppressed() override { return suppress; }
    bool TaperOn() override { return taper; }
    void TaperLabelClick() override { taper = !taper; }
    void SetPressureEnabled(bool enabled) override { pressureEnabled = enabled; }

    int32_t startSize = 0;
    int reselections = 0;
    bool suppress = false;
    bool taper = false;
    bool pressureEnabled = true;
};

// Holds the pen window under test together with the globals it reaches. The factory is replaced
// before a test can build a window, so choosing kasuri makes a FakeKasuri.
class PenWindow : public PenDocument {
protected:
    void SetUp() override
    {
        PenDocument::SetUp();
        FakeKasuri::made = FakeKasuri::freed = 0;
        KasuriWindowFactory = [](QWidget* owner) { return new FakeKasuri(owner); };
    }
    void TearDown() override
    {
        // The pen window goes before the document of the base fixture, which its canvas calls rely
        // on.
        pen.reset();
        KasuriWindowFactory = nullptr;
        PenDrawTool = nullptr;
        PenDocument::TearDown();
    }

    // The new window is built before the assignment destroys the old one, so a second call has
    // both alive for a moment. References from an earlier call are dead afterwards.
    TPenManagerForm& make(TTablet* tablet = nullptr)
    {
        pen = std::make_unique<TPenManagerForm>(nullptr, tablet);
        return *pen;
    }

    // Replaces the size edit's text as typing would.
    static void type(QSpinBox* edit, const QString& text)
    {
        // The text goes into the line edit inside the spin box. The spin box's setValue takes a
        // number and so could not enter raw text such as an empty string.
        edit->findChild<QLineEdit*>()->setText(text);
    }

    std::unique_ptr<TPenManagerForm> pen;
};

// The start size of 12 has to agree in the pen, the edit, the track bar and the drawn shape, since
// each of them shows or holds it separately.
TEST_F(PenWindow, StartsCollapsedWithTheNormalPenOfSize12)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    EXPECT_EQ(PenManagerForm, &p);
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkNormal);
    EXPECT_TRUE(p.sbNormal->isChecked());
    EXPECT_EQ(p.Expanded, 0);
    EXPECT_EQ(p.CollapsedHeight, 85);
    EXPECT_EQ(p.height(), 85);
    EXPECT_EQ(p.Pen->Size, 12);
    EXPECT_EQ(p.rzsePenSize->value(), 12);
    EXPECT_EQ(p.tbDiameter->value(), 12);
    EXPECT_EQ(p.PenShape->size(), QSize(12, 12));
    EXPECT_EQ(p.PenShape->pos(), QPoint(19, 19));  // trunc((50 - 12 + 1) / 2)
    EXPECT_EQ(p.Grade, 2);
    EXPECT_EQ(p.GradeMax, 70);
    EXPECT_EQ(p.seDensity->value(), 3);
    EXPECT_EQ(p.seBristles->value(), 4);
    EXPECT_EQ(p.numedEScale->text(), "150");
    EXPECT_EQ(p.seSpraySize->value(), 50);
    EXPECT_EQ(p.KasuriPoints, 4);
    EXPECT_EQ(p.KasuriBranches, 1);
    EXPECT_FALSE(p.rzcbPressure->isEnabled());  // no tablet
    EXPECT_EQ(p.lbDiameter->text(), "Master Diameter");
    EXPECT_EQ(p.DabCallbackData, &p);
}

TEST_F(PenWindow, ATabletThatIsNotOpenGetsAMaximumOfOne)
{
    TTablet tablet;
    tablet.MaxNPressure = 0;
    TPenManagerForm& p = make(&tablet);
    EXPECT_TRUE(p.rzcbPressure->isEnabled());
    // The constructor changes the tablet it is given: a maximum of 0 becomes 1. Code that keeps
    // its own copy of the maximum from before would disagree with it.
    EXPECT_EQ(tablet.MaxNPressure, 1u);
    p.rzcbPressure->setChecked(true);
    EXPECT_EQ(p.Pen->PressureOn, 1);
    p.rzcbPressure->setChecked(false);
    EXPECT_EQ(p.Pen->PressureOn, 0);
}

TEST_F(PenWindow, SizeEditAndTrackBarFollowEachOtherWithinOneToFifty)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    FakeDrawTool draw;
    PenDrawTool = &draw;
    struct Row {
        QString typed;
        int size;
    };
    // Each row differs in size from the row before it, and the first differs from the starting 12,
    // so a control that missed an update cannot pass on a left-over value. \"0\" and \"60\" show
    // the limits of 1 and 50.
    const std::vector<Row> table = { { "0", 1 }, { "60", 50 }, { "7", 7 }, { "50", 50 }, { "1", 1 }, { "33", 33 } };
    for (const Row& row : table) {
        type(p.rzsePenSize, row.typed);
        EXPECT_EQ(p.rzsePenSize->value(), row.size) << row.typed.toStdString();
        EXPECT_EQ(p.Pen->Size, row.size) << row.typed.toStdString();
        EXPECT_EQ(p.tbDiameter->value(), row.size) << row.typed.toStdString();
        EXPECT_EQ(p.PenShape->width(), row.size);
        // The Draw tool is told the clamped size, not the typed one: 50 for \"60\".
        EXPECT_EQ(draw.startSize, row.size);
    }
    EXPECT_GT(canvas.zoomChanges, 0);

    p.tbDiameter->setValue(20);
    EXPECT_EQ(p.rzsePenSize->value(), 20);
    EXPECT_EQ(p.Pen->Size, 20);
    EXPECT_EQ(p.PenShape->pos(), QPoint(15, 15));  // trunc(31 / 2)

    // An empty edit is left alone until it holds text.
    type(p.rzsePenSize, "");
    EXPECT_EQ(p.Pen->Size, 20);

    // The shortcut steps go through GetPenSize and SetPenSize.
    p.SetPenSize(p.GetPenSize() + 1);
    EXPECT_EQ(p.Pen->Size, 21);
    // SetPenSize clamps as well, so a shortcut that steps past 50 stays there.
    p.SetPenSize(51);
    EXPECT_EQ(p.Pen->Size, 50);
}

TEST_F(PenWindow, TheAirbrushStepsItsSpraySizeInstead)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    p.sbAirBrush->click();
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkAirBrush);
    // With the airbrush chosen, GetPenSize and SetPenSize work on the spray size. The ordinary
    // size edit is disabled and keeps its 12 for when another kind returns.
    EXPECT_EQ(p.GetPenSize(), 50);
    EXPECT_EQ(p.Pen->Size, 50);
    EXPECT_FALSE(p.PenWidthPanel->isVisible() && p.PenWidthPanel->isEnabled());
    EXPECT_FALSE(p.rzsePenSize->isEnabled());
    p.SetPenSize(p.GetPenSize() + 1);
    EXPECT_EQ(p.seSpraySize->value(), 51);
    EXPECT_EQ(p.rzsePenSize->value(), 12);
    // The spray size has its own range of 1 to 500, so 800 becomes 500 where an ordinary pen would
    // stop at 50.
    p.SetPenSize(800);
    EXPECT_EQ(p.GetPenSize(), 500);
    p.SetPenSize(0);
    EXPECT_EQ(p.GetPenSize(), 1);
    p.sbNormal->click();
    // Leaving the airbrush has to put the size edit's value back into the pen; otherwise the
    // normal pen would paint with the spray size.
    EXPECT_EQ(p.Pen->Size, 12);
    EXPECT_TRUE(p.rzsePenSize->isEnabled());
}

TEST_F(PenWindow, ShapeTogglesBetweenRoundAndSquare)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    const int before = canvas.zoomChanges;
    // The two clicks go to different widgets, first the panel and then the shape drawn in it, and
    // each must toggle the shape exactly once. If one click were handled by both widgets, the
    // shape would end where it began.
    QTest::mouseClick(p.PenWidthPanel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(p.Pen->Shape, 1);
    EXPECT_EQ(p.PenShape->Shape(), TShape::stRectangle);
    EXPECT_TRUE(p.PenWidthPanel->toolTip().startsWith("Square"));
    QTest::mouseClick(p.PenShape, Qt::LeftButton);
    EXPECT_EQ(p.Pen->Shape, 0);
    EXPECT_EQ(p.PenShape->Shape(), TShape::stCircle);
    EXPECT_TRUE(p.PenWidthPanel->toolTip().startsWith("Circle"));
    // Each toggle must reach the canvas at least once; more notices than two are allowed.
    EXPECT_GE(canvas.zoomChanges, before + 2);
}

TEST_F(PenWindow, ExpandedHeightsFollowTheKind)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    // The second argument is the collapse flag: false expands the window and true collapses it.
    p.CollapsePanels(p.sbBtnUp, false);
    ASSERT_EQ(p.Expanded, 1);
    struct Row {
        QToolButton* button;
        int kind;
        int height;
        QFrame* panel;
    };
    // EtcPanel 92 + 105, ScrapePanel 25; airbrush 159; water 88; mask 53.
    const std::vector<Row> table = {
        { p.sbNormal, TPenManagerForm::pkNormal, 172, p.EtcPanel },
        { p.sbAirBrush, TPenManagerForm::pkAirBrush, 250, p.AirBrushPanel },
        { p.sbCrayon, TPenManagerForm::pkCrayon, 196, p.EtcPanel },
        { p.sbMask, TPenManagerForm::pkMask, 144, p.MaskPanel },
        { p.sbScratch, TPenManagerForm::pkScratchItem, 172, p.EtcPanel },
    };
    // A Qt child widget counts as visible only when its window is shown, so the panel checks below
    // need this.
    p.show();
    for (const Row& row : table) {
        row.button->click();
        EXPECT_EQ(p.PenKind, row.kind) << row.kind;
        EXPECT_EQ(p.height(), row.height) << row.kind;
        EXPECT_TRUE(row.panel->isVisible()) << row.kind;
    }
    EXPECT_FALSE(p.ScrapePanel->isVisible()) << "nothing paints with bristles or scale";
    EXPECT_FALSE(p.DensPanel->isVisible());
    p.sbCrayon->click();
    EXPECT_TRUE(p.DensPanel->isVisible());

    p.sbBtnUp->click();
    EXPECT_EQ(p.Expanded, 0);
    EXPECT_EQ(p.BtnUpGlyph, 0);
    EXPECT_EQ(p.height(), 85);
    // Crayon was the last kind chosen, so expanding again must return to 196 and not to the normal
    // pen's 172.
    p.sbBtnUp->click();
    EXPECT_EQ(p.Expanded, 1);
    EXPECT_EQ(p.BtnUpGlyph, 1);
    EXPECT_EQ(p.height(), 196);

    // Water needs a full-colour canvas; on an 8-bit one the pen falls back to Normal.
    EXPECT_FALSE(p.sbWater->isEnabled());
    // The disabled button cannot be clicked, so the field is set directly, and InitType has to
    // notice that the kind does not suit the canvas.
    p.PenKind = TPenManagerForm::pkWater;
    p.InitType(nullptr);
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkNormal);
    EXPECT_TRUE(p.sbNormal->isChecked());
}

TEST_F(PenWindow, WaterOnAFullColourCanvasKeepsTheBackgroundComposite)
{
    // At 24 bits the controls change places: water becomes available, while the colour selection
    // and the grade edit are switched off.
    makeDocument(10, 10, 24);
    TPenManagerForm& p = make();
    p.CollapsePanels(p.sbBtnUp, false);
    EXPECT_TRUE(p.sbWater->isEnabled());
    EXPECT_FALSE(p.rzckColorSelect->isEnabled());
    EXPECT_FALSE(p.numedEGrade->isEnabled());
    p.sbWater->click();
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkWater);
    EXPECT_EQ(p.height(), 179);
    // The water kind holds bit 4 of BackReasons for as long as it is chosen. Another kind must
    // clear that bit on the way in, or the view would go on keeping the composite for nobody.
    EXPECT_TRUE(view->BackReasons & 4);
    p.sbNormal->click();
    EXPECT_FALSE(view->BackReasons & 4);
}

TEST_F(PenWindow, KasuriKeepsOneWindowAndGivesPressureBackWhenLeft)
{
    makeDocument(10, 10);
    TTablet tablet;
    TPenManagerForm& p = make(&tablet);
    FakeDrawTool draw;
    PenDrawTool = &draw;
    // Choosing the item does several things at once: it builds the window, hands it the 4 points
    // and 1 branch, expands the collapsed pen window to 92 + 120 = 212 and takes pressure away.
    p.subKasuriItem->trigger();
    ASSERT_NE(KasuriForm, nullptr);
    auto* kasuri = static_cast<FakeKasuri*>(KasuriForm);
    EXPECT_EQ(kasuri->points, 4);
    EXPECT_EQ(kasuri->branches, 1);
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkKasuri);
    EXPECT_EQ(p.ScratchGlyph, 1);
    EXPECT_EQ(p.Expanded, 1);
    EXPECT_EQ(p.height(), 92 + 120);
    EXPECT_FALSE(p.rzcbPressure->isEnabled());
    EXPECT_FALSE(p.rzcbPressure->isChecked());
    EXPECT_EQ(draw.reselections, 1);

    // A second trigger finds the kasuri window already there and keeps it, so the made count stays
    // at 1 and the pointer is the same.
    p.subKasuriItem->trigger();
    EXPECT_EQ(FakeKasuri::made, 1);
    EXPECT_EQ(KasuriForm, kasuri);
    // The scratch button repeats the item chosen last.
    p.sbScratch->click();
    EXPECT_EQ(FakeKasuri::made, 1);
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkKasuri);

    p.sbNormal->click();
    EXPECT_EQ(KasuriForm, nullptr);
    // Leaving by another kind destroys the window at once, with no event processing in between.
    EXPECT_EQ(FakeKasuri::freed, 1);
    EXPECT_TRUE(p.rzcbPressure->isEnabled());

    p.subKasuriItem->trigger();
    p.subScratchItem->trigger();
    // This is the second window to be freed. The scratch item also turns pressure on, in the box
    // and in the pen, besides enabling the box again.
    EXPECT_EQ(KasuriForm, nullptr);
    EXPECT_EQ(p.PenKind, TPenManagerForm::pkScratchItem);
    EXPECT_EQ(p.ScratchGlyph, 0);
    EXPECT_TRUE(p.rzcbPressure->isEnabled());
    EXPECT_TRUE(p.rzcbPressure->isChecked());
    EXPECT_EQ(p.Pen->PressureOn, 1);

    // Its own close box frees it too.
    p.subKasuriItem->trigger();
    ASSERT_NE(KasuriForm, nullptr);
    KasuriForm->close();
    EXPECT_EQ(KasuriForm, nullptr);
    // Closing clears KasuriForm immediately, but the object itself goes by a deferred delete. No
    // event loop runs here, so the posted event is delivered by hand before the count reaches 3:
    // one freed by Normal, one by Scratch and one by the close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakeKasuri::freed, 3);
}

TEST_F(PenWindow, CollapsingTakesTheSpreadAndTheColourSelectionOff)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    p.CollapsePanels(p.sbBtnUp, false);
    EXPECT_TRUE(p.rzckColorSpread->isChecked());
    // The check box and the ColorSpread field are separate state. After the collapse below the box
    // is checked while the field is 0, so code that needs to know whether a spread is active must
    // read the field.
    EXPECT_EQ(p.ColorSpread, 1);
    p.rzckColorSelect->setChecked(true);
    EXPECT_EQ(p.ColorSelectMode, 2);
    p.CollapsePanels(p.sbBtnUp, true);
    EXPECT_EQ(p.ColorSpread, 0);
    EXPECT_EQ(p.ColorSelectMode, 0);
    EXPECT_FALSE(p.rzckColorSelect->isChecked());
    EXPECT_TRUE(p.rzckColorSpread->isChecked());  // unchecking while collapsed checks it again
    EXPECT_EQ(p.SpreadMade, 0);
}

TEST_F(PenWindow, MaskPenMakesTheCanvasMaskOrReportsMemory)
{
    makeDocument(10, 10);
    TPenManagerForm& p = make();
    p.sbMask->click();
    EXPECT_EQ(canvas.maskCreations, 1);
    EXPECT_TRUE(canvas.maskAvailable);
    EXPECT_TRUE(canvas.maskShown);
    EXPECT_FALSE(p.rzckDelete->isChecked());

    p.sbNormal->click();
    EXPECT_FALSE(canvas.maskShown);
    canvas.maskCanBeMade = false;
    canvas.maskAvailable = false;
    // Taken after the normal pen has set its own options, so the comparison below shows that the
    // failed mask set-up did not touch them.
    const int options = canvas.penOptions;
    p.sbMask->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], GetMessageText(ErrNoMemory));
    EXPECT_FALSE(canvas.maskAvailable);
    EXPECT_EQ(canvas.penOptions, options);  // the rest of the set-up is skipped
    // The failure is reported twice, in a message and in the error log file.
    EXPECT_TRUE(QFile::exists(ErrorLogFileName()));
}

// ---- colour spread ------------------------------------------------------------

class PenSpread : public PenWindow {
protected:
    // Makes a fresh document and an expanded pen window whose palette has black at 3 and white at
    // 7. A run is added just after useColor, so that argument decides both where it starts and how
    // much room is left.
    TPenManagerForm& expandedNormal(uint16_t useColor)
    {
        makeDocument(20, 5);
        form->Palette->SetRGB(3, 0, 0, 0);
        form->Palette->SetRGB(7, 255, 255, 255);
        form->Palette->SetUseColor(useColor);
        TPenManagerForm& p = make();
        p.FormChange(form->Palette.get());
        p.CollapsePanels(p.sbBtnUp, false);
        return p;
    }
};

TEST_F(PenSpread, ChosenColoursFillTheSwatchesInTurnAndUncheckingMakesTheRun)
{
    TPenManagerForm& p = expandedNormal(100);
    EXPECT_EQ(p.lGrade->text(), "(2 - 70)");
    p.ChoiceColorChanged(3);
    EXPECT_EQ(p.FirstColor, 3);
    // NextShape says which swatch takes the next palette colour: 0 is the first and 1 the second.
    // It switches after each colour, so two clicks fill both ends.
    EXPECT_EQ(p.NextShape, 1);
    EXPECT_EQ(p.shSecond->PenColor(), 0x0000FFu);  // the red frame moved on
    p.ChoiceColorChanged(7);
    EXPECT_EQ(p.SecondColor, 7);
    EXPECT_EQ(p.shSecond->BrushColor(), 0xFFFFFFu);
    EXPECT_EQ(p.NextShape, 0);

    p.numedEGrade->setText("5");
    EXPECT_EQ(p.Grade, 5);
    // Unchecking the box is what makes the run. With 100 colours in use and a grade of 5 it fills
    // 101 to 105, and the first and second colours move from 3 and 7 to the ends of that run.
    p.rzckColorSpread->setChecked(false);
    EXPECT_EQ(p.SpreadMade, 1);
    EXPECT_EQ(p.ColorSpread, 1);
    EXPECT_EQ(p.FirstColor, 101);
    EXPECT_EQ(p.SecondColor, 105);
    EXPECT_EQ(form->Palette->GetUseColor(), 105);
    // Entry 103 is two of the four steps from black to white: 255 * 2 / 4 = 127.5, cut to 127, or
    // 7F in each channel.
    EXPECT_EQ(form->Palette->GetColorRef(103), 0x7F7F7Fu);
    EXPECT_EQ(p.lGrade->text(), "(2 - 70)");
    EXPECT_EQ(canvas.paletteRefreshes, 1);
    EXPECT_TRUE(messages.isEmpty());

    // Once made, palette clicks no longer change the swatches.
    p.ChoiceColorChanged(9);
    EXPECT_EQ(p.FirstColor, 101);
    EXPECT_EQ(p.shFirst->BrushColor(), 0u);

    // Checking it again waits for colours; the Enter rule caps the grade.
    p.numedEGrade->setText("99");
    p.rzckColorSpread->setChecked(true);
    // Checking the box clears SpreadMade, which lets palette clicks fill the swatches again.
    EXPECT_EQ(p.SpreadMade, 0);
    EXPECT_EQ(p.Grade, 70);
    EXPECT_EQ(p.numedEGrade->text(), "70");
    EXPECT_EQ(p.GradeMax, 70);
    p.ChoiceColorChanged(9);
    EXPECT_EQ(p.FirstColor, 9);
    // With 105 colours now in use there is still room for more than 70, so the upper limit does
    // not shrink.
    EXPECT_EQ(p.GradeMax, 70);
}

TEST_F(PenSpread, SameColoursOrACollapsedWindowCheckTheBoxAgain)
{
    TPenManagerForm& p = expandedNormal(100);
    p.ChoiceColorChanged(3);
    // Both swatches get colour 3. A run between equal ends is refused: the box checks itself again
    // and the palette keeps its 100 colours.
    p.ChoiceColorChanged(3);
    p.rzckColorSpread->setChecked(false);
    EXPECT_TRUE(p.rzckColorSpread->isChecked());
    EXPECT_EQ(p.SpreadMade, 0);
    EXPECT_EQ(form->Palette->GetUseColor(), 100);
}

TEST_F(PenSpread, ClickingTheSecondSwatchSendsTheNextColourThere)
{
    TPenManagerForm& p = expandedNormal(100);
    // A click on a swatch overrides the usual turn, so the first colour chosen goes to the second
    // swatch. The red frame marks whichever swatch is next.
    QTest::mouseClick(p.shSecond, Qt::LeftButton);
    EXPECT_EQ(p.NextShape, 1);
    EXPECT_EQ(p.shSecond->PenColor(), 0x0000FFu);
    EXPECT_EQ(p.shFirst->PenColor(), 0u);
    p.ChoiceColorChanged(7);
    EXPECT_EQ(p.SecondColor, 7);
    EXPECT_EQ(p.shSecond->BrushColor(), 0xFFFFFFu);
    QTest::mouseClick(p.shFirst, Qt::LeftButton);
    EXPECT_EQ(p.NextShape, 0);
}

TEST_F(PenSpread, AShortPaletteShortensTheRunAndAFullOneTurnsTheTaperOff)
{
    {
        TPenManagerForm& p = expandedNormal(200);
        p.ChoiceColorChanged(3);
        p.ChoiceColorChanged(7);
        // Runs end at entry 251 at the latest: 251 - 200 leaves 51 entries, below the usual limit
        // of 70.
        EXPECT_EQ(p.GradeMax, 51);
        EXPECT_EQ(p.lGrade->text(), "(2 - 51)");
        p.numedEGrade->setText("70");
        p.rzckColorSpread->setChecked(false);
        // The typed 70 is cut to 51 when the run is made. The run still goes in, ending at 251,
        // and the message tells the user that it is shorter than asked.
        EXPECT_EQ(p.Grade, 51);
        EXPECT_EQ(p.numedEGrade->text(), "51");
        EXPECT_EQ(p.SecondColor, 251);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], GetMessageText(InfoNoPaletteRoom));
    }
    // Closing the block ends the use of the first window's reference, which the second
    // expandedNormal call makes invalid. The messages are emptied so that the next count starts
    // from zero.
    messages.clear();
    FakeDrawTool draw;
    draw.taper = true;
    PenDrawTool = &draw;
    TPenManagerForm& p = expandedNormal(251);
    p.ChoiceColorChanged(3);
    p.ChoiceColorChanged(7);
    // All entries up to 251 are in use, so the room is 0 and no run can be made. The palette stays
    // as it was, and the taper and the pressure setting are both switched off in the Draw tool.
    EXPECT_EQ(p.GradeMax, 0);
    p.rzckColorSpread->setChecked(false);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], GetMessageText(InfoNoPaletteRoom));
    EXPECT_EQ(form->Palette->GetUseColor(), 251);
    EXPECT_FALSE(draw.taper);
    EXPECT_FALSE(draw.pressureEnabled);
    // Even with no room the grade stays at 2 or more, the lower end of its range.
    EXPECT_GE(p.Grade, 2);
}

TEST_F(PenSpread, UndoFindsTheEndsAgainAndAppendsTheRun)
{
    TPenManagerForm& p = expandedNormal(100);
    p.ChoiceColorChanged(3);
    p.ChoiceColorChanged(7);
    p.numedEGrade->setText("3");
    p.rzckColorSpread->setChecked(false);
    ASSERT_EQ(p.SecondColor, 103);
    // An undo took the run back out of the palette.
    form->Palette->SetUseColor(100);
    form->Palette->SetRGB(101, 1, 1, 1);
    form->Palette->SetRGB(103, 1, 1, 1);
    // The arguments are the first and second entries of the lost run and the count before it. The
    // run goes back to 101 to 103, and the count in use returns to 103.
    p.RestoreFirstSecondColors(101, 103, 100);
    EXPECT_EQ(p.FirstColor, 101);
    EXPECT_EQ(p.SecondColor, 103);
    EXPECT_EQ(form->Palette->GetUseColor(), 103);
    EXPECT_EQ(form->Palette->GetColorRef(101), 0u);
    EXPECT_EQ(form->Palette->GetColorRef(103), 0xFFFFFFu);
    // The image history reaches the same colours through its interface.
    EXPECT_EQ(PenColours, &p);
    EXPECT_EQ(PenColours->FirstPenColour(), 101);
    EXPECT_EQ(PenColours->SecondPenColour(), 103);
}

// ---- colour selection ----------------------------------------------------------

TEST_F(PenWindow, ChosenColoursPersistInPenIni)
{
    makeDocument(10, 10);
    {
        TPenManagerForm& p = make();
        p.SetPalette(form->Palette.get());
        p.CollapsePanels(p.sbBtnUp, false);
        p.rzckColorSelect->setChecked(true);
        p.Selector->AddColor(4);
        p.Selector->AddColor(9);
        // Unchecking the box saves the choice. The window still lives in the fixture's pen when
        // the file is checked below, so the saving does not wait for its destruction.
        p.rzckColorSelect->setChecked(false);
        EXPECT_EQ(p.ColorSelectMode, 0);
    }
    const platform::TIniFile ini(UserDezudezFolder + "/Pen.Ini");
    EXPECT_TRUE(ini.SectionExists("Color"));

    TPenManagerForm& p = make();
    p.SetPalette(form->Palette.get());
    // A new window starts with an empty selection even though the file exists; the saved colours
    // come back only through sbBefore.
    EXPECT_EQ(p.Selector->GetCount(), 0);
    p.sbBefore->click();
    EXPECT_EQ(p.Selector->GetCount(), 2);
    EXPECT_LT(p.Selector->GetNumber(4), 255);
    EXPECT_LT(p.Selector->GetNumber(9), 255);
    // Emptying the selection here matters for the next step: the count of 2 after the rename can
    // only come from reading the file again.
    p.sbNew->click();
    EXPECT_EQ(p.Selector->GetCount(), 0);

    // A file that only exists under the other spelling is read as well.
    ASSERT_TRUE(QFile::rename(UserDezudezFolder + "/Pen.Ini", UserDezudezFolder + "/Pen.ini"));
    p.sbBefore->click();
    EXPECT_EQ(p.Selector->GetCount(), 2);

    p.sbBlock->click();
    EXPECT_EQ(p.sbBlock->toolTip(), CommonStrings.GetString(13));
    p.sbBlock->click();
    EXPECT_EQ(p.sbBlock->toolTip(), CommonStrings.GetString(14));
}

// ---- the brush line on a document ------------------------------------------------

TEST_F(PenWindow, BrushLinePaintsThroughThePenKindAndRepaintsItsSegment)
{
    makeDocument(30, 12);
    TPenManagerForm& p = make();
    p.SetPalette(form->Palette.get());
    p.PenWidthPanelClick();  // square stamps: easy to count
    p.DrawBrushLine(5, 5, 8, 5, 1, 1, 0, 1, 9);
    auto image = pixels();
    // Both end points are painted, so a line from column 5 to 8 with size 1 gives four pixels.
    EXPECT_EQ(std::count(image[5].begin(), image[5].end(), 9), 4);
    EXPECT_EQ(image[5][5], 9);
    EXPECT_EQ(image[5][8], 9);
    ASSERT_EQ(canvas.painted.size(), 1u);
    // The repainted rectangle starts one before the lowest coordinates and ends two after the
    // highest: columns 5 to 8 become 4 to 10, and row 5 becomes 4 to 7.
    EXPECT_EQ(canvas.painted[0], (std::array<int32_t, 4> { 4, 4, 10, 7 }));

    // The Draw tool's repaint-suppress flag keeps the segment from repainting.
    FakeDrawTool draw;
    draw.suppress = true;
    PenDrawTool = &draw;
    p.DrawBrushLine(5, 8, 5, 8, 1, 3, 0, 1, 4);  // a point growing to size 3
    image = pixels();
    EXPECT_EQ(image[7][4], 4);
    EXPECT_EQ(image[8][6], 0);  // square 3 covers columns 3..5
    // Suppression stops only the repaint. The pixels above were written, while the list still
    // holds the one rectangle of the first line.
    EXPECT_EQ(canvas.painted.size(), 1u);
    PenDrawTool = nullptr;

    // Colour spread on an 8-bit image: the value walks from the first to the second colour.
    fill(0);
    p.ColorSpread = 1;
    p.FirstColor = 10;
    p.SecondColor = 13;
    // With the spread on, the colour argument 99 is not used; the four dabs take 10, 11, 12 and
    // 13.
    p.DrawBrushLine(0, 0, 3, 0, 1, 1, 0, 1, 99);
    EXPECT_EQ(pixels()[0][0], 10);
    EXPECT_EQ(pixels()[0][1], 11);
    EXPECT_EQ(pixels()[0][2], 12);
    EXPECT_EQ(pixels()[0][3], 13);

    // The Water and Scratch kinds draw nothing here; the mirror moves the dab.
    fill(0);
    p.ColorSpread = 0;
    p.PenKind = TPenManagerForm::pkScratchItem;
    p.DrawBrushLine(2, 2, 6, 2, 1, 1, 0, 1, 9);
    image = pixels();
    // Every row must still hold 30 zeros, the full width of the document.
    for (const auto& row : image)
        EXPECT_EQ(std::count(row.begin(), row.end(), 0), 30);
    p.PenKind = TPenManagerForm::pkNormal;
    canvas.mirror = true;
    p.DrawBrushLine(2, 2, 2, 2, 0, 1, 0, 1, 9);
    // The document is 30 wide, so column 2 is mirrored to 29 - 2 = 27, and the unmirrored place
    // stays empty.
    EXPECT_EQ(pixels()[2][27], 9);
    EXPECT_EQ(pixels()[2][2], 0);
}

TEST_F(PenWindow, FullColourBrushLineSpreadsWithTheTabletsRange)
{
    makeDocument(8, 1, 24);
    TTablet tablet;
    TPenManagerForm& p = make(&tablet);
    // Set after the window is made, because the constructor may change the tablet's maximum.
    tablet.MaxNPressure = 1023;  // a tablet that is open
    form->Palette->SetRGB(3, 0, 0, 0);
    form->Palette->SetRGB(7, 255, 255, 255);
    p.PenWidthPanelClick();
    p.ColorSpread = 1;
    p.FirstColor = 3;
    p.SecondColor = 7;
    p.DrawBrushLine(0, 0, 2, 0, 1, 1, 0, 1, 0);
    // A row holds three bytes per pixel, so the indexes 0, 3, 6 and 9 are the first bytes of
    // pixels 0 to 3. The line ends at pixel 2, which leaves pixel 3 at 0.
    const auto row = pixels()[0];
    EXPECT_EQ(row[0], 0);
    // The full-colour spread is worked out over the tablet's range rather than by palette entries:
    // 255 * 511 / 1023 is 127.4, cut to 127.
    EXPECT_EQ(row[3], 127);  // the middle of the run, 511 of 1023
    EXPECT_EQ(row[6], 255);
    EXPECT_EQ(row[9], 0);
}

TEST_F(PenWindow, CrayonAndMaskPensThroughTheBrushLine)
{
    makeDocument(40, 40);
    TPenManagerForm& p = make();
    p.SetPalette(form->Palette.get());
    p.sbCrayon->click();
    p.seDensity->setValue(1);
    EXPECT_EQ(p.CrayonDensity, 1);
    type(p.seDensity, "9");
    // The density is clamped to 5 in the edit and in the field the painting uses, so a typed 9
    // cannot get through.
    EXPECT_EQ(p.seDensity->value(), 5);
    EXPECT_EQ(p.CrayonDensity, 5);
    TSarvikRandom::SetSeed(42);
    p.DrawBrushLine(20, 20, 20, 20, 1, 10, 0, 1, 9);
    const auto first = pixels();
    fill(0);
    // The crayon takes its grain from TSarvikRandom. Without the same seed again, the second dab
    // would differ from the first.
    TSarvikRandom::SetSeed(42);
    p.DrawBrushLine(20, 20, 20, 20, 1, 10, 0, 1, 9);
    EXPECT_EQ(pixels(), first);
    int written = 0;
    for (const auto& row : first)
        written += int(std::count(row.begin(), row.end(), 9));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 90);  // round 10 covers 90; the threshold 3000 keeps about a tenth

    auto mask = std::make_unique<TUnionBitmap>();
    const auto quads = greyQuads();
    ASSERT_TRUE(mask->Create(40, 40, quads.data(), 8));
    mask->FillRect(0x01000000, 0, 0, 40, 40);
    // release() gives up the unique_ptr's hold on the bitmap, so from here on the test reaches it
    // only through view->Mask.
    view->SetMask(mask.release());
    p.sbMask->click();
    p.DrawBrushLine(10, 10, 10, 10, 0, 1, 0, 1, 9);
    // The mask pen ignores the colour argument 9 and writes 15; with the delete box checked it
    // writes 0 at the same place.
    EXPECT_EQ(rows(*view->Mask)[10][10], 15);
    p.rzckDelete->setChecked(true);
    p.DrawBrushLine(10, 10, 10, 10, 0, 1, 0, 1, 9);
    EXPECT_EQ(rows(*view->Mask)[10][10], 0);
}

// ---- help movie -----------------------------------------------------------------

TEST_F(PenWindow, HelpMovieNeedsShiftAndAConfiguredPlayer)
{
    TPenManagerForm& p = make();
    QTest::mouseClick(p.sbCrayon, Qt::RightButton);
    // A right click without Shift does nothing at all, not even a message. With Shift it tries to
    // play, and with no folder configured it reports the failure.
    EXPECT_TRUE(messages.isEmpty());
    QTest::mouseClick(p.sbCrayon, Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "can't play screencam movie.");

    // A relative folder is refused as well.
    platform::TRegistryIniFile registry(RegistryRoot);
    registry.WriteString("Directory", "screencam", "player");
    // The setting is written out before the pen window looks for it, because the window does not
    // share this registry object.
    ASSERT_TRUE(registry.UpdateFile());
    p.PlayHelpMovie(0);
    EXPECT_EQ(messages.size(), 2);

    const QString folder = scratch.file("player");
    const QString out = scratch.file("played.txt");
    writeFakeMoviePlayer(folder, out, { "dezudez/pen2.scm" });
    registry.WriteString("Directory", "screencam", folder);
    ASSERT_TRUE(registry.UpdateFile());
    QTest::mouseClick(p.sbNormal, Qt::RightButton, Qt::ShiftModifier);
    // The count stays at 2, so the absolute folder was accepted without a third message.
    EXPECT_EQ(messages.size(), 2);
    // The player reports through a file, so the test has to wait for it. The normal pen's button
    // must ask for pen2.scm below the configured folder.
    EXPECT_EQ(waitForPlayed(out), folder + "|" + folder + "/dezudez/pen2.scm");
}

} // namespace
