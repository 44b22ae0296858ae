// The document window's zoom steps, keyboard zoom, fitting, scrolling, units
// and view buttons.
#include "MainImageTestSupport.h"

#include "views/VQRuler2D.h"

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace mainimagetest;

// Records what the window asks of the overview.
class TestOverview : public TOverviewHook {
public:
    void SetViewLeft(int x) override { left = x; }
    void SetViewTop(int y) override { top = y; }
    void UnitChanged() override { ++unitChanges; }
    void SyncZoom() override { ++syncs; }
    // Both positions start at -1, so a reported position of 0 can be told from no report at all.
    int left = -1;
    int top = -1;
    int unitChanges = 0;
    int syncs = 0;
};

// Gives back one stored rectangle and ignores the pointer it is passed, so a test can mirror the
// view without building a real TReflection.
class TestReflection : public TReflectionHook {
public:
    QRect RangeRect(TReflection*) override { return range; }
    QRect range;
};

class MainImageZoomTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The hook is a global pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture goes away.
        OverviewHook = &overview;
    }
    void TearDown() override
    {
        // A test may have stored the address of a local object here, which is out of scope by now.
        // It is cleared before the base class tears down, so nothing follows it. The check covers
        // a fixture without a window.
        if (form)
            form->Reflection = nullptr;
        WindowFixture::TearDown();
        // The overview hook stays set through the base teardown, so calls made during it still
        // reach a live object.
        OverviewHook = nullptr;
        ReflectionHook = nullptr;
    }
    // The zoom as a fraction: {2, 1} draws one bitmap pixel two view pixels wide, {1, 2} fits two
    // bitmap pixels into one view pixel.
    std::pair<int, int> zoom() { return { view().ZoomIn, view().ZoomOut }; }
    TestOverview overview;
};

TEST(MainImageZoomSteps, KeyStepsFollowTheTableInAndOut)
{
    struct Row {
        int in, out, stepIn, stepOut;
    };
    // A step code packs the new zoom as in * 100 + out, and 0 means no step. From 1:16 a step in
    // gives 112, which is 1:12, and a step out gives 0 because the table ends there. 4:3 has the
    // same neighbours as 4:1, 601 and 301.
    const Row rows[] = { { 1, 16, 112, 0 }, { 1, 12, 108, 116 }, { 1, 8, 106, 112 }, { 1, 6, 104, 108 },
        { 1, 4, 103, 106 }, { 1, 3, 102, 104 }, { 1, 2, 203, 103 }, { 2, 3, 101, 102 }, { 1, 1, 302, 203 },
        { 3, 2, 201, 101 }, { 2, 1, 301, 302 }, { 3, 1, 401, 201 }, { 4, 1, 601, 301 }, { 4, 3, 601, 301 },
        { 6, 5, 801, 401 }, { 8, 1, 1201, 601 }, { 12, 7, 1601, 801 }, { 16, 1, 0, 1201 },
        // Pairs outside the table do not step.
        { 5, 1, 0, 0 }, { 1, 5, 0, 0 }, { 3, 4, 0, 0 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.in << "/" << r.out);
        EXPECT_EQ(TMainImageForm::KeyZoomStep(r.in, r.out, true), r.stepIn);
        EXPECT_EQ(TMainImageForm::KeyZoomStep(r.in, r.out, false), r.stepOut);
    }
}

TEST(MainImageZoomSteps, FittingTakesTheTableEntryAtOrBelowTheRatio)
{
    struct Row {
        int viewWidth, viewHeight, imageWidth, imageHeight, code;
    };
    // The ratios noted beside the rows are view width over image width. The first row gives 1000 /
    // 2000 = 0.5 and so 102, although its heights alone would give 800 / 4000 = 0.2. Ratios beyond
    // the table are held at its ends: 100 gives 1601, 0.01 gives 116.
    const Row rows[] = {
        { 1000, 800, 2000, 4000, 102 },  // 0.5
        { 1000, 800, 3000, 3000, 103 },  // 0.333: nearest 0.33, not below it
        { 1000, 800, 4000, 4000, 104 },  // 0.25
        { 1000, 800, 2200, 2200, 103 },  // 0.4545: nearest 0.5 is above, so 0.33
        { 1000, 800, 10, 10, 1601 },  // above the largest entry
        { 100, 100, 10000, 10000, 116 },  // below the smallest entry
        { 1000, 800, 1000, 800, 101 },
        // Nothing to fit: 1:1 instead of looping or dividing by zero.
        { 1000, 800, 0, 500, 101 }, { 1000, 800, 500, 0, 101 }, { 0, 0, 500, 500, 101 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.imageWidth << "x" << r.imageHeight);
        EXPECT_EQ(TMainImageForm::FitZoomCode(r.viewWidth, r.viewHeight, r.imageWidth, r.imageHeight), r.code);
    }
}

TEST(MainImageZoomSteps, UnitTexts)
{
    EXPECT_EQ(TMainImageForm::UnitToText(0), "Dot");
    EXPECT_EQ(TMainImageForm::UnitToText(1), "Inch");
    EXPECT_EQ(TMainImageForm::UnitToText(2), "Cm");
    // A unit outside 0 to 2 gives an empty text.
    EXPECT_EQ(TMainImageForm::UnitToText(3), "");
}

TEST_F(MainImageZoomTest, ZoomButtonsWalkTheStepTableAndStopAtItsEnds)
{
    makeWindow(200, 150);
    // A new window stands at 1:1, so the first click gives 3:2. The last pair appears twice
    // because a click at the end of the table changes nothing.
    const std::pair<int, int> up[] = { { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 },
        { 16, 1 }, { 16, 1 } };
    for (const auto& expected : up) {
        form->sbZoomIn->click();
        EXPECT_EQ(zoom(), expected);
    }
    // Back to 1:1, so the walk down starts from the same step as the walk up.
    form->SetZoom(1, 1);
    const std::pair<int, int> down[] = { { 2, 3 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 1, 6 }, { 1, 8 }, { 1, 12 },
        { 1, 16 }, { 1, 16 } };
    for (const auto& expected : down) {
        form->sbZoomOut->click();
        EXPECT_EQ(zoom(), expected);
    }
    // 5:1 is a valid zoom but not in the step table, so neither button has a neighbour to move to.
    form->SetZoom(5, 1);
    form->sbZoomIn->click();
    form->sbZoomOut->click();
    EXPECT_EQ(zoom(), std::make_pair(5, 1));
}

TEST_F(MainImageZoomTest, SetZoomWithTheCurrentPairNotifiesNobody)
{
    makeWindow(200, 150);
    // Making the window may already have synced the overview, so the checks compare with this
    // count instead of zero.
    const int syncs = overview.syncs;
    // The window is already at 1:1, so this call must return without a sync.
    form->SetZoom(1, 1);
    EXPECT_EQ(overview.syncs, syncs);
    form->SetZoom(2, 1);
    EXPECT_EQ(overview.syncs, syncs + 1);
    // A zoom of nothing is refused.
    form->SetZoom(0, 1);
    form->SetZoom(1, 0);
    EXPECT_EQ(zoom(), std::make_pair(2, 1));
}

TEST_F(MainImageZoomTest, ZoomKeysStepAboutTheMouseAndDrawQuicklyUntilTheTimer)
{
    makeWindow(200, 150);
    // Key code 65 steps in and 83 steps out, through the same table as the buttons.
    form->ZoomByKey(65);
    EXPECT_EQ(zoom(), std::make_pair(3, 2));
    EXPECT_TRUE(form->QuickDraw);
    EXPECT_TRUE(form->tmVectorMoveDraw->isActive());
    EXPECT_EQ(form->tmVectorMoveDraw->interval(), 1000);
    // Called directly instead of waiting out the 1000 ms. The handler has to end quick drawing and
    // also stop the timer, or it would go on firing.
    form->tmVectorMoveDrawTimer();
    EXPECT_FALSE(form->QuickDraw);
    EXPECT_FALSE(form->tmVectorMoveDraw->isActive());

    // Two steps out from 3:2: the first gives 1:1, the second 2:3.
    form->ZoomByKey(83);
    form->ZoomByKey(83);
    EXPECT_EQ(zoom(), std::make_pair(2, 3));
    form->ZoomByKey(66);  // not a zoom key
    EXPECT_EQ(zoom(), std::make_pair(2, 3));

    form->SetZoom(16, 1);
    // The earlier keys switched quick drawing on. Clearing it by hand lets the check below show
    // that a key at the end of the table does not start it again.
    form->QuickDraw = false;
    form->ZoomByKey(65);
    EXPECT_EQ(zoom(), std::make_pair(16, 1));
    EXPECT_FALSE(form->QuickDraw);
    form->SetZoom(1, 16);
    form->ZoomByKey(83);
    EXPECT_EQ(zoom(), std::make_pair(1, 16));

    // The free transform tool at work keeps the zoom.
    hooks.tools.activeTool = 32;
    struct Transforming : TestToolPalette {
        int FreeTransformState() override { return 1; }
    } transforming;
    // This palette is a separate object with its own activeTool, so the tool number has to be set
    // here too before the hook is switched to it.
    transforming.activeTool = 32;
    ToolPaletteHook = &transforming;
    form->ZoomByKey(65);
    EXPECT_EQ(zoom(), std::make_pair(1, 16));
    // The local palette is about to go out of scope, so the fixture's own is put back before
    // teardown.
    ToolPaletteHook = &hooks.tools;
}

TEST_F(MainImageZoomTest, FullFittingUsesTheViewAndTheDesign)
{
    makeWindow(400, 300);
    // The view's real size depends on the window layout, so the expected code is computed from it.
    // Dividing by 100 gives the first number of the pair and the remainder the second: 302 becomes
    // 3:2.
    const int code = TMainImageForm::FitZoomCode(view().width(), view().height(), 400, 300);
    form->FullFittingImage();
    EXPECT_EQ(zoom(), std::make_pair(code / 100, code % 100));
}

TEST_F(MainImageZoomTest, ScrollRangesNormalAndMirrored)
{
    makeWindow(600, 500);
    // The window is made smaller than the 600 x 500 design so that there is something to scroll.
    form->resize(300, 250);
    // Lets Qt handle pending resize and layout events before the panel is measured.
    QApplication::processEvents();
    form->FormResize();
    form->UpdateScrollRange();
    const int panelWidth = form->Panel->width(), panelHeight = form->Panel->height();
    EXPECT_EQ(form->sbHorz->maximum(), 600 - panelWidth);
    EXPECT_EQ(form->sbVert->maximum(), 500 - panelHeight);
    form->SetZoom(1, 2);
    // At 1:2 each panel pixel covers two design pixels. A panel 250 wide shows 500 of 600 and
    // leaves a range of 100; one 300 or wider leaves 0, not a negative range.
    EXPECT_EQ(form->sbHorz->maximum(), std::max(0, 600 - 2 * panelWidth));
    EXPECT_EQ(form->sbVert->maximum(), std::max(0, 500 - 2 * panelHeight));

    // The mirrored view doubles the working half across the axis.
    form->SetZoom(1, 1);
    TestReflection reflection;
    reflection.range = QRect(0, 0, 450, 400);
    ReflectionHook = &reflection;
    // The address just makes the pointer non-null. The hook above answers without looking at it.
    form->Reflection = reinterpret_cast<TReflection*>(&reflection);
    view().Reflection = true;
    // Kind 2 doubles the width, 2 * 450 = 900, and leaves the height at 400.
    view().ReflectionKind = 2;
    form->UpdateScrollRange();
    EXPECT_EQ(form->sbHorz->maximum(), 900 - panelWidth);
    EXPECT_EQ(form->sbVert->maximum(), 400 - panelHeight);
    // Kind 1 doubles the height instead, 2 * 400 = 800, with the width at 450.
    view().ReflectionKind = 1;
    form->UpdateScrollRange();
    EXPECT_EQ(form->sbHorz->maximum(), 450 - panelWidth);
    EXPECT_EQ(form->sbVert->maximum(), 800 - panelHeight);
    view().Reflection = false;
}

TEST_F(MainImageZoomTest, ScrollBarsMoveTheViewAndTheViewMovesRulerBarsAndOverview)
{
    makeWindow(600, 500);
    form->resize(300, 250);
    QApplication::processEvents();
    form->FormResize();
    form->UpdateScrollRange();
    // Setting a bar's value emits its change signal, which moves the view, and the view in turn
    // tells the overview.
    form->sbHorz->setValue(40);
    EXPECT_EQ(view().PositionX, 40);
    form->sbVert->setValue(30);
    EXPECT_EQ(view().PositionY, 30);
    EXPECT_EQ(overview.left, 40);
    EXPECT_EQ(overview.top, 30);

    // The other direction: moving the view has to bring the bars along, or their next change would
    // start from a stale position.
    view().SetPosition(70, 20);
    EXPECT_EQ(form->sbHorz->value(), 70);
    EXPECT_EQ(form->sbVert->value(), 20);
    EXPECT_EQ(overview.left, 70);
    EXPECT_EQ(overview.top, 20);

    // The wheel scrolls the active window only.
    form->FormMouseWheel(10);
    EXPECT_EQ(view().PositionY, 10);
    // MainImageForm is the active window. Without one, the same call leaves the view at 10.
    MainImageForm = nullptr;
    form->FormMouseWheel(10);
    EXPECT_EQ(view().PositionY, 10);
}

TEST_F(MainImageZoomTest, UnitButtonCyclesAndCaptions)
{
    makeWindow(100, 100);
    // Fixes the starting unit, so three clicks run through 1 and 2 and back to 0. The counts are
    // taken afterwards, so this call is not among them.
    form->SetUnit(0);
    const QString prefix = form->StringTable.GetString(5);
    const int changes = overview.unitChanges;
    const int toolChanges = hooks.tools.unitChanges;
    const char* const captions[] = { " : Inch", " : Cm", " : Dot" };
    const uint8_t units[] = { 1, 2, 0 };
    for (int i = 0; i < 3; ++i) {
        form->sbUnit->click();
        EXPECT_EQ(form->UnitType, units[i]);
        EXPECT_EQ(form->sbUnit->text(), prefix + QLatin1String(captions[i]));
        EXPECT_EQ(form->GetUnitText(), TMainImageForm::UnitToText(units[i]));
    }
    EXPECT_EQ(overview.unitChanges, changes + 3);
    EXPECT_EQ(hooks.tools.unitChanges, toolChanges + 3);
}

TEST_F(MainImageZoomTest, GridButtonCyclesThroughGridAndSnap)
{
    makeWindow(100, 100);
    struct State {
        int grid;
        bool gridVisible, gridDown, snapVisible, snapDown, viewGrid;
    };
    // One row per click. In state 2 the snap button takes the grid button's place, so the next
    // click has to go to it; that click switches both grid and snapping off.
    const State states[] = { { 1, true, true, false, false, true }, { 2, false, true, true, true, true },
        { 0, true, false, false, false, false } };
    for (const State& s : states) {
        (form->GridState == 2 ? form->sbSnapGrid : form->sbGrid)->click();
        SCOPED_TRACE(s.grid);
        EXPECT_EQ(form->GridState, s.grid);
        EXPECT_EQ(form->sbGrid->isVisible(), s.gridVisible);
        EXPECT_EQ(form->sbGrid->isChecked(), s.gridDown);
        EXPECT_EQ(form->sbSnapGrid->isVisible(), s.snapVisible);
        EXPECT_EQ(form->sbSnapGrid->isChecked(), s.snapDown);
        EXPECT_EQ(view().Grid, s.viewGrid);
    }
}

TEST_F(MainImageZoomTest, HidingTheRulerHidesTheGuidesAndShowingItBringsThemBack)
{
    makeWindow(100, 100);
    form->sbRuler->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to bring the window in
    // line with the button.
    form->sbRulerClick();
    form->Visible1->setChecked(true);
    // Stands for a guide drag in progress, which hiding the ruler must end.
    form->GuideDragX = true;

    form->sbRuler->click();  // hidden
    EXPECT_FALSE(form->Visible1->isChecked());
    EXPECT_FALSE(view().OnPaintIndexPoint);
    // The flag remembers that the guides were on when the ruler took them away. Showing the ruler
    // again relies on it.
    EXPECT_TRUE(GuidesHiddenWithRuler);
    EXPECT_FALSE(form->GuideDragX);
    EXPECT_FALSE(form->Ruler->isVisible());
    form->sbRuler->click();  // shown
    EXPECT_TRUE(form->Visible1->isChecked());
    EXPECT_TRUE(view().OnPaintIndexPoint);
    EXPECT_TRUE(form->Ruler->isVisible());

    // With the guides already off, hiding the ruler leaves the flag false, so showing it again
    // does not turn them on.
    form->Visible1Click();  // guides off by hand
    form->sbRuler->click();
    EXPECT_FALSE(GuidesHiddenWithRuler);
    form->sbRuler->click();
    EXPECT_FALSE(form->Visible1->isChecked());
}

TEST_F(MainImageZoomTest, ProtectMaskAndCrossLineButtons)
{
    makeWindow(100, 100);
    form->TempLabelShown = true;
    form->sbProtect->click();
    EXPECT_TRUE(form->Protect);
    EXPECT_FALSE(form->TempLabelShown);
    form->sbProtect->click();
    EXPECT_FALSE(form->Protect);

    form->SetMaskAvailable(true);
    form->sbMaskArea->click();
    EXPECT_FALSE(form->MaskArea);
    form->sbMaskArea->click();
    EXPECT_TRUE(form->MaskArea);

    form->sbCrossLine->click();
    EXPECT_TRUE(form->CrossLineMode);
    EXPECT_TRUE(view().CrossLine);
    form->sbCrossLine->click();
    EXPECT_FALSE(form->CrossLineMode);
    EXPECT_FALSE(view().CrossLine);
}

TEST_F(MainImageZoomTest, AutoRepeatButtonOffTheRepeatLayerShowsTheMessageAndSpringsBack)
{
    makeWindow(100, 100);
    DialogScript dialogs;
    // No repeat: nothing to preview, the button is disabled.
    EXPECT_FALSE(form->sbAutoRepView->isEnabled());
    // Qt ignores click() on a disabled button, so no dialog is asked for.
    form->sbAutoRepView->click();
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(form->sbAutoRepView->isChecked());

    form->IsRepeat = true;
    form->RepeatLayerNo = 1;
    // The current layer 2 differs from the repeat layer 1, which is what brings up the message.
    form->CurrentLayerNo = 2;
    // Activating the window refreshes the button's enabled state after the fields were set
    // directly.
    form->FormActivate();
    ASSERT_TRUE(form->sbAutoRepView->isEnabled());
    form->sbAutoRepView->click();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.asked[0].PlainBox);
    EXPECT_FALSE(form->sbAutoRepView->isChecked());
    form->IsRepeat = false;
}

TEST_F(MainImageZoomTest, CursorPositionTextByUnit)
{
    // At 254 dots per inch a centimetre is exactly 100 dots: 127 dots are 0.50 inch or 1.27 cm,
    // and 508 dots are 2.00 inches or 5.08 cm.
    makeWindow(100, 100, 8, 254);
    // The pointer over the view, in bitmap pixels.
    form->SetZoom(2, 1);
    QTest::mouseMove(&view(), QPoint(41, 31));
    // At 2:1 the pointer's 41 and 31 are halved and rounded down to 20 and 15, then added to the
    // view's position.
    EXPECT_EQ(form->StatusPos, QPoint(view().PositionX + 20, view().PositionY + 15));
    // Set by hand, outside the 100 x 100 design, because the text is worked out from this point
    // alone.
    form->StatusPos = QPoint(127, 508);
    form->SetUnit(0);
    EXPECT_EQ(form->CursorPositionText(), "127 : 508");
    form->SetUnit(1);
    EXPECT_EQ(form->CursorPositionText(), "0.50 : 2.00");
    form->SetUnit(2);
    EXPECT_EQ(form->CursorPositionText(), "1.27 : 5.08");
    // No resolution: nothing to divide by.
    form->CanvasSize.DPI = 0;
    EXPECT_EQ(form->CursorPositionText(), "");
}

} // namespace
