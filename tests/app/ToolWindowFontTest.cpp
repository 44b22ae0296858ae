// The Color Combo tool bar and its combo form, the stripe designer and the
// style chart, opened from the tool palette, show their texts in the
// program font at its size, as the program's other tool windows do.
#include "PaletteDesignFrame.h"

#include "combo/ComboForms.h"
#include "combo/ComboMenu.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "weave/Stripe_F.h"
#include "weave/Style_F.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <vector>

namespace {

using namespace lumora::test;

// Points the global StyleFolder at a scratch directory for the length of a test, so the style
// chart does not depend on the styles of the machine.
class ToolWindowFontTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns just from that function. The macro makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        savedStyles_ = StyleFolder;
        StyleFolder = scratch.file("styles");
        ASSERT_TRUE(QDir().mkpath(StyleFolder));
        ASSERT_TRUE(ProgramFont);
    }
    void TearDown() override
    {
        // Put back before the base class tears down, since the global outlives the fixture.
        StyleFolder = savedStyles_;
        SmallDesignFrameTest::TearDown();
    }
    // Gives null when no tool is registered under the id or the tool has no form, and the test
    // asserts on that.
    static QWidget* openTool(TToolTag button, int id)
    {
        QTest::mouseClick(MainMenuForm->Button(button), Qt::LeftButton);
        QApplication::processEvents();
        TToolForm* tool = ToolFormOf(id);
        return tool ? tool->Form() : nullptr;
    }

private:
    QString savedStyles_;
};

// One row of the test. The id and the cast inside texts must belong together, as the form is cast
// without a check.
struct FontedTool {
    const char* what;
    TToolTag button;
    int id;
    // The widgets whose text the program font shows, once the window is open.
    std::function<std::vector<QWidget*>(QWidget&)> texts;
};

TEST_F(ToolWindowFontTest, ToolWindowsShowTheProgramFont)
{
    const FontedTool tools[] = {
        { "combo tool bar and combo form", TToolTag::sbCombo, tiCombo,
            [](QWidget& form) -> std::vector<QWidget*> {
                auto& menu = static_cast<TComboMenu&>(form);
                QTest::mouseClick(menu.rzbitbtnOld, Qt::LeftButton);
                // An empty list stands for a combo form that did not open, and the test stops on
                // it.
                if (!menu.ComboForm)
                    return {};
                return { &menu, menu.rzbitbtnRun, menu.Label4, menu.ComboForm };
            } },
        { "stripe designer", TToolTag::sbStripe, tiStripe,
            [](QWidget& form) -> std::vector<QWidget*> {
                // The labels are looked up by object name, so a renamed one comes back null and
                // fails the null check below.
                return { &form, form.findChild<QLabel*>(QStringLiteral("sttxtRatio")),
                    form.findChild<QLabel*>(QStringLiteral("sttxtWarpLength")),
                    form.findChild<QLabel*>(QStringLiteral("sttxtWeftLength")) };
            } },
        { "style chart", TToolTag::sbStyle, tiStyle,
            [](QWidget& form) -> std::vector<QWidget*> {
                auto& chart = static_cast<TStyleForm&>(form);
                return { &chart, chart.rztbExit, chart.StringGrid };
            } },
    };
    for (const FontedTool& t : tools) {
        SCOPED_TRACE(t.what);
        QWidget* form = openTool(t.button, t.id);
        ASSERT_NE(form, nullptr);
        const std::vector<QWidget*> shown = t.texts(*form);
        ASSERT_FALSE(shown.empty());
        for (QWidget* w : shown) {
            ASSERT_NE(w, nullptr);
            // Nested in the tool's trace, so a failure names both the tool and the widget.
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_EQ(w->font().family(), ProgramFont->family());
            // pointSize gives -1 for a font sized in pixels, so such a font fails here even if it
            // looks the same size.
            EXPECT_EQ(w->font().pointSize(), 8);
        }
    }
}

} // namespace
