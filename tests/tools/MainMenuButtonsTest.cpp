// The tool palette's real buttons and popup items: the state rules for the
// active canvas, the saved states of vector mode, the chosen button order,
// the texts and hints, and the popup's sub-mode items.
#include "MainMenuFixture.h"

#include "platform/IniFile.h"
#include "pens/PenManager.h"
#include "tools/LumActionManager.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>

namespace {

using lumora::test::MainMenuFixture;

// Fixture that sets the palette's real widgets to a known state, calls one palette method and
// reads the widgets back. Many expected states come from the free rule functions working on a
// plain TToolButtonStates, so those tests check that the palette passes the right canvas facts to
// the rules and copies each result to the matching control.
class PaletteButtons : public MainMenuFixture {
protected:
    // Gives each button and popup item the same starting state, which makes a control that a rule
    // leaves alone distinguishable from one it sets. The casts rely on tags and items being
    // numbered from 0 without gaps.
    void setAll(bool on)
    {
        for (int tag = 0; tag < ToolButtonCount; ++tag)
            palette->Button(TToolTag(tag))->setEnabled(on);
        for (int item = 0; item < ToolItemCount; ++item)
            palette->Item(TToolItem(item))->setEnabled(on);
    }
    // The real controls' states against the model's.
    void expectStates(const TToolButtonStates& expected)
    {
        // EXPECT rather than ASSERT lets one run list each wrong control by its object name
        // instead of stopping at the first.
        for (int tag = 0; tag < ToolButtonCount; ++tag)
            EXPECT_EQ(palette->Button(TToolTag(tag))->isEnabled(), expected.Button[size_t(tag)])
                << palette->Button(TToolTag(tag))->objectName().toStdString();
        for (int item = 0; item < ToolItemCount; ++item)
            EXPECT_EQ(palette->Item(TToolItem(item))->isEnabled(), expected.Item[size_t(item)])
                << palette->Item(TToolItem(item))->objectName().toStdString();
    }
    // Builds the facts the rules work from by hand, without reading the canvas, so a palette that
    // reads the canvas wrongly disagrees with the model. Fields not named here keep their
    // defaults.
    TCanvasToolState stateOf(int bpp, int layers, bool workArea, bool repeat, bool onRepeatLayer, bool reflection) const
    {
        TCanvasToolState s;
        s.ReflectionRunning = reflection;
        s.HasCanvas = true;
        s.BitsPerPixel = bpp;
        s.LayerCount = layers;
        s.WorkAreaRegion = workArea;
        s.RepeatActive = repeat;
        s.OnRepeatLayer = onRepeatLayer;
        return s;
    }
    // Finds an action by object names: each name but the last selects a submenu, the last an
    // action in it. { "MoveCopy1", "Copy", "RotatingMirror" } descends twice and then looks for
    // the action. The path must not be empty, and an unknown name gives nullptr.
    QAction* popupItem(const QStringList& path) const
    {
        QMenu* menu = palette->PopupMenu1;
        for (int i = 0; i + 1 < path.size(); ++i) {
            // Limiting the search to direct children keeps a menu of the same name deeper in the
            // tree from being taken.
            menu = menu->findChild<QMenu*>(path[i], Qt::FindDirectChildrenOnly);
            if (!menu)
                return nullptr;
        }
        for (QAction* action : menu->actions())
            if (action->objectName() == path.last())
                return action;
        return nullptr;
    }
};

// Runs 2 depths x 2 layer counts x 2 work areas x 3 repeat states x 2 reflection states, which is
// 48 canvases. Each is checked with three rules from two starting states, so 288 comparisons are
// made.
TEST_F(PaletteButtons, StateRulesReachTheRealButtonsForEveryKindOfCanvas)
{
    // Of the four combinations three are used; not repeating while off the repeat layer is left
    // out.
    struct Repeat {
        bool active;
        bool onLayer;
    };
    int mirror = 0;  // stands for the canvas's mirror-drawing object; never dereferenced here
    for (int bpp : { 8, 24 })
        for (int layers : { 1, 2 })
            for (bool workArea : { false, true })
                for (Repeat repeat : { Repeat { false, true }, Repeat { true, true }, Repeat { true, false } })
                    for (bool reflection : { false, true }) {
                    SCOPED_TRACE(testing::Message() << bpp << " bits, " << layers << " layers, work area " << workArea
                                                    << ", repeat " << repeat.active << repeat.onLayer << ", reflection "
                                                    << reflection);
                    // The canvas and its view are replaced here, so the repeat and reflection
                    // settings have to follow this call.
                    makeCanvas(bpp, layers, workArea);
                    canvas->IsRepeat = repeat.active;
                    // Being on the repeat layer means that the two numbers are equal. With current
                    // layer 0, the other case stores 1, whether or not such a layer exists.
                    canvas->RepeatLayerNo = repeat.onLayer ? canvas->CurrentLayerNo : canvas->CurrentLayerNo + 1;
                    view->Reflection = reflection;
                    // The view's flag and the canvas's pointer change together, so both tell the
                    // same story about a running reflection.
                    canvas->Reflection = reflection ? reinterpret_cast<TReflection*>(&mirror) : nullptr;
                    const TCanvasToolState state
                        = stateOf(bpp, layers, workArea, repeat.active, repeat.onLayer, reflection);
                    // One starting state is not enough: a control wrongly switched on goes
                    // unnoticed when it began enabled, and one wrongly switched off when it began
                    // disabled.
                    for (bool start : { true, false }) {
                        TToolButtonStates expected;
                        expected.Button.fill(start);
                        expected.Item.fill(start);

                        // The controls are reset before each of the three rules, because a rule
                        // may leave some as it found them and would otherwise inherit the previous
                        // rule's result.
                        setAll(start);
                        palette->UpdateToolButtons();
                        TToolButtonStates a = expected;
                        // This is the free function, which changes the array passed to it. Hence
                        // each rule works on its own copy of expected.
                        UpdateToolButtons(state, a);
                        expectStates(a);

                        setAll(start);
                        palette->UpdateToolButtonsForLayer();
                        TToolButtonStates b = expected;
                        UpdateToolButtonsForLayer(state, b);
                        expectStates(b);

                        setAll(start);
                        palette->EnableReflectionToolButtons();
                        TToolButtonStates f = expected;
                        EnableReflectionToolButtons(state, f);
                        expectStates(f);
                    }
                    // Both are cleared before the next round destroys this canvas, since the
                    // pointer leads to a plain int on the stack and not to a TReflection object.
                    view->Reflection = false;
                    canvas->Reflection = nullptr;
                    }
}

// States the outcome of chosen cases literally. The comparison with the model alone would still
// pass if the shared rule functions themselves changed.
TEST_F(PaletteButtons, TheTellingCasesOfTheRules)
{
    setAll(true);
    makeCanvas(8, 2);
    palette->UpdateToolButtons();
    for (TToolTag tag : { TToolTag::sbCombo, TToolTag::sbJacquard, TToolTag::sbSeparate })
        EXPECT_FALSE(palette->Button(tag)->isEnabled()) << int(tag);

    setAll(true);
    makeCanvas(24, 1, false);
    palette->UpdateToolButtons();
    // Buttons and popup items part ways here: on a 24-bit canvas with one layer and no work area
    // these three buttons stay on while the items of the same tools go off.
    EXPECT_TRUE(palette->Button(TToolTag::sbColorChange)->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbGrouping)->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbStyle)->isEnabled());
    EXPECT_FALSE(palette->Item(TToolItem::ColorChange1)->isEnabled());
    EXPECT_FALSE(palette->Item(TToolItem::Grouping1)->isEnabled());
    EXPECT_FALSE(palette->Item(TToolItem::Style1)->isEnabled());

    // The scanner follows the main window's Scanning item.
    QAction* scanning = main->menuBar()->addAction("Scanning");
    scanning->setObjectName("FScanningItem");
    // The button and the item were on a moment ago with the same canvas, so the disabled menu
    // action is what turns them off in the next call.
    scanning->setEnabled(false);
    palette->UpdateToolButtons();
    EXPECT_FALSE(palette->Button(TToolTag::sbScan)->isEnabled());
    EXPECT_FALSE(palette->Item(TToolItem::Scanning1)->isEnabled());
    // Here the influence runs the other way: the base group switches the main window's action on
    // together with the button.
    palette->EnableBaseToolButtons();
    EXPECT_TRUE(scanning->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbScan)->isEnabled());
    palette->UpdateToolButtonsForLayer();
    EXPECT_FALSE(scanning->isEnabled()) << "not on the repeat layer";

    // In vector mode with the vector tool open the states stay as they are.
    registerTools();
    palette->OpenVectorTool(0);
    // Both conditions are set up, the open vector tool and the canvas flag, before the controls
    // are reset and the rule is run.
    canvas->VectorMode = true;
    setAll(true);
    palette->UpdateToolButtons();
    EXPECT_TRUE(palette->Button(TToolTag::sbCombo)->isEnabled());
    canvas->VectorMode = false;
    palette->CloseActiveTool(true);

    // Without a canvas nothing changes.
    canvas.reset();
    // The view belonged to the canvas just destroyed, so the fixture's pointer to it must not
    // survive.
    view = nullptr;
    setAll(true);
    palette->UpdateToolButtons();
    // The expected states are written out as all enabled instead of being taken from the model,
    // which makes the check independent of the rules.
    expectStates([] {
        TToolButtonStates s;
        s.Button.fill(true);
        s.Item.fill(true);
        return s;
    }());
}

// The fixture installs empty handlers for printing and scanning. Taking them away must keep both
// controls off under each of the three rules that could enable them.
TEST_F(PaletteButtons, PrinterAndScannerStayOffWithoutPrintingAndScanning)
{
    palette->PrintingClick = nullptr;
    palette->ScanningClick = nullptr;
    makeCanvas(8);
    setAll(true);
    // The controls are set once before the loop, so the second and third rule start from what the
    // one before left. Printer and Scanner are off by then and must not be switched on again.
    for (const std::function<void()>& rule : std::initializer_list<std::function<void()>> {
             [this] { palette->UpdateToolButtons(); }, [this] { palette->EnableBaseToolButtons(); },
             [this] { palette->EnableImageToolButtons(true); } }) {
        rule();
        EXPECT_FALSE(palette->Button(TToolTag::sbPrint)->isEnabled());
        EXPECT_FALSE(palette->Button(TToolTag::sbScan)->isEnabled());
        EXPECT_FALSE(palette->Item(TToolItem::Printing1)->isEnabled());
        EXPECT_FALSE(palette->Item(TToolItem::Scanning1)->isEnabled());
        // Guards against a false success: a rule that turned everything off would also satisfy the
        // four checks above.
        EXPECT_TRUE(palette->Button(TToolTag::sbDraw)->isEnabled());
    }
    // A main window that prints gets its Printer button.
    palette->PrintingClick = [] {};
    // The handler is consulted when a rule runs, so assigning it has to be followed by an update.
    // Scanning still has no handler, and its button stays off.
    palette->UpdateToolButtons();
    EXPECT_TRUE(palette->Button(TToolTag::sbPrint)->isEnabled());
    EXPECT_FALSE(palette->Button(TToolTag::sbScan)->isEnabled());
}

TEST_F(PaletteButtons, DisablingLeavesOnlyFileAndTheImageGroupReachesThePenWindow)
{
    // Nothing hands this window to the palette; constructing it is enough for the image group to
    // reach its buttons.
    TPenManagerForm pen;
    setAll(true);
    palette->DisableToolButtons();
    // The comparison is true for sbFile alone, so the loop demands that File is enabled and each
    // other button disabled.
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        EXPECT_EQ(palette->Button(TToolTag(tag))->isEnabled(), TToolTag(tag) == TToolTag::sbFile) << tag;
    for (int item = 0; item < ToolItemCount; ++item)
        EXPECT_TRUE(palette->Item(TToolItem(item))->isEnabled()) << "popup items stay as they were";

    palette->EnableBaseToolButtons();
    for (TToolTag tag : { TToolTag::sbWindow, TToolTag::sbClear, TToolTag::sbGrouping, TToolTag::sbDraw,
             TToolTag::sbUndo, TToolTag::sbManualRepeat, TToolTag::sbReflection, TToolTag::sbStitch,
             TToolTag::sbText, TToolTag::sbPrint, TToolTag::sbScan, TToolTag::sbAfter, TToolTag::sbImageAssemble })
        EXPECT_TRUE(palette->Button(tag)->isEnabled()) << int(tag);
    // Fill was disabled by DisableToolButtons and does not belong to the base group, so it is
    // still off.
    EXPECT_FALSE(palette->Button(TToolTag::sbFill)->isEnabled());

    palette->EnableImageToolButtons(false);
    for (QToolButton* b : { pen.sbAirBrush, pen.sbCrayon, pen.sbWater, pen.sbScratch, pen.sbMask })
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(pen.sbNormal->isEnabled());
    palette->EnableImageToolButtons(true);
    EXPECT_TRUE(pen.sbMask->isEnabled());
    EXPECT_TRUE(palette->Item(TToolItem::AutoRepeat1)->isEnabled());
}

// No rule is called directly in this test. The changes come from CloseActiveTool, which picks the
// normal rule or the one for the repeat layer.
TEST_F(PaletteButtons, ClosingAToolSetsTheButtonsForTheCanvasOrItsRepeatLayer)
{
    registerTools();
    setAll(true);
    makeCanvas(8, 2);
    palette->OpenDrawTool();
    palette->CloseActiveTool(true);
    EXPECT_FALSE(palette->Button(TToolTag::sbCombo)->isEnabled()) << "two layers";
    EXPECT_TRUE(palette->Button(TToolTag::sbStipple)->isEnabled());

    canvas->IsRepeat = true;
    canvas->RepeatLayerNo = canvas->CurrentLayerNo;
    // No tool is open at this point, yet the close still sets the buttons, now for a canvas whose
    // current layer is the repeat layer.
    palette->CloseActiveTool(true);
    EXPECT_FALSE(palette->Button(TToolTag::sbStipple)->isEnabled()) << "the repeat layer's reduced set";
    EXPECT_FALSE(palette->Button(TToolTag::sbGrouping)->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbStripe)->isEnabled());
}

// Mask 7 brings back the enabled, hidden and checked states together. Mask 5 lacks the bit of
// value 2, and the controls then come back disabled whatever was saved.
TEST_F(PaletteButtons, SavedStatesComeBackAndAMaskWithoutEnabledDisablesAll)
{
    palette->Button(TToolTag::sbFill)->setEnabled(false);
    palette->Button(TToolTag::sbText)->setVisible(false);
    palette->Button(TToolTag::sbDraw)->setChecked(true);
    palette->Item(TToolItem::Stripe1)->setEnabled(false);
    palette->SaveControlStates(7);

    // Each property is changed to the opposite of its saved value, so the checks can pass only if
    // the restore wrote it.
    setAll(true);
    palette->Button(TToolTag::sbText)->setVisible(true);
    palette->Button(TToolTag::sbDraw)->setChecked(false);
    palette->RestoreControlStates(7);
    EXPECT_FALSE(palette->Button(TToolTag::sbFill)->isEnabled());
    // isHidden reports the button's own setting, whereas isVisible would also be false under a
    // hidden parent.
    EXPECT_TRUE(palette->Button(TToolTag::sbText)->isHidden());
    EXPECT_TRUE(palette->Button(TToolTag::sbDraw)->isChecked());
    EXPECT_FALSE(palette->Item(TToolItem::Stripe1)->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbWindow)->isEnabled());

    // Uses the same save as before, in which sbWindow was enabled, so its disabled state now comes
    // from the mask.
    palette->RestoreControlStates(5);
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        EXPECT_FALSE(palette->Button(TToolTag(tag))->isEnabled()) << tag;
    for (QAction* item : palette->PopupMenu1->actions())
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
}

// ---- layout ------------------------------------------------------------------------------

TEST_F(PaletteButtons, TheChosenButtonsFillRowsOfEightInTheirOrder)
{
    // Writes a selection to the status file and then builds a new main window and palette to load
    // it. The file must be written before LoadMenuSelection reads it.
    auto layout = [this](int number, const QString& order) {
        platform::TIniFile status(UserDezudezFolder + "/status.ini");
        status.WriteInteger("MenuSelect", "Number", number);
        status.WriteString("MenuSelect", "Order", order);
        ASSERT_TRUE(status.UpdateFile());
        // The palette is a child of the main window and dies with it, so the fixture's pointer is
        // invalid until it is assigned again below.
        main.reset();
        main = std::make_unique<QMainWindow>();
        palette = new TMainMenuForm(main.get());
        palette->LoadMenuSelection();
    };
    auto at = [this](TToolTag tag) { return palette->Button(tag)->pos(); };

    // Places are 24 pixels apart starting at (9, 5), so tags 0, 7 and 30 land at x = 9, 33 and 57.
    layout(3, "0 7 30");
    EXPECT_EQ(at(TToolTag::sbWindow), QPoint(9, 5));
    EXPECT_EQ(at(TToolTag::sbDraw), QPoint(33, 5));
    EXPECT_EQ(at(TToolTag::sbUndo), QPoint(57, 5));
    int shown = 0;
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        shown += palette->Button(TToolTag(tag))->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(at(TToolTag::sbMoveCopy), QPoint(81, 5)) << "the first one left out takes position 3";
    EXPECT_EQ(palette->height(), 53);

    // Index 8 is the ninth button: column 0 of the second row, y = 5 + 24 = 29. The extra row
    // raises the height from 53 to 77.
    layout(9, "0 1 2 3 4 5 6 7 8");
    EXPECT_EQ(at(TToolTag::sbFill), QPoint(9, 29));
    EXPECT_EQ(palette->height(), 77);

    QStringList all;
    for (int tag = 31; tag >= 0; --tag)
        all << QString::number(tag);
    // In reversed order tag 0 has index 31, which is row 3, column 7: x = 9 + 7 x 24 = 177 and y =
    // 5 + 3 x 24 = 77. Four rows give 53 + 3 x 24 = 125.
    layout(32, all.join(' '));
    EXPECT_EQ(at(TToolTag::sbReflection), QPoint(9, 5));
    EXPECT_EQ(at(TToolTag::sbWindow), QPoint(177, 77));
    EXPECT_EQ(palette->height(), 125);

    // Pieces that are not a button's Tag take no place and no row.
    layout(4, "7  x 99 -1 0 ");
    // Of the pieces only 7 and 0 are valid tags, so they take places 0 and 1 even though the
    // stored number is 4.
    EXPECT_EQ(at(TToolTag::sbDraw), QPoint(9, 5));
    EXPECT_EQ(at(TToolTag::sbWindow), QPoint(33, 5));
    EXPECT_EQ(palette->height(), 53);

    // A number of 0 means that no selection is applied, and the order string beside it has no
    // effect.
    layout(0, "7 0");
    EXPECT_EQ(at(TToolTag::sbDraw), QPoint(177, 5)) << "the design places stay";
    EXPECT_EQ(at(TToolTag::sbReflection), QPoint(177, 77));
    EXPECT_EQ(palette->height(), TMainMenuForm::ClientHeight);
}

// ---- texts -----------------------------------------------------------------------------------

TEST_F(PaletteButtons, CaptionHintsAndPopupTextsComeFromTheLanguageFileAndTheShortcutSet)
{
    EXPECT_EQ(palette->windowTitle(), "Dezudez Menu");
    EXPECT_EQ(palette->Button(TToolTag::sbFile)->toolTip(), "File (Ctrl + O)");
    EXPECT_EQ(palette->Button(TToolTag::sbPrint)->toolTip(), "Printing (Ctrl + P)");
    EXPECT_EQ(palette->Button(TToolTag::sbDraw)->toolTip(), "Draw");
    EXPECT_EQ(palette->Button(TToolTag::sbCombo)->toolTip(), "Color Combo");
    EXPECT_EQ(popupItem({ "Window1" })->text(), "Work Area");
    EXPECT_EQ(popupItem({ "MoveCopy1", "Copy", "RotatingMirror" })->text(), "Rotating Mirror");
    EXPECT_EQ(popupItem({ "repeat1", "AutoRepeat", "halfDVer" })->text(), "Half Drop Vertical");
    EXPECT_EQ(popupItem({ "ColorChange1", "HLS" })->text(), "HLS");

    // With a shortcut set in force, thirteen hints name their keys.
    TLumActionManager manager(nullptr);
    LumActionManager = &manager;
    ASSERT_TRUE(manager.LoadStartupSet());
    // The hints are taken while the palette is constructed, so the global manager and its loaded
    // set must be in place before the palette is rebuilt.
    main.reset();
    main = std::make_unique<QMainWindow>();
    palette = new TMainMenuForm(main.get());
    EXPECT_EQ(palette->Button(TToolTag::sbDraw)->toolTip(), "Draw (D)");
    EXPECT_EQ(palette->Button(TToolTag::sbAutoRepeat)->toolTip(), "Auto repeat (Shift + R)");
    EXPECT_EQ(palette->Button(TToolTag::sbFill)->toolTip(), "Fill (F)");
    EXPECT_EQ(palette->Button(TToolTag::sbStipple)->toolTip(), "Stipple") << "not one of the thirteen";
    // The manager is a local object, while the palette lives until TearDown. The global is cleared
    // so that it does not outlast what it points to.
    LumActionManager = nullptr;
}

// ---- popup items -------------------------------------------------------------------------------

TEST_F(PaletteButtons, SubModeItemsOpenTheirToolOnceAndThenDriveIt)
{
    registerTools();
    makeCanvas(8);
    popupItem({ "Draw1", "Curve" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiDraw);
    // Opening logs InitForm as well, so only the last entry is compared: the sub-mode arrives
    // after the tool has started.
    EXPECT_EQ(log.filter("9:").last(), "9:SubMode(Curve,2)");
    log.clear();
    popupItem({ "Draw1", "Circle" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiDraw) << "no toggle while the family is open";
    // An exact match with one entry rules out a CloseTool or a second InitForm in between.
    EXPECT_EQ(log, QStringList { "9:SubMode(Circle,6)" });

    popupItem({ "MoveCopy1", "Move", "Bend" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiMoveCopy);
    // The item is named by its path below the tool's own menu, so MoveCopy1 is dropped and
    // Move/Bend remains.
    EXPECT_EQ(log.last(), "2:SubMode(Move/Bend,7)");

    // Text only opens.
    popupItem({ "Text1" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiText);
    popupItem({ "Text1" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiText);

    // Whole selects through the window tool only when another tool is open.
    log.clear();
    popupItem({ "Window1", "subfull" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiWindow);
    EXPECT_EQ(log.last(), "1:SubMode(subfull,0)");
    EXPECT_EQ(palette->ToolOpenedFlags[tfWindow], 0);
    palette->CloseActiveTool(true);
    log.clear();
    popupItem({ "Window1", "subfull" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(log.isEmpty());
    // Without the selection tool's window the work area changes all the same.
    ASSERT_TRUE(canvas->WorkArea->Mask);
    EXPECT_EQ(canvas->WorkArea->Bounds,
        QRect(0, 0, canvas->iMainImage->CurrentBitmap->Width, canvas->iMainImage->CurrentBitmap->Height));
    // Triggering an action from code does not open the menu, so its signal is emitted by hand
    // first. This matters because a disabled QAction does not emit triggered.
    palette->PopupMenu1->aboutToShow();
    popupItem({ "Window1", "subOff" })->trigger();
    EXPECT_FALSE(canvas->WorkArea->Mask);

    // A plain item toggles like its button.
    popupItem({ "Stripe1" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiStripe);
    popupItem({ "Stripe1" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
}

TEST_F(PaletteButtons, RepeatItemsSwitchBetweenAutoAndManualRepeat)
{
    registerTools();
    makeCanvas(8);
    QAction* close = popupItem({ "repeat1", "close" });
    EXPECT_FALSE(close->isEnabled());
    popupItem({ "repeat1", "AutoRepeat", "Normal" })->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiAutoRepeat);
    EXPECT_TRUE(close->isEnabled());
    // Auto and manual repeat exclude each other in the menu: starting one enables close and locks
    // the manual submenu.
    EXPECT_FALSE(palette->ManualRepeatMenu->menuAction()->isEnabled());
    EXPECT_TRUE(log.contains("7:Tool(" + QString::number(int(TToolCommand::ApplyRepeat)) + ")"));

    // Close while the auto repeat runs only switches the items back.
    close->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiAutoRepeat);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(palette->ManualRepeatMenu->menuAction()->isEnabled());

    palette->CloseActiveTool(true);
    // Enabled by hand, since a disabled action would ignore the trigger. With no auto repeat open,
    // the same item opens the manual repeat instead.
    close->setEnabled(true);
    close->trigger();
    EXPECT_EQ(palette->ActiveToolId, tiManualRepeat);
}

TEST_F(PaletteButtons, TheManualRepeatTakesOverARepeatingCanvas)
{
    registerTools();
    makeCanvas(8);
    canvas->IsRepeat = true;
    palette->OpenManualRepeatTool();
    EXPECT_FALSE(canvas->IsRepeat);
    // InitForm carries no "shown" suffix, so the form starts before its window is visible, and the
    // panel command follows.
    EXPECT_EQ(log.filter("8:"), (QStringList { "8:InitForm(0)",
                                    "8:Tool(" + QString::number(int(TToolCommand::ShowManualPanel)) + ")" }));
}

} // namespace
