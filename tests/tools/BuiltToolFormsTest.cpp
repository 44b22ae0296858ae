// The tool windows of this build open from the tool palette as they are:
// the Draw tool's and the Color Change tool's real windows, with their
// globals, canvas menus, sub-modes and closing steps.
#include "MainMenuFixture.h"

#include "palette/ColorChange_F.h"
#include "pens/Draw_F.h"
#include "pens/PenManager.h"
#include "tools/BuiltToolForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>

namespace {

using lumora::test::MainMenuFixture;

// Runs the palette against the real tool windows: the base fixture is set up first, then the built
// forms are registered and an 8-bit canvas is made for the tools to work on.
class BuiltTools : public MainMenuFixture {
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        RegisterBuiltToolForms();
        makeCanvas(8);
    }
    // Finds an entry by object name, not by its visible caption. The submenu must be a direct
    // child of the palette's popup menu, as its actions are read at once; an unknown item gives
    // nullptr.
    QAction* popupItem(const QString& menu, const QString& item) const
    {
        QMenu* sub = palette->PopupMenu1->findChild<QMenu*>(menu, Qt::FindDirectChildrenOnly);
        for (QAction* action : sub->actions())
            if (action->objectName() == item)
                return action;
        return nullptr;
    }
};

TEST_F(BuiltTools, TheDrawToolOpensItsOwnWindowUnderThePalettesCaptionAndClosesItAgain)
{
    // Lives for the whole test, because its pressure box is read both while the Draw tool is open
    // and after it has closed.
    TPenManagerForm pen;
    palette->OpenDrawTool();
    ASSERT_EQ(palette->ActiveToolId, tiDraw);
    auto* draw = qobject_cast<TDrawForm*>(ToolFormOf(tiDraw)->Form());
    ASSERT_TRUE(draw);
    EXPECT_EQ(DrawForm, draw);
    EXPECT_TRUE(draw->isVisible());
    EXPECT_EQ(draw->windowTitle(), "Draw");
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), draw->DrawPopupMenu);
    EXPECT_FALSE(pen.rzcbPressure->isEnabled());

    // Moves the function to dfCurve first, so that the dfLine expected below can only come from
    // the key press.
    popupItem("Draw1", "Curve")->trigger();
    EXPECT_EQ(draw->State.Settings.Function, dfCurve);
    palette->ActiveToolKeyDown(canvas.get(), '1', Qt::NoModifier);
    EXPECT_EQ(draw->State.Settings.Function, dfLine) << "keys reach the window";

    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(DrawForm, nullptr);
    EXPECT_TRUE(pen.rzcbPressure->isEnabled());
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), palette->PopupMenu1);
    EXPECT_TRUE(QFile::exists(TDrawForm::SettingsFile())) << "its closing step saved its settings";
}

TEST_F(BuiltTools, TheColourChangeToolOpensItsOwnWindowAndTakesItsSubModes)
{
    // The entry is picked by position, index 1 being the second, so reordering that submenu
    // changes what this test triggers.
    popupItem("ColorChange1", "ByPen")->menu()->actions().at(1)->trigger();  // By Pen > Multi to Single
    ASSERT_EQ(palette->ActiveToolId, tiColorChange);
    auto* change = qobject_cast<TColorChangeForm*>(ToolFormOf(tiColorChange)->Form());
    ASSERT_TRUE(change);
    EXPECT_EQ(ColorChangeForm, change);
    EXPECT_EQ(change->windowTitle(), "Color Change");
    EXPECT_EQ(change->Mode, TColorChangeForm::ModePen);
    EXPECT_EQ(change->rzcbobxPenOption->currentIndex(), TColorChangeForm::PenMulti);
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), change->ColorChangePopupMenu);

    // Opening another tool closes the active one, which clears its global and leaves a single open
    // form.
    palette->OpenDrawTool();
    EXPECT_EQ(ColorChangeForm, nullptr);
    EXPECT_EQ(openForms(), std::vector<int> { tiDraw });
}

TEST_F(BuiltTools, TheRealDrawWindowOpensAndClosesAThousandTimesWithoutGrowingTheMemory)
{
    auto cycle = [this](int times) {
        for (int i = 0; i < times; ++i) {
            // The second call closes the window the first one opened, so each pass ends with no
            // Draw window.
            palette->OpenDrawTool();
            palette->OpenDrawTool();
            QCoreApplication::processEvents();
        }
    };
    // Warm-up passes, so that one-time allocations fall before the baseline is read.
    cycle(100);
    const long before = lumora::test::ResidentKilobytes();
    cycle(1000);
    const long after = lumora::test::ResidentKilobytes();
    EXPECT_EQ(DrawForm, nullptr);
    // 1024 kB over 1000 passes allows about 1 kB each; a leak of 2 kB a pass would add some 2000
    // kB and fail.
    EXPECT_LT(after - before, 1024) << "grew from " << before << " kB to " << after << " kB";
    RecordProperty("RssBeforeKb", int(before));
    RecordProperty("RssAfterKb", int(after));
}

} // namespace
