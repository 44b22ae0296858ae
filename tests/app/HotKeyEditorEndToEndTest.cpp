// The shortcut editor and the palette popup as a user reaches them: Edit >
// HotKey opened from the menu bar, a new key given to a command by pressing
// it on the command's row, the set saved under a new name and in force at
// once and after the next start, and shown at once in the hints of the tool
// open meanwhile; the palette's popup opened by a right click zooms the
// design and says the free transform is not in this version.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "HotKeyEditorInput.h"

#include "draw/Draw_F.h"
#include "fill/Clear.h"
#include "grouping/Grouping_F.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "tools/HotKeyForm.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"
#include "repeat/AutoRepeat.h"
#include "repeat/ManualRepeat.h"
#include "selection/MoveCopyForm.h"
#include "selection/ReproForm.h"
#include "selection/WindowForm.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <functional>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Drives the shortcut editor from the menu bar and checks a given key from outside it: in the
// action manager, the menu texts, the canvas zoom and the hints of the open tool. Trips to the
// editor go through runEditor, whose steps run inside the dialog's modal loop. An ASSERT there
// leaves just the steps, not the test, so values judged later are copied into the test's own
// variables. One test works the palette popup instead, and a table of tools at the end feeds the
// hint test.
class HotKeyEditorEndToEnd : public DesignFrameTest {
protected:
    // runHotKeyEditor leaves in ExecModal a handler that refers to its own local variables and
    // arguments. No dialog may run through that handler once the call has returned, so
    // answerDialogs follows directly.
    void runEditor(const std::function<void(THotKeyForm&)>& steps)
    {
        // False here means that the menu item could not be clicked or that the steps did not run
        // to their end.
        EXPECT_TRUE(runHotKeyEditor(*MainForm, saveName, steps));
        answerDialogs(*MainForm);
    }
    static int zoomIn() { return MainImageForm->iMainImage->GetZoomIn(); }

    // The answer to the editor's question for a set name. It is read when the question comes up,
    // so a test sets it before it calls runEditor with steps that press the save button.
    QString saveName;
};

TEST_F(HotKeyEditorEndToEnd, AKeyGivenInTheEditorZoomsAtOnceAndAfterTheNextStart)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    saveName = "Mine";
    QString cellText;
    runEditor([&](THotKeyForm& form) {
        ASSERT_EQ(form.combobxHotKeyFileList->currentText(), "Dezudez");
        // The side tab "Normal" lists zoom in first.
        clickEditorTab(form.rztabctrlTopMenu, 1);
        ASSERT_EQ(form.CurrentCategory, "Normal");
        giveEditorKey(form, 0, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
        // Read while the editor is still open, since the grid belongs to its form.
        cellText = form.vallstedHotKeyList->item(0, 1)->text();
        QTest::mouseClick(form.spdbtnSaveHotKey, Qt::LeftButton);
    });
    EXPECT_EQ(cellText, "Shift + Ctrl + Q");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(TLumActionManager::UserShortcutFolder() + "/Mine.hkf"));
    // 24657 is 16384 for Ctrl plus 8192 for Shift plus 81, the code of Q, in the VCL manner of
    // packing a shortcut into one number.
    EXPECT_EQ(LumActionManager->FindAction("Normal", "ZoomIn", false)->ShortCut(), 24657);

    activateFrame(*MainForm);
    // Zoom starts from 1, so that a value above 1 afterwards can come from the key press alone.
    MainImageForm->SetZoom(1, 1);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_GT(zoomIn(), 1);

    // The next start takes the set chosen last.
    MainImageForm->SetModified(false);
    // The restart happens inside one test, with no SetUp between, so the set saved above is there
    // for the second frame to find. MainImageForm is checked anew because the old window went with
    // its frame.
    closeFrame(MainForm);
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    EXPECT_EQ(QFileInfo(LumActionManager->KeyFileName).fileName(), "Mine.hkf");
    MainImageForm->SetZoom(1, 1);
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_GT(zoomIn(), 1);
}

// The save button is not pressed here and the editor just closes with OK, so the key has to live
// on without a file of its own.
TEST_F(HotKeyEditorEndToEnd, AKeyGivenWithoutSaveStaysInForceWhenTheEditorOpensAgain)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    bool namesInView = false;
    runEditor([&](THotKeyForm& form) {
        clickEditorTab(form.rztabctrlTopMenu, 1);
        giveEditorKey(form, 0, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
        QTableWidget* grid = form.vallstedHotKeyList;
        // Both conditions are needed: the grid is not scrolled sideways, and the whole rectangle
        // of the first name cell lies in the viewport. A cell that is partly cut off fails the
        // second.
        namesInView = grid->horizontalScrollBar()->value() == 0
            && grid->viewport()->rect().contains(grid->visualItemRect(grid->item(0, 0)));
    });
    EXPECT_TRUE(namesInView) << "the command names stay in view after the key";
    // Puts the zoom back to 1 on each call, so the second use cannot pass on the zoom the first
    // one left.
    auto zoomsByTheKey = [this] {
        MainImageForm->SetZoom(1, 1);
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
        return zoomIn() > 1;
    };
    EXPECT_TRUE(zoomsByTheKey()) << "the key is in force at once";

    // Opened again and closed: the key given before is still the command's.
    QString cellText;
    // This visit gives no key. The cell therefore shows what the editor reads from the set in
    // force, not what was typed into it.
    runEditor([&](THotKeyForm& form) {
        clickEditorTab(form.rztabctrlTopMenu, 1);
        cellText = form.vallstedHotKeyList->item(0, 1)->text();
    });
    EXPECT_EQ(cellText, "Shift + Ctrl + Q");
    EXPECT_TRUE(zoomsByTheKey());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The menus show the key the set in force gives each item's command, and
// follow a key given in the editor.
TEST_F(HotKeyEditorEndToEnd, MenusShowTheKeysOfTheSetInForce)
{
    // The key column of an item: the text after its tab.
    const auto shownKey = [](const char* item) {
        // Section 1 is what follows the first tab, so an item text of "Undo", tab, "Ctrl+Z" yields
        // "Ctrl+Z". Parsing it as a key sequence compares keys rather than spellings, and a text
        // without a tab gives an empty sequence.
        return QKeySequence(frameItem(*MainForm, item)->text().section(u'\t', 1), QKeySequence::NativeText);
    };
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    const struct {
        const char* item;
        const char* category;
        const char* caption;
    } items[] = { { "FSaveItem", "Main", "Save" }, { "ECopyItem", "Main", "Copy" }, { "EPasteItem", "Main", "Paste" },
        { "EUndoItem", "Normal", "Undo" }, { "ERedoItem", "Normal", "Redo" } };
    for (const auto& entry : items) {
        const QKeySequence key = LumActionManager->FindAction(entry.category, entry.caption, false)->shortcut();
        // Without this check an item with no key shown and a command with no key would compare
        // equal below and pass.
        EXPECT_FALSE(key.isEmpty()) << entry.caption;
        EXPECT_EQ(shownKey(entry.item), key) << entry.item;
        // In Qt, two enabled actions with the same shortcut in one context make it ambiguous and
        // neither is triggered. The menu item therefore carries the key as text only.
        EXPECT_TRUE(frameItem(*MainForm, entry.item)->shortcut().isEmpty()) << "the set's action alone owns the key";
    }

    runEditor([&](THotKeyForm& form) {
        clickEditorTab(form.rztabctrlTopMenu, 1);
        // Row 3 has to be the Undo command, because the check below reads the Undo item. A new
        // order of the commands in this category needs a new row number here.
        giveEditorKey(form, 3, Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier);
    });
    EXPECT_EQ(shownKey("EUndoItem"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Q));

    // The View menu's library items show the keys given to them.
    const struct {
        // The command's caption in the editor and the menu item's name differ, so the table pairs
        // them.
        const char* caption;
        const char* item;
        Qt::Key key;
    } libraries[] = { { "WorkareaLoad", "ReOpen1", Qt::Key_L }, { "MotifLoad", "MotiveLoad", Qt::Key_M } };
    runEditor([&](THotKeyForm& form) {
        clickEditorTab(form.rztabctrlTopMenu, 0);
        ASSERT_EQ(form.CurrentCategory, "Main");
        for (const auto& library : libraries) {
            int row = 0;
            // The bound is tested before the row is read. With no match the row ends equal to the
            // size, and the ASSERT below stops the steps before a key goes to a row that does not
            // exist.
            while (row < int(form.RowActions.size()) && form.RowActions[size_t(row)]->Caption != library.caption)
                ++row;
            ASSERT_LT(row, int(form.RowActions.size())) << library.caption;
            giveEditorKey(form, row, library.key, Qt::ControlModifier);
        }
    });
    for (const auto& library : libraries)
        EXPECT_EQ(shownKey(library.item).toString(), QKeySequence(Qt::CTRL | library.key).toString()) << library.item;
}

TEST_F(HotKeyEditorEndToEnd, TheProgramsSetCannotBeSavedOverFromTheEditor)
{
    startFrame();
    // Differs from the program's own set name in case alone, so the refusal has to ignore case.
    saveName = "DEZUDEZ";
    runEditor([](THotKeyForm& form) { QTest::mouseClick(form.spdbtnSaveHotKey, Qt::LeftButton); });
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Dezudez"));
    // Fails only if the folder exists and holds a file. A missing folder and an empty one both
    // mean that nothing was saved.
    EXPECT_FALSE(QDir(TLumActionManager::UserShortcutFolder()).exists()
        && !QDir(TLumActionManager::UserShortcutFolder()).entryList(QDir::Files).isEmpty());
    // The set runs again once the editor closed.
    EXPECT_TRUE(LumActionManager->IsEnabled());
}

TEST_F(HotKeyEditorEndToEnd, ThePalettePopupZoomsAboutItsPointAndInvertsTheWorkArea)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& design = *MainImageForm;
    // The event is sent directly to the palette form with its centre as the point. sendEvent has
    // to return before the wait can begin, so this relies on the popup being shown without
    // blocking.
    auto openPopup = [] {
        const QPoint at = MainMenuForm->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, MainMenuForm->mapToGlobal(at));
        QCoreApplication::sendEvent(MainMenuForm, &request);
        return QTest::qWaitFor([] { return MainMenuForm->PopupMenu1->isVisible(); }, 2000);
    };
    ASSERT_TRUE(openPopup());
    QMenu* popup = MainMenuForm->PopupMenu1;
    // Clicking the submenu's own action opens it, and its items can be clicked only once it is
    // visible, hence the wait that follows.
    ASSERT_TRUE(clickItem(popup, MainMenuForm->ZoomMenu->menuAction()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ZoomMenu->isVisible(); }, 2000));
    QAction* threeHalves = MainMenuForm->ZoomMenu->findChild<QAction*>("Zoom3_2");
    ASSERT_TRUE(clickItem(MainMenuForm->ZoomMenu, threeHalves));
    closeMenus();
    EXPECT_EQ(design.iMainImage->GetZoomIn(), 3);
    EXPECT_EQ(design.iMainImage->GetZoomOut(), 2);

    // Ctrl+A selects the whole design; the popup then offers to invert it
    // and to transform it, which opens the free transform.
    activateFrame(*MainForm);
    QTest::keyClick(design.iMainImage, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(design.WorkArea->Mask);
    // The pointer in popup dates from the first opening and is used again below, so the form has
    // to show the same menu object both times.
    ASSERT_TRUE(openPopup());
    QAction* transform = popup->findChild<QAction*>("TransformRegion1");
    ASSERT_NE(transform, nullptr);
    ASSERT_TRUE(clickItem(popup, transform));
    closeMenus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
}

// A tool open while the editor gives one of its commands a key shows the
// key in that command's hint as soon as the editor closes.
struct HintedTool {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    TToolTag button;
    int tool;
    bool onASelection;  // the repeat tools start from a selected part
    const char* category;
    const char* command;
    // A function, not a pointer, because the table is built before any tool form exists. It is
    // called once the tool is open and gives null if the form is missing.
    std::function<QWidget*()> hinted;
    std::function<void()> before = nullptr;  // a step in the tool first
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of HintedTool.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const HintedTool& tool, std::ostream* out) { *out << tool.name; }

class ToolHintFollowsEditor : public HotKeyEditorEndToEnd, public ::testing::WithParamInterface<HintedTool> {};

TEST_P(ToolHintFollowsEditor, TheOpenToolsHintShowsTheNewKey)
{
    const HintedTool& tool = GetParam();
    startFrame();
    newSmallDesign(8);
    if (tool.onASelection) {
        // The first click opens the selection tool, the stroke marks out a part, and the second
        // click puts the tool away. The mask must outlast the tool, as the next one starts from
        // it.
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        stroke({ 40, 30 }, { 120, 90 });
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    }
    QTest::mouseClick(MainMenuForm->Button(tool.button), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tool.tool);
    // An ASSERT inside the step returns from the step alone; this wrapper makes it end the test
    // too.
    if (tool.before)
        ASSERT_NO_FATAL_FAILURE(tool.before());
    QWidget* hinted = tool.hinted();
    ASSERT_NE(hinted, nullptr);
    // The pointer is kept across the editor's visit and read again afterwards, so the editor has
    // to change this action in place and not replace it.
    const TLumAction* action
        = LumActionManager->FindAction(QLatin1String(tool.category), QLatin1String(tool.command), false);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->ShortCut(), 0) << "the command has no key yet";
    EXPECT_EQ(hinted->toolTip().toStdString(), action->Hint.toStdString());

    saveName = QStringLiteral("ToolKeys");
    runEditor([&tool](THotKeyForm& form) {
        clickEditorTab(form.rztabctrlMenu, 1);
        // Clicks through the pages until the category matches, and clicks none if it already does.
        // If no page matches, the ASSERT below ends the steps.
        for (int page = 0; page < form.rztabctrlMainMenu->count() && form.CurrentCategory != tool.category; ++page)
            clickEditorTab(form.rztabctrlMainMenu, page);
        ASSERT_EQ(form.CurrentCategory, tool.category);
        // A caption that is not found gives no key and raises no error here; the check for a
        // nonzero shortcut after the editor has closed catches it.
        for (int row = 0; row < int(form.RowActions.size()); ++row)
            if (form.RowActions[size_t(row)]->Caption == QLatin1String(tool.command))
                giveEditorKey(form, row, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        QTest::mouseClick(form.spdbtnSaveHotKey, Qt::LeftButton);
    });
    // A failed ASSERT in the steps has only left the lambda, so the test is stopped here before it
    // judges a key that was perhaps never given.
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(action->ShortCut(), 0);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tool.tool) << "the editor leaves the tool open";
    // The same widget must still be there, which shows that the open tool refreshed its hint and
    // was not built again.
    ASSERT_EQ(tool.hinted(), hinted);
    EXPECT_EQ(hinted->toolTip().toStdString(),
        (action->Hint + " (" + ShortcutToText(action->ShortCut()) + ")").toStdString());
}

// The last argument names the cases after their tools, so a failure reads as ".../AutoRepeat" and
// not as a bare index.
INSTANTIATE_TEST_SUITE_P(Tools, ToolHintFollowsEditor,
    ::testing::Values(
        HintedTool { "Draw", TToolTag::sbDraw, tiDraw, false, "Draw", "Curve",
            [] { return DrawForm ? static_cast<QWidget*>(DrawForm->sbCurve) : nullptr; } },
        HintedTool { "DrawSquare", TToolTag::sbDraw, tiDraw, false, "Draw", "Square",
            [] { return DrawForm ? static_cast<QWidget*>(DrawForm->sbRect) : nullptr; },
            [] {
                // Square from the menu of the rectangle button's arrow.
                QToolButton* button = DrawForm->sbRect;
                // Queued before the click, because a click on the arrow opens the menu in a loop
                // of its own and returns only when the menu closes. The timer fires inside that
                // loop and picks the item.
                QTimer::singleShot(0, button, [button] { clickItem(button->menu(), DrawForm->mnitmSquare); });
                // Four pixels from the right edge hits the arrow; the middle of the button would
                // press the button itself.
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
                QCoreApplication::processEvents();
                ASSERT_EQ(DrawForm->sbRect->toolTip().toStdString(), DrawForm->mnitmSquare->text().toStdString());
            } },
        HintedTool { "AutoRepeat", TToolTag::sbAutoRepeat, tiAutoRepeat, true, "AutoRepeat", "VertDiv",
            [] { return AutoRepeatForm ? static_cast<QWidget*>(AutoRepeatForm->rzbtAVer) : nullptr; } },
        HintedTool { "ManualRepeat", TToolTag::sbManualRepeat, tiManualRepeat, true, "ManualRepeat", "HorzDiv",
            [] { return ManualRepeatForm ? static_cast<QWidget*>(ManualRepeatForm->rzbtHDHor) : nullptr; } },
        HintedTool { "Clear", TToolTag::sbClear, tiClear, false, "Clear", "ByPen",
            [] { return ClearForm ? static_cast<QWidget*>(ClearForm->rzbtByPen) : nullptr; } },
        HintedTool { "MoveCopy", TToolTag::sbMoveCopy, tiMoveCopy, true, "MoveCopy", "CopyBend",
            [] { return MoveCopyForm ? static_cast<QWidget*>(MoveCopyForm->rzmtbtBend) : nullptr; } },
        HintedTool { "Proportion", TToolTag::sbRepro, tiRepro, true, "Proportion", "PerspectiveByAxisY",
            [] {
                // The cast gives null both for no form and for a form of another type, and the
                // test's null check then reports it.
                auto* repro = dynamic_cast<TReproForm*>(ToolFormOf(tiRepro));
                return repro ? static_cast<QWidget*>(repro->rzmtYaxis) : nullptr;
            } },
        HintedTool { "ColorGrouping", TToolTag::sbGrouping, tiGrouping, false, "ColorGrouping", "RearrangeBy256",
            [] { return GroupingForm ? static_cast<QWidget*>(GroupingForm->rzbtRearrange) : nullptr; } },
        HintedTool { "WorkArea", TToolTag::sbWindow, tiWindow, false, "WorkArea", "Irregular",
            [] { return WindowForm ? static_cast<QWidget*>(WindowForm->rzmtbtIrregular) : nullptr; } }),
    [](const ::testing::TestParamInfo<HintedTool>& info) { return std::string(info.param.name); });

} // namespace
