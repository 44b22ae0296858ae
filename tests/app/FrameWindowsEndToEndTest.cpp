// The frame's own controls and the windows it keeps for every design, as a
// user meets them: the status bar's panels, the canvas tabs' close button,
// the pointer over a design, the palette window when designs come and go,
// the work-area list beside the order sheet, and the canvas popup's Undo.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/PenCursor.h"
#include "foundation/StatusBar.h"
#include "imaging/Undo.h"
#include "palette/KShape.h"
#include "palette/PaletteForm.h"
#include "print/LumWork_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "tools/UndoForm.h"
#include "viewer/MainImage.h"
#include "viewer/WindowLibForm.h"
#include "views/VQLayerImage.h"

#include <QContextMenuEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace lumora::test;

// Drives the running frame through real widget events and reads the results back from the
// program's globals. The static helpers fetch MainForm and MainImageForm afresh on each call, so
// they follow whichever design is active after a tab is clicked or closed. Most helpers end by
// running pending events, so a test can check the state right after the call.
class FrameWindowsEndToEnd : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startFrame());
    }
    void TearDown() override
    {
        // LumWork may still be null here, as a test need not open the order sheet. The flag is
        // cleared before the base class tears the frame down.
        if (LumWork)
            LumWork->Modified = false;
        DesignFrameTest::TearDown();
    }

    static QTabBar& tabs() { return *MainForm->rztabctrlCanvas; }

    // The style decides on which side of a tab the close button sits, so the side is asked for
    // instead of assumed. The result is null when the tab has no button on that side.
    static QWidget* closeButton(int tab)
    {
        const auto side = QTabBar::ButtonPosition(
            tabs().style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, &tabs()));
        return tabs().tabButton(tab, side);
    }

    // The tabs whose close button the user sees.
    static std::vector<int> tabsWithCloseButton()
    {
        std::vector<int> shown;
        // isVisibleTo asks about the button relative to the tab bar, so the answer does not depend
        // on whether the window itself is on the screen. Indices are gathered in ascending order,
        // so the list compares directly with an expected one.
        for (int i = 0; i < tabs().count(); ++i)
            if (QWidget* button = closeButton(i); button && button->isVisibleTo(&tabs()))
                shown.push_back(i);
        return shown;
    }

    static void clickTab(int tab)
    {
        QTest::mouseClick(&tabs(), Qt::LeftButton, Qt::NoModifier, tabs().tabRect(tab).center());
        QCoreApplication::processEvents();
    }

    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The button must be showing, so callers pass the current tab.
    static void closeTab(int tab)
    {
        QWidget* button = closeButton(tab);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisibleTo(&tabs()));
        QTest::mouseClick(button, Qt::LeftButton);
        // Runs the event loop for a while instead of once, so that timers and deferred deletions
        // started by the click also get their turn.
        QTest::qWait(50);
    }

    // The pointer moved over a point of the active design.
    static void moveOverDesign(const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *MainImageForm->iMainImage;
        // QTest wants widget coordinates, so the bitmap point is converted through the view's own
        // mapping.
        QTest::mouseMove(&view, QPoint(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y())));
        QCoreApplication::processEvents();
    }

    // The shape is tested first because only a bitmap cursor carries a pixmap. Pixmaps have no
    // comparison by content, so both are turned into images and compared pixel by pixel.
    static bool showsPenCursor(const QWidget& widget)
    {
        const QCursor cursor = widget.cursor();
        return cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == PenCursor().hotSpot()
            && cursor.pixmap().toImage() == PenCursor().pixmap().toImage();
    }
};

// Where the text of a status panel lies: the blank columns left and right
// of its ink inside the panel's frame.
struct InkMargins {
    // -1 on both sides means that no ink was found; measured margins are never negative.
    int left = -1;
    int right = -1;
};

// Grabs the bar as an image and looks for dark columns within one panel. Panels lie edge to edge
// from x 0: with widths 100 and 50, panel 1 spans columns 100 to 149.
InkMargins inkMargins(TStatusBar& bar, int panel)
{
    const QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int from = 0;
    for (int i = 0; i < panel; ++i)
        from += bar.Panels[size_t(i)].Width;
    const int to = from + bar.Panels[size_t(panel)].Width - 1;
    // On a high-density screen the grabbed image has more pixels than the bar has units: an image
    // twice as wide gives 2. The lower bound of 1 avoids a division by zero.
    const int scale = int(image.width() / std::max(1, bar.width()));
    int first = -1, last = -1;
    // The outermost columns and rows are skipped so that the panel's frame does not count as ink.
    // One pixel darker than 110 marks a column; first is set once, while last moves on to the
    // rightmost such column.
    for (int x = from + 2; x < to - 1; ++x)
        for (int y = 3; y < bar.height() - 3; ++y)
            if (qGray(image.pixel(x * scale, y * scale)) < 110) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    if (first < 0)
        return {};
    // For a panel from 100 to 149 with ink in columns 115 to 133, this gives 15 and 16.
    return { first - from, to - last };
}

TEST_F(FrameWindowsEndToEnd, StatusPanelsOneToThreeCentreTheirTexts)
{
    newSmallDesign(8);
    TStatusBar& bar = *MainForm->StatusBar;
    moveOverDesign(QPoint(30, 40));
    // The position reaches its panel at the next tick of the frame's timer.
    ASSERT_TRUE(QTest::qWaitFor([&bar] { return !bar.Panels[3].Text.isEmpty(); }, 2000));
    bar.repaint();
    const struct {
        int panel;
        bool centred;
    } cases[] = { { 0, false }, { 1, true }, { 3, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE("panel " + std::to_string(c.panel) + ": " + bar.Panels[size_t(c.panel)].Text.toStdString());
        const InkMargins margins = inkMargins(bar, c.panel);
        ASSERT_GE(margins.left, 0) << "no text drawn";
        // Margins of 15 and 16 pass as centred. Panel 0 must hug the left: 4 and 60 pass, 4 and 14
        // do not.
        if (c.centred)
            EXPECT_LE(std::abs(margins.left - margins.right), 4) << margins.left << " / " << margins.right;
        else
            EXPECT_LT(margins.left + 10, margins.right) << margins.left << " / " << margins.right;
    }
}

TEST_F(FrameWindowsEndToEnd, OnlyTheActiveTabShowsItsCloseButton)
{
    newSmallDesign(8);
    newSmallDesign(24);
    newSmallDesign(8);
    ASSERT_EQ(tabs().count(), 3);
    EXPECT_EQ(tabsWithCloseButton(), std::vector<int> { 2 });
    clickTab(0);
    ASSERT_EQ(tabs().currentIndex(), 0);
    EXPECT_EQ(tabsWithCloseButton(), std::vector<int> { 0 });
    // The button closes its own design; the tab that becomes current shows
    // the button next.
    QWidget* first = MainImageForm;
    // The pointer is kept only for comparison; it must not be dereferenced once the tab is closed.
    ASSERT_NE(first, nullptr);
    ASSERT_NO_FATAL_FAILURE(closeTab(0));
    ASSERT_EQ(tabs().count(), 2);
    EXPECT_NE(MainImageForm, first);
    // Which neighbour becomes current is left to the tab bar, so the expected index is read from
    // it.
    EXPECT_EQ(tabsWithCloseButton(), std::vector<int> { tabs().currentIndex() });
}

TEST_F(FrameWindowsEndToEnd, ThePointerOverADesignIsThePenWhereThePenPaints)
{
    newSmallDesign(8);
    VQLayerImage& view = *MainImageForm->iMainImage;
    EXPECT_TRUE(showsPenCursor(view)) << "a new design";
    moveOverDesign(QPoint(20, 20));
    moveOverDesign(QPoint(60, 50));
    EXPECT_TRUE(showsPenCursor(view)) << "moving with the pen";
    // The Draw tool paints with the pen as well.
    MainMenuForm->Button(TToolTag::sbDraw)->click();
    QCoreApplication::processEvents();
    // Without the tool change, the cursor check below would only repeat the one above.
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
    moveOverDesign(QPoint(80, 70));
    moveOverDesign(QPoint(90, 75));
    EXPECT_TRUE(showsPenCursor(view)) << "moving with the Draw tool";
}

TEST_F(FrameWindowsEndToEnd, ThePaletteWindowStartsAtTheTopOfEachDesignAndEmptiesWithTheLast)
{
    newSmallDesign(8);
    TMainImageForm* first = MainImageForm;
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    pickColour(200);
    // The grid must have left its top first, or the check after the next design opens would prove
    // nothing.
    ASSERT_GT(grid.GetTopIndex(), 2) << "the grid scrolled to the entry";
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, first);
    EXPECT_EQ(grid.GetTopIndex(), 2) << "the new design";
    pickColour(180);
    clickTab(0);
    ASSERT_EQ(MainImageForm, first);
    EXPECT_EQ(grid.GetTopIndex(), 2) << "back to the first design";

    // Every design closed: no colour, no number of theirs stays.
    while (tabs().count() > 0)
        ASSERT_NO_FATAL_FAILURE(closeTab(tabs().currentIndex()));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.GetPalette(), nullptr);
    for (TKShape* swatch : { PaletteForm->FGColor, PaletteForm->BGColor, PaletteForm->CursorColor }) {
        SCOPED_TRACE(swatch->objectName().toStdString());
        EXPECT_EQ(swatch->BrushColor(), 0xFFFFFFu);
        EXPECT_TRUE(swatch->Text().isEmpty()) << swatch->Text().toStdString();
        EXPECT_TRUE(swatch->Text1().isEmpty()) << swatch->Text1().toStdString();
    }
}

TEST_F(FrameWindowsEndToEnd, WorkAreaListShowsPicturesAndMakesWayForTheOrderSheet)
{
    newSmallDesign(8);
    ASSERT_TRUE(clickSubmenuItem(*MainForm, MainForm->ViewItem, { MainForm->WorkArea1 }, MainForm->ReOpen1));
    ASSERT_TRUE(WindowLibForm && WindowLibForm->isVisible());
    for (QToolButton* button : { WindowLibForm->SpeedButton1, WindowLibForm->SpeedButton3, WindowLibForm->SpeedButton4 }) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Checked separately, because an empty tooltip would also pass as starting with an empty
        // text.
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_TRUE(button->toolTip().startsWith(button->text())) << button->toolTip().toStdString();
    }
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, frameItem(*MainForm, "VLumWork")));
    ASSERT_NE(LumWork, nullptr);
    EXPECT_TRUE(LumWork->isVisible());
    // The list was seen open above, so this shows that opening the sheet hid it; its menu item
    // must lose its check mark too.
    EXPECT_FALSE(WindowLibForm->isVisible()) << "the list stays on top over the sheet";
    EXPECT_FALSE(MainForm->ReOpen1->isChecked());
}

TEST_F(FrameWindowsEndToEnd, TheCanvasPopupsUndoAndRedoGoThroughTheUndoWindow)
{
    newSmallDesign(8);
    TMainImageForm& design = *MainImageForm;
    pickColour(12);
    stroke({ 20, 20 }, { 100, 20 });
    stroke({ 20, 60 }, { 100, 60 });
    // Steps are compared relative to this value, so the starting number does not matter. Two
    // strokes come first so that two undos have something to take back.
    const int32_t after = design.Undo->Current;

    // Opens the popup on a spot clear of both strokes and clicks through its submenu. It returns
    // nothing because ASSERT needs a void function.
    auto popupItem = [&design](const char* name) {
        VQLayerImage& view = *design.iMainImage;
        const QPoint local(view.BitmapToCanvasX(150), view.BitmapToCanvasY(120));
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view.mapToGlobal(local));
        QApplication::sendEvent(&view, &event);
        QCoreApplication::processEvents();
        // sendEvent has returned with the popup still open, so the menu can be driven from here.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        auto* undoMenu = popup->findChild<QMenu*>(QStringLiteral("Undo2"));
        QAction* item = popup->findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(undoMenu && item);
        ASSERT_TRUE(clickItem(popup, undoMenu->menuAction()));
        // clickItem refuses an item whose menu is not visible, so the submenu must be up first.
        ASSERT_TRUE(QTest::qWaitFor([undoMenu] { return undoMenu->isVisible(); }, 2000));
        ASSERT_TRUE(clickItem(undoMenu, item));
        closeMenus();
        QCoreApplication::processEvents();
    };

    ASSERT_NO_FATAL_FAILURE(popupItem("Undo1"));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiUndo);
    ASSERT_NE(UndoForm, nullptr);
    EXPECT_TRUE(UndoForm->isVisible());
    EXPECT_EQ(design.Undo->Current, after - 1);
    ASSERT_NO_FATAL_FAILURE(popupItem("Undo1"));
    EXPECT_EQ(design.Undo->Current, after - 2);
    ASSERT_NO_FATAL_FAILURE(popupItem("Redo1"));
    EXPECT_EQ(design.Undo->Current, after - 1);
    EXPECT_TRUE(UndoForm->isVisible());

    // In the window's pen mode its UNDO waits; the popup's waits with it.
    UndoForm->UndoPen->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(UndoForm->UndoBtn->isEnabled());
    // clickItem does not look at whether the item is enabled, so the helper succeeds even when the
    // click does nothing. Only the unchanged step below shows that the undo was held back.
    ASSERT_NO_FATAL_FAILURE(popupItem("Undo1"));
    EXPECT_EQ(design.Undo->Current, after - 1);
}

} // namespace
