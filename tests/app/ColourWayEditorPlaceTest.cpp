// The Multi Color Way editor on the screens designers work at: it opens in
// the part of the frame the tool windows leave free, so the tool palette,
// the Color Combo bar (Run, Auto, File, Print) and the overview, pen and
// palette windows stay in sight and in reach while it is open.
//
// The offscreen screen of the test binary is smaller; each case runs
// itself again in a child process whose offscreen screen has its size.
#include "DesignFrame.h"
#include "ScreenChild.h"

#include "colour_controls/ColorSelector.h"
#include "combo/ComboForms.h"
#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <initializer_list>

namespace {

constexpr const char* ChildVariable = "LUMORA_COLOUR_WAY_SCREEN_CHILD";

class ColourWayEditorPlaceTest : public lumora::test::DesignFrameTest, public ::testing::WithParamInterface<QSize> {
protected:
    // True when the test body runs here, on a screen of the case's size;
    // else it ran in a child whose screen has it.
    bool onCaseScreen()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && screen->geometry().size() == GetParam())
            return true;
        if (qEnvironmentVariableIsSet(ChildVariable)) {
            ADD_FAILURE() << "the child's screen is not " << GetParam().width() << " x " << GetParam().height();
            return false;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        lumora::test::RunOnScreen(
            GetParam(), scratch.path(), QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name()), ChildVariable);
        return false;
    }
};

std::string name(const QWidget* w) { return w->objectName().toStdString(); }

// A colour-way window on screen below the menu bar, over none of the tool
// windows, with the bar's buttons in sight, and as large as the free part.
void expectBesideToolWindows(const QWidget& form, const TComboMenu& bar, std::initializer_list<const QWidget*> buttons)
{
    const QRect place = form.frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(place)) << place.x() << ", " << place.y() << " " << place.width() << " x " << place.height();
    const QMenuBar& menu = *MainForm->menuBar();
    EXPECT_GT(place.top(), menu.mapToGlobal(QPoint(0, menu.height() - 1)).y()) << "the menu bar stays in sight";
    for (const QWidget* window : { static_cast<const QWidget*>(MainMenuForm), static_cast<const QWidget*>(&bar),
             static_cast<const QWidget*>(MainForm->ToolWindows.FullView.data()),
             static_cast<const QWidget*>(MainForm->ToolWindows.PenManager.data()),
             static_cast<const QWidget*>(MainForm->ToolWindows.Palette.data()) }) {
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_FALSE(place.intersects(window->frameGeometry()))
            << name(window) << " at " << window->frameGeometry().x() << ", " << window->frameGeometry().y() << " under the editor at "
            << place.x() << ", " << place.y() << " " << place.width() << " x " << place.height();
    }
    // The bar's buttons a designer runs and prints ways with while the
    // editor is open.
    for (const QWidget* button : buttons)
        EXPECT_TRUE(button->isVisible()) << name(button);
    // The free part is the editor's: the view is as large as it leaves.
    EXPECT_GT(place.width(), screen.width() / 2);
    EXPECT_GT(place.height(), screen.height() * 3 / 4);
}

TEST_P(ColourWayEditorPlaceTest, TheEditorOpensBesideTheToolWindows)
{
    if (!onCaseScreen())
        return;
    startFrame();
    newDesignOfSize(8, 800, 600);
    ASSERT_NE(MainImageForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TToolForm* tool = ToolFormOf(tiCombo);
    auto* bar = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(bar->ColorWay, nullptr);
    TNewColorWayForm& editor = *bar->ColorWay;
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.isVisible());

    expectBesideToolWindows(editor, *bar,
        { bar->rzbitbtnRun, bar->rzbitbtnAuto, bar->sbFile, bar->sbPrint });
}

// The Color Way form: four slots of the design, run from the bar's pool,
// Run, Close and Auto, which stay in reach beside it.
TEST_P(ColourWayEditorPlaceTest, TheComboFormOpensBesideTheToolWindows)
{
    if (!onCaseScreen())
        return;
    startFrame();
    newDesignOfSize(8, 800, 600);
    ASSERT_NE(MainImageForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TToolForm* tool = ToolFormOf(tiCombo);
    auto* bar = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->rzbitbtnOld, Qt::LeftButton);
    ASSERT_NE(bar->ComboForm, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->ComboForm->isVisible());
    expectBesideToolWindows(*bar->ComboForm, *bar,
        { bar->Selector, bar->rzbitbtnRun, bar->rzbitbtnExit, bar->rzbitbtnAuto });
}

INSTANTIATE_TEST_SUITE_P(Screens, ColourWayEditorPlaceTest, ::testing::Values(QSize(1366, 768), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

} // namespace
