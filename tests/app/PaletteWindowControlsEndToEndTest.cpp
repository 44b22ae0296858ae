// Controls of the palette window and the user colour library as a user meets
// them: the RGB gauges shown from the editor's menu, a click in the library's
// file list, after which the tool keys still act, and a number box, which
// keeps the keys typed into it.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour_controls/UserColor_F.h"
#include "colour_controls/VQHLS.h"
#include "foundation/Pgauge.h"
#include "tools/LumActionManager.h"

#include <QApplication>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class PaletteWindowControlsEndToEndTest : public DesignFrameTest {};

TEST_F(PaletteWindowControlsEndToEndTest, TheGreenGaugeIsDarkGreen)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    ASSERT_TRUE(palette.rzmenubtCMYHLS->isVisible());
    QTimer::singleShot(0, [&palette] {
        QMenu* menu = palette.rzmenubtCMYHLS->menu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            clickItem(menu, palette.menuitemRGB);
    });
    QTest::mouseClick(palette.rzmenubtCMYHLS, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(palette.PGaugeGreen->isVisible());
    EXPECT_EQ(palette.PGaugeRed->ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(palette.PGaugeGreen->ForeColor(), QColor(0, 128, 0));
    EXPECT_EQ(palette.PGaugeBlue->ForeColor(), QColor(0, 0, 255));
}

// The HLS editor, chosen from its menu, shows the hue ring around the
// triangle.
TEST_F(PaletteWindowControlsEndToEndTest, TheHlsEditorIsTheRingAroundTheTriangle)
{
    startFrame();
    newSmallDesign(8);
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    QTimer::singleShot(0, [&palette] {
        QMenu* menu = palette.rzmenubtCMYHLS->menu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            clickItem(menu, palette.menuitemHLS);
    });
    QTest::mouseClick(palette.rzmenubtCMYHLS, Qt::LeftButton);
    QCoreApplication::processEvents();
    VQHLS& picker = *palette.PHLS;
    ASSERT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.GetKind(), TKindHLS::Union);
}

TEST_F(PaletteWindowControlsEndToEndTest, AClickInTheUserColourFileListLeavesTheToolKeysOn)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    if (!palette.sbDisplayLibrary->isChecked())
        QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_NE(UserColorLibForm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return UserColorLibForm->isVisible(); }, 2000));
    UserColorLibForm->window()->activateWindow();
    QListWidget* files = UserColorLibForm->FileListView;
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([files] { return files->hasFocus(); }, 2000));
    EXPECT_TRUE(LumActionManager->IsActive()) << "a file list takes no typed text";
}

// A number box takes typed keys as an edit does: while it holds the keyboard
// a frame key (Ctrl+N, New) typed there does nothing; once the keyboard is
// elsewhere the key acts again.
TEST_F(PaletteWindowControlsEndToEndTest, ANumberBoxKeepsTheFrameKeysTypedIntoIt)
{
    startFrame();
    newSmallDesign(8);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    QTimer::singleShot(0, [&palette] {
        QMenu* menu = palette.rzmenubtCMYHLS->menu();
        if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            clickItem(menu, palette.menuitemRGB);
    });
    QTest::mouseClick(palette.rzmenubtCMYHLS, Qt::LeftButton);
    QCoreApplication::processEvents();
    QSpinBox* red = palette.rzSpinEditRed;
    ASSERT_TRUE(red->isVisible());

    int asked = 0;
    MainForm->ExecModal = [&asked](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    red->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(red->window()));
    QTest::mouseClick(red, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([red] { return red->hasFocus(); }, 2000));
    EXPECT_FALSE(LumActionManager->IsActive()) << "a number box takes typed text";
    QTest::keyClick(red, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0) << "Ctrl+N typed into the number box";

    activateFrame(*MainForm);
    QTabBar* tabs = MainForm->rztabctrlCanvas;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_FALSE(red->hasFocus());
    EXPECT_TRUE(LumActionManager->IsActive());
    QTest::keyClick(tabs, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1) << "Ctrl+N once the number box has let the keyboard go";
}

} // namespace
