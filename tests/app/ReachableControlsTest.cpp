// Controls the reachability walk found doing nothing, each now either doing
// its work when a user drives it or disabled while its feature is missing:
// the design window's repeat and mirror buttons, the palette window's chart
// button, the manual repeat items, the pen size and next-design keys,
// Window > Arrange Icons, the pen's colour selection.
#include "DesignFrame.h"

#include "colour_controls/ColorSelector.h"
#include "pens/PenManager.h"
#include "tools/MainMenu.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QToolButton>

namespace {

// Sends real mouse and key events to a frame with two open designs, one of 8 and one of 24 bits,
// and checks the state the controls leave behind. The global MainImageForm is the current design:
// the helpers and tests read it anew, since activation and the next-design keys change it.
// Controls without a feature must be disabled and also stay unchanged under a click. The others
// must change the pen size, the current design, the window positions or the colour selection.
class ReachableControlsTest : public lumora::test::DesignFrameTest {
protected:
    // Each newSmallDesign makes its design the current one, so MainImageForm has to be saved
    // before the next call replaces it. A test body starts with the 24-bit design current.
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        newSmallDesign(8);
        palette8 = MainImageForm;
        newSmallDesign(24);
        full = MainImageForm;
        ASSERT_NE(palette8, nullptr);
        ASSERT_NE(full, nullptr);
        ASSERT_NE(palette8, full);
    }

    // A failed assertion here ends just this helper, not the calling test. Pending events run
    // before the check so that the activation has taken effect.
    static void activate(TMainImageForm* design)
    {
        MainForm->ClientArea->setActiveSubWindow(subWindowOf(design));
        QCoreApplication::processEvents();
        ASSERT_EQ(MainImageForm, design);
    }

    // The frame has to be the active window for key shortcuts to work, hence the wait before the
    // key goes to the canvas of whichever design is current.
    static void pressOnCanvas(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key(key), modifiers);
    }

    // Opens a menu of the frame's menu bar by mouse.
    static QMenu* openFrameMenu(QMenu* menu)
    {
        QMenuBar* bar = MainForm->menuBar();
        // The menu's own action gives its rectangle in the bar. The result is null if no menu
        // popped up, so callers compare it with the menu they expect.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    TMainImageForm* palette8 = nullptr;
    TMainImageForm* full = nullptr;
};

TEST_F(ReachableControlsTest, RepeatViewAndMirrorAxisButtonsWaitForTheirTools)
{
    for (TMainImageForm* design : { palette8, full }) {
        activate(design);
        for (QToolButton* button : { design->sbAutoRepView, design->sbVertical, design->sbHorizontal, design->sbLock }) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
        }
        EXPECT_EQ(design->MirrorAxisMode, 0);
    }
}

TEST_F(ReachableControlsTest, ChartButtonIsDisabledWithoutAChartWindow)
{
    ASSERT_NE(PaletteForm, nullptr);
    EXPECT_FALSE(PaletteForm->sbChart->isEnabled());
    QTest::mouseClick(PaletteForm->sbChart, Qt::LeftButton);
    EXPECT_FALSE(PaletteForm->sbChart->isChecked());
    EXPECT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenNone);
}

TEST_F(ReachableControlsTest, ManualRepeatItemsWithoutACommandAreDisabled)
{
    const QList<QAction*> items = MainMenuForm->ManualRepeatMenu->actions();
    // The count is checked first because the loop below would pass without a single check on an
    // empty menu.
    ASSERT_EQ(items.size(), 6);
    for (QAction* item : items)
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(ReachableControlsTest, BracketKeysStepThePenSize)
{
    ASSERT_NE(PenManagerForm, nullptr);
    const int size = PenManagerForm->GetPenSize();
    pressOnCanvas(Qt::Key_BracketRight);
    EXPECT_EQ(PenManagerForm->GetPenSize(), size + 1);
    pressOnCanvas(Qt::Key_BracketLeft);
    // Two steps down after one up end below the start: from 5 the size goes 6, 5, 4. A single step
    // down would end at the starting size, as if no key had worked.
    pressOnCanvas(Qt::Key_BracketLeft);
    EXPECT_EQ(PenManagerForm->GetPenSize(), size - 1);
    EXPECT_EQ(PenManagerForm->rzsePenSize->value(), size - 1);
}

TEST_F(ReachableControlsTest, CtrlTabAndCtrlF6GoToTheNextDesign)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case c : { Case { Qt::Key_Tab, Qt::ControlModifier }, Case { Qt::Key_F6, Qt::ControlModifier } }) {
        TMainImageForm* before = MainImageForm;
        pressOnCanvas(c.key, c.modifiers);
        // With two designs open the next one must be the other one: Ctrl+Tab goes from the 24-bit
        // design to the 8-bit one, and Ctrl+F6 goes back.
        EXPECT_NE(MainImageForm, before) << c.key;
        EXPECT_TRUE(MainImageForm == palette8 || MainImageForm == full);
    }
}

TEST_F(ReachableControlsTest, ArrangeIconsLinesTheMinimisedDesignsUpAtTheBottom)
{
    // With no design minimised there is nothing to arrange.
    QMenu* menu = openFrameMenu(MainForm->WindowItem);
    ASSERT_EQ(menu, MainForm->WindowItem);
    EXPECT_FALSE(MainForm->WArrangeItem->isEnabled());
    menu->close();

    QMdiSubWindow* first = subWindowOf(palette8);
    QMdiSubWindow* second = subWindowOf(full);
    first->showMinimized();
    second->showMinimized();
    // The design opened first is put to the right of the second, 130 against 7, so sorting by
    // position instead of opening order would fail below.
    first->move(130, 10);
    second->move(7, 40);
    menu = openFrameMenu(MainForm->WindowItem);
    ASSERT_EQ(menu, MainForm->WindowItem);
    ASSERT_TRUE(MainForm->WArrangeItem->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(MainForm->WArrangeItem).center());

    // In the order they were opened, side by side on the bottom edge.
    const int bottom = MainForm->ClientArea->viewport()->height();
    EXPECT_EQ(first->pos(), QPoint(0, bottom - first->height()));
    EXPECT_EQ(second->pos(), QPoint(first->width(), bottom - second->height()));
    EXPECT_TRUE(first->isMinimized());
    EXPECT_TRUE(second->isMinimized());
}

TEST_F(ReachableControlsTest, PenColourSelectionTakesTheDesignsColoursOnAPaletteDesignOnly)
{
    TPenManagerForm& pen = *PenManagerForm;
    activate(palette8);
    pickColour(9);
    stroke({ 20, 20 }, { 200, 150 });
    if (!pen.EtcPanel->isVisible())
        QTest::mouseClick(pen.sbBtnUp, Qt::LeftButton);
    ASSERT_TRUE(pen.sbAll->isVisible());
    // The selection is emptied first, so the count below comes from the click on sbAll.
    pen.Selector->Initial();
    ASSERT_TRUE(pen.sbAll->isEnabled());
    QTest::mouseClick(pen.sbAll, Qt::LeftButton);
    // The background and the stroke's colour at least.
    EXPECT_GE(pen.Selector->GetCount(), 2);
    bool strokeColour = false;
    for (int i = 0; i < pen.Selector->GetCount(); ++i)
        strokeColour = strokeColour || (pen.Selector->GetCode(i) & 0xFF) == 9;
    EXPECT_TRUE(strokeColour);
    QTest::mouseClick(pen.sbNew, Qt::LeftButton);
    EXPECT_EQ(pen.Selector->GetCount(), 0);

    // A full-colour design has no palette entries to pick.
    activate(full);
    // The list type is spelled out because the controls have different widget classes, from which
    // no common element type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*> { pen.rzckColorSelect, pen.sbNew, pen.sbAll, pen.sbBlock,
             pen.sbDelete, pen.sbBefore })
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

} // namespace
