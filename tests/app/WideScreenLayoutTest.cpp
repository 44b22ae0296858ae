// The first hour on a 1920 x 1080 screen: the frame starts with its tool
// palette, overview, pen and palette windows where they stand at start and a
// design as large as a picture a user opens; every tool of the palette is
// opened by its button, and the windows those tools open by theirs. Each
// window that shows must fit its captions and title, and keep clear of the
// menu bar, the tool palette, the start windows and the design while there
// is room elsewhere on the screen.
//
// The offscreen screen of the test binary is smaller; the test runs itself
// again in a child process whose offscreen screen has that size.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "LayoutChecks.h"
#include "ReachabilityWalk.h"
#include "ScreenChild.h"

#include "combo/ComboMenu.h"
#include "imaging/WorkArea.h"
#include "mapping3d/Menu3D_F.h"
#include "pens/PenManager.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <iostream>
#include <set>

namespace {

using lumora::test::ReachabilityWalker;

constexpr QSize WideScreen(1920, 1080);
constexpr const char* ChildVariable = "LUMORA_WIDE_SCREEN_CHILD";

bool onWideScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().size() == WideScreen;
}

// Runs this test binary's `filter` in a child whose offscreen screen is
// 1920 x 1080; its output comes back on failure.
void runOnWideScreen(const QString& folder, const QString& filter)
{
    lumora::test::RunOnScreen(WideScreen, folder, filter, ChildVariable);
}

class WideScreenLayoutTest : public lumora::test::DesignFrameTest {
protected:
    // True when the test body runs here; else it ran in the child.
    bool onWideScreenOrChild()
    {
        if (onWideScreen())
            return true;
        if (qEnvironmentVariableIsSet(ChildVariable)) {
            ADD_FAILURE() << "the child's screen is not " << WideScreen.width() << " x " << WideScreen.height();
            return false;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        runOnWideScreen(scratch.path(), QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name()));
        return false;
    }

    // The frame as it starts, with a 256-colour design as large as a
    // picture a user opens.
    void startWithDesign(int bitsPerPixel)
    {
        startFrame();
        ASSERT_NE(MainForm, nullptr);
        newDesignOfSize(bitsPerPixel, 800, 600);
        ASSERT_NE(MainImageForm, nullptr);
        // Dialogs the frame runs are looked at while they show, then cancelled.
        MainForm->ExecModal = [this](QDialog& dialog) {
            ++dialogsRun;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            QCoreApplication::processEvents();
            look(&dialog);
            return int(QDialog::Rejected);
        };
    }

    static std::set<QWidget*> shownWindows()
    {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && !w->inherits("QComboBoxPrivateContainer")
                && !w->inherits("QTipLabel"))
                shown.insert(w);
        return shown;
    }

    // The faults of a window as it first shows (or shows in a new state,
    // named by `state`).
    void look(QWidget* window, const QString& state = QString())
    {
        QString key = ReachabilityWalker::WindowKey(window);
        if (!state.isEmpty())
            key += QStringLiteral(" (%1)").arg(state);
        if (!looked.insert(key).second)
            return;
        for (const QString& fault : lumora::test::LayoutFaults(window, key, MainForm))
            // The file manager's folder label shows the scratch folder of
            // the run, as long as the run makes it.
            if (!fault.startsWith(QLatin1String("FileManagerForm: cut: LabelDirectory")))
                faults << fault;
        faults << lumora::test::PlaceFaults(window, key, lumora::test::TakenPlaces(window));
    }

    // Looks at every window that shows after `act` and not before.
    void lookAfter(const std::function<void()>& act)
    {
        const std::set<QWidget*> before = shownWindows();
        act();
        QCoreApplication::processEvents();
        for (QWidget* w : shownWindows())
            if (!before.count(w))
                look(w);
    }

    // Opens the tool of a palette button by a click and looks at what shows.
    void openTool(TToolTag tag)
    {
        QToolButton* button = MainMenuForm->Button(tag);
        if (!button || !button->isVisible() || !button->isEnabled())
            return;
        lookAfter([button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    // Clicks a button of an open window and looks at what shows.
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        lookAfter([button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    static void closeTools()
    {
        ReachabilityWalker::CloseAllPopups();
        if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone)
            MainMenuForm->CloseActiveTool(true);
        QCoreApplication::processEvents();
    }

    std::set<QString> looked;
    QStringList faults;
};

TEST_F(WideScreenLayoutTest, EveryToolWindowFitsAndKeepsOffTheWork)
{
    if (!onWideScreenOrChild())
        return;
    startWithDesign(8);
    for (int tag = 0; tag < ToolButtonCount; ++tag) {
        openTool(TToolTag(tag));
        closeTools();
    }
    // The stripe tool a second time: it opens where the first one stood.
    openTool(TToolTag::sbStripe);
    look(ToolFormOf(tiStripe)->Form(), QStringLiteral("second"));
    closeTools();

    // The colour combo's two modes, each with its windows and its buttons.
    openTool(TToolTag::sbCombo);
    TToolForm* combo = ToolFormOf(tiCombo);
    auto* menu = combo ? qobject_cast<TComboMenu*>(combo->Form()) : nullptr;
    ASSERT_NE(menu, nullptr);
    click(menu->rzbitbtnOld);
    look(menu, QStringLiteral("color way"));
    click(menu->sbPrint);
    click(menu->rzbitbtnNew);
    look(menu, QStringLiteral("multi color way"));
    click(menu->sbPrint);
    closeTools();

    // The tools that need a work area, over one made by Select All.
    ASSERT_NO_FATAL_FAILURE(lumora::test::activateFrame(*MainForm));
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainImageForm->WorkArea && MainImageForm->WorkArea->Mask);
    openTool(TToolTag::sbPatternRepeat);
    EXPECT_NE(ToolFormOf(tiPatternRepeat), nullptr);
    closeTools();

    // LumWork from the View menu.
    lookAfter([] { lumora::test::clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLumWork); });

    EXPECT_GT(looked.size(), 25u);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    std::cout << "looked at: " << QStringList(looked.begin(), looked.end()).join(u' ').toStdString() << std::endl;
}

TEST_F(WideScreenLayoutTest, FullColourToolWindowsFitAndKeepOffTheWork)
{
    if (!onWideScreenOrChild())
        return;
    startWithDesign(24);
    for (int tag = 0; tag < ToolButtonCount; ++tag) {
        if (tag != int(TToolTag::sb3D)) {
            openTool(TToolTag(tag));
            closeTools();
        }
    }
    // The 3D mapping tool and its fabric window.
    openTool(TToolTag::sb3D);
    ASSERT_NE(Menu3DForm, nullptr);
    click(Menu3DForm->sbMFabric);
    look(Menu3DForm, QStringLiteral("fabric page"));
    click(Menu3DForm->sbMGrid);
    look(Menu3DForm, QStringLiteral("grid page"));
    closeTools();

    EXPECT_GT(looked.size(), 15u);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    std::cout << "looked at: " << QStringList(looked.begin(), looked.end()).join(u' ').toStdString() << std::endl;
}

// The grouping workspace over the frame leaves the overview, pen and
// palette windows at its right beside it: they stay above it and would hide
// its right edge (its Last button, its colour panel).
TEST_F(WideScreenLayoutTest, GroupingWorkspaceLeavesTheToolColumnShown)
{
    if (!onWideScreenOrChild())
        return;
    startWithDesign(24);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbGrouping), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNewGrouping);
    QWidget* workspace = ToolFormOf(tiNewGrouping)->Form();
    ASSERT_TRUE(workspace && workspace->isVisible());
    EXPECT_GT(workspace->width(), WideScreen.width() / 2);
    // A child of the frame: its place on screen.
    const QRect place(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
    for (const QWidget* tool : { MainForm->ToolWindows.MainMenu.data(), MainForm->ToolWindows.FullView.data(),
             MainForm->ToolWindows.PenManager.data(), MainForm->ToolWindows.Palette.data() }) {
        ASSERT_TRUE(tool && tool->isVisible());
        EXPECT_FALSE(place.intersects(tool->frameGeometry()))
            << tool->objectName().toStdString() << " at " << tool->frameGeometry().x() << ", workspace "
            << place.left() << " to " << place.right();
    }
    for (const QWidget* bar : { static_cast<QWidget*>(MainForm->menuBar()), static_cast<QWidget*>(MainForm->statusBar()),
             static_cast<QWidget*>(MainForm->rztabctrlCanvas) })
        EXPECT_FALSE(place.intersects(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
            << bar->objectName().toStdString();
    closeTools();
}

// The pen window grows for its kasuri panel where it stands: its corner
// stays, and the palette window below it stays where it stood (no window
// moves for another that grows); both stay on the screen.
TEST_F(WideScreenLayoutTest, PenWindowGrowsForKasuriWhereItStands)
{
    if (!onWideScreenOrChild())
        return;
    startWithDesign(8);
    ASSERT_NE(PenManagerForm, nullptr);
    TPenManagerForm& pen = *PenManagerForm;
    QWidget* palette = MainForm->ToolWindows.Palette;
    ASSERT_TRUE(palette && palette->isVisible());
    const QPoint penCorner = pen.frameGeometry().topLeft();
    const QRect paletteBefore = palette->frameGeometry();
    const int penHeight = pen.frameGeometry().height();
    if (!pen.Expanded)
        QTest::mouseClick(pen.sbBtnUp, Qt::LeftButton);
    QTimer::singleShot(50, [&pen] {
        QMenu* menu = pen.PopupPen;
        if (menu && menu->isVisible())
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(pen.subKasuriItem).center());
    });
    QTest::mouseClick(pen.sbScratch, Qt::LeftButton, Qt::NoModifier,
        QPoint(pen.sbScratch->width() - 4, pen.sbScratch->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(pen.PenKind, TPenManagerForm::pkKasuri);
    ASSERT_GT(pen.frameGeometry().height(), penHeight) << "the pen window did not grow";
    EXPECT_EQ(pen.frameGeometry().topLeft(), penCorner);
    EXPECT_EQ(palette->frameGeometry(), paletteBefore);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(pen.frameGeometry()));
    EXPECT_TRUE(screen.contains(palette->frameGeometry()));
}

} // namespace
