// Controls whose work this version does not have yet are disabled where a
// user finds them, never silent: the overview's grid dialog; the colour
// change tool offers all three of its modes; Printer and Scanner with Ctrl+P,
// built now, are offered while a design is open.
// Also: the hint of the control under the mouse shows in the status bar,
// and the colour change tool's canvas menu takes its captions from the
// language file.
#include "FreshAccount.h"

#include "foundation/StatusBar.h"
#include "palette/ColorChange_F.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class UnbuiltControlsTest : public lumora::test::FreshAccountTest {
protected:
    TMainImageForm& startWithDesign()
    {
        frame = StartFrame(QString());
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        EXPECT_NE(MainImageForm, nullptr);
        return *MainImageForm;
    }

    static QAction* item(QMenu* menu, const char* name)
    {
        return menu ? menu->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }

    QString hintPanel() const { return frame->StatusBar->Panels.at(4).Text; }

    // The mouse moved onto a control, through its window as the window
    // system moves it.
    static void hover(QWidget* control)
    {
        QWidget* window = control->window();
        ASSERT_NE(window->windowHandle(), nullptr);
        QTest::mouseMove(window->windowHandle(), control->mapTo(window, control->rect().center()));
    }

    TMainForm* frame = nullptr;
};

TEST_F(UnbuiltControlsTest, TheColourChangeToolOffersAllThreeModes)
{
    TMainImageForm& canvas = startWithDesign();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_NE(ColorChangeForm, nullptr);
    TColorChangeForm& tool = *ColorChangeForm;
    EXPECT_TRUE(tool.rzrbWindow->isEnabled());
    EXPECT_TRUE(tool.rzrbPen->isEnabled());
    EXPECT_TRUE(tool.rzrbHLSCMY->isEnabled());

    // The mode keys on the canvas switch the modes.
    const struct {
        Qt::Key key;
        int mode;
    } keys[] = { { Qt::Key_3, TColorChangeForm::ModeHLSCMY }, { Qt::Key_2, TColorChangeForm::ModePen },
        { Qt::Key_1, TColorChangeForm::ModeWindow } };
    for (const auto& k : keys) {
        QTest::keyClick(&canvas, k.key);
        EXPECT_EQ(tool.Mode, k.mode) << k.key;
    }

    // The canvas's menu while the tool is open: its captions come from the
    // language file; every mode is offered.
    QWidget* panel = canvas.Panel;
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(40, 40), panel->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::sendEvent(panel, &rightClick);
    QMenu* menu = CanvasPopupMenu(&canvas);
    ASSERT_EQ(menu, tool.ColorChangePopupMenu);
    EXPECT_TRUE(menu->isVisible());
    const struct {
        const char* item;
        const char* caption;
        bool enabled;
    } expected[] = {
        { "ByWindow1", "By Work Area", true },
        { "Swap1", "Swap", true },
        { "SingleSingle1", "Single to Single", true },
        { "MultiSingle1", "Multi to Single", true },
        { "ByPen1", "By Pen", true },
        { "SingleSingle2", "Single to Single", true },
        { "MultiSingle2", "Multi to Single", true },
        { "HLS1", "HLS", true },
        { "CMY1", "CMY", true },
    };
    for (const auto& e : expected) {
        QAction* action = item(menu, e.item);
        ASSERT_NE(action, nullptr) << e.item;
        EXPECT_EQ(action->text(), e.caption) << e.item;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.item;
    }
    menu->close();

    // The tool palette's own menu leads to the same modes.
    QMenu* colourChange = MainMenuForm->PopupMenu1->findChild<QMenu*>(QStringLiteral("ColorChange1"));
    ASSERT_NE(colourChange, nullptr);
    EXPECT_TRUE(item(colourChange, "ByPen")->isEnabled());
    EXPECT_TRUE(item(colourChange, "HLS")->isEnabled());
    EXPECT_TRUE(item(colourChange, "CMY")->isEnabled());
    EXPECT_TRUE(item(colourChange, "ByWindow")->isEnabled());
}

TEST_F(UnbuiltControlsTest, PrinterScannerAndCtrlPAreOfferedWithADesign)
{
    TMainImageForm& canvas = startWithDesign();
    (void)canvas;
    EXPECT_TRUE(MainMenuForm->Button(TToolTag::sbPrint)->isEnabled());
    EXPECT_TRUE(MainMenuForm->Button(TToolTag::sbScan)->isEnabled());
    EXPECT_TRUE(item(MainMenuForm->PopupMenu1, "Printing1")->isEnabled());
    EXPECT_TRUE(item(MainMenuForm->PopupMenu1, "Scanning1")->isEnabled());

    // Ctrl+P opens the print dialog; Ctrl+S, beside it, still saves.
    LumActionManager->SetActive(true);
    TLumAction* print = LumActionManager->FindAction("Main", "Print", false);
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    QStringList asked;
    frame->ExecModal = [&](QDialog& dialog) {
        asked << dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList { QStringLiteral("TTPrintForm") });
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(UnbuiltControlsTest, TheHintOfTheControlUnderTheMouseShowsInTheStatusBar)
{
    TMainImageForm& canvas = startWithDesign();
    QToolButton* draw = MainMenuForm->Button(TToolTag::sbDraw);
    hover(draw);
    EXPECT_EQ(hintPanel(), draw->toolTip());
    QToolButton* fill = MainMenuForm->Button(TToolTag::sbFill);
    hover(fill);
    EXPECT_EQ(hintPanel(), fill->toolTip());
    // The document window's buttons sit inside the frame.
    hover(canvas.sbZoomIn);
    EXPECT_EQ(hintPanel(), canvas.sbZoomIn->toolTip());
    EXPECT_FALSE(hintPanel().isEmpty());
}

} // namespace
