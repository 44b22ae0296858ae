// Ctrl+Z and Ctrl+Y after a tool window that held the keyboard was closed
// take the step back and forth, whether the step was the tool's own (part of
// the design) or an earlier one over the whole design; the design is read
// afresh, twice, and the view grabbed.
//
// The keys act in the main window once it is active again: the user's
// click on it, or the window system handing activation back. The offscreen
// platform hands it to no window, and a key sent to the canvas of an
// inactive frame reaches none of its shortcuts, so the test activates the
// frame as that click does.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "effects/Filter_F.h"
#include "fill/Fill_F.h"
#include "tools/MainMenu.h"

#include <QCloseEvent>
#include <QToolButton>

namespace {

using namespace lumora::test;

enum class StepBy { FillClick, Solarize };

struct UndoCase {
    int bits;
    StepBy step;
};

std::string caseName(const ::testing::TestParamInfo<UndoCase>& info)
{
    return (info.param.step == StepBy::FillClick ? "FillClickOn" : "SolarizeOn") + std::to_string(info.param.bits)
        + "Bits";
}

class UndoAfterToolWindowEndToEndTest : public DesignFrameTest, public ::testing::WithParamInterface<UndoCase> {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        newSmallDesign(GetParam().bits);
        ASSERT_NE(MainImageForm, nullptr);
        view = MainImageForm->iMainImage;
        MainImageForm->SetZoom(1, 1);
        pickColour(9);
        stroke(QPoint(-5, 40), QPoint(DesignWidth + 5, 40));
    }
    QImage shown()
    {
        view->repaint();
        return view->grab().toImage();
    }
    void openFill()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
        ASSERT_NE(FillForm, nullptr);
    }
    void clickCanvas(const QPoint& at)
    {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
            QPoint(view->BitmapToCanvasX(at.x()), view->BitmapToCanvasY(at.y())));
        QApplication::processEvents();
    }
    // Image > Solarize, its dialog confirmed as it opens.
    void solarize()
    {
        MainForm->ExecModal = [](QDialog& dialog) {
            auto* form = dynamic_cast<TFilterForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            QTest::mouseClick(form->rzbitbtnOK, Qt::LeftButton);
            return dialog.result();
        };
        EXPECT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "ImageItem"), frameItem(*MainForm, "ISolarizeItem")));
        answerDialogs(*MainForm);
    }
    // The user turns to the fill window (the window system makes it the
    // active one) and closes it by its close box.
    static void closeFillWindowHoldingTheKeyboard()
    {
        QWidget* window = FillForm;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QCloseEvent close;
        QApplication::sendEvent(window, &close);
        ASSERT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiNone; }, 2000));
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(view, key, Qt::ControlModifier);
        QApplication::processEvents();
    }

    VQLayerImage* view = nullptr;
};

TEST_P(UndoAfterToolWindowEndToEndTest, CtrlZAndCtrlYTakeTheStepBackAndForth)
{
    TUnionBitmap& image = *view->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(image);
    const QImage beforeShown = shown();
    if (GetParam().step == StepBy::Solarize)
        solarize();
    pickColour(12);
    openFill();
    if (GetParam().step == StepBy::FillClick)
        clickCanvas(QPoint(5, 5));
    const std::vector<uint8_t> changed = imagePixels(image);
    ASSERT_NE(changed, before);
    closeFillWindowHoldingTheKeyboard();
    const QImage changedShown = shown();

    activateFrame(*MainForm);
    key(Qt::Key_Z);
    EXPECT_EQ(imagePixels(image), before);
    EXPECT_EQ(imagePixels(image), before) << "read twice";
    EXPECT_EQ(shown(), beforeShown);
    key(Qt::Key_Y);
    EXPECT_EQ(imagePixels(image), changed);
    EXPECT_EQ(shown(), changedShown);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoAfterToolWindowEndToEndTest,
    ::testing::Values(UndoCase { 8, StepBy::FillClick }, UndoCase { 24, StepBy::FillClick },
        UndoCase { 24, StepBy::Solarize }),
    caseName);

} // namespace
