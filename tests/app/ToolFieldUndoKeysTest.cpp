// Ctrl+Z and Ctrl+Y pressed while a number field of a tool window has the
// focus: the field takes back its own edit first, then the keys step the
// design's history. A Run of the tool hands the focus back to the canvas.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "effects/Scratch_F.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QApplication>
#include <QSpinBox>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ToolFieldUndoKeysTest : public DesignFrameTest {
protected:
    TUnionBitmap& image() { return *MainImageForm->iMainImage->CurrentBitmap; }

    // A key pressed where the keyboard focus is, as the window system sends it.
    static void press(int key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
        QApplication::processEvents();
    }

    // The scratch tool opened by its button and its Width field clicked.
    static void openScratchAtWidth()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbScratch), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiScratch);
        ASSERT_NE(ScratchForm, nullptr);
        QTest::mouseClick(ScratchForm->RxWidth->findChild<QLineEdit*>(), Qt::LeftButton);
        ScratchForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == ScratchForm; }, 2000));
        ASSERT_EQ(QApplication::focusWidget(), ScratchForm->RxWidth);
    }

    // A stroke on a new design, then the scratch tool at its Width field.
    void strokeThenOpenScratch()
    {
        startFrame();
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        blank = imagePixels(image());
        stroke({ 20, 20 }, { 150, 90 });
        drawn = imagePixels(image());
        ASSERT_NE(drawn, blank);
        openScratchAtWidth();
    }

    std::vector<uint8_t> blank, drawn;
};

TEST_F(ToolFieldUndoKeysTest, KeysInAFieldWithoutAnEditOfItsOwnStepTheDesign)
{
    strokeThenOpenScratch();
    press(Qt::Key_Z);
    EXPECT_TRUE(imagePixels(image()) == blank) << "Ctrl+Z in the Width field took back the stroke";
    // The undo closed the tool, as it does from the canvas.
    openScratchAtWidth();
    press(Qt::Key_Y);
    EXPECT_TRUE(imagePixels(image()) == drawn) << "Ctrl+Y in the Width field brought it back";
}

TEST_F(ToolFieldUndoKeysTest, TheFieldTakesBackItsOwnEditFirst)
{
    strokeThenOpenScratch();
    QSpinBox* width = ScratchForm->RxWidth;
    const int before = width->value();
    QLineEdit* edit = width->findChild<QLineEdit*>();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::number(before == 3 ? 4 : 3));
    ASSERT_NE(width->value(), before);
    press(Qt::Key_Z);
    EXPECT_EQ(width->value(), before);
    EXPECT_TRUE(imagePixels(image()) == drawn) << "the field's own edit went first";
    press(Qt::Key_Z);
    EXPECT_TRUE(imagePixels(image()) == blank);
}

TEST_F(ToolFieldUndoKeysTest, RunHandsTheFocusToTheCanvas)
{
    strokeThenOpenScratch();
    QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<uint8_t> scratched = imagePixels(image());
    ASSERT_NE(scratched, drawn);
    EXPECT_EQ(QApplication::focusWidget(), MainImageForm->iMainImage);
    activateFrame(*MainForm);
    press(Qt::Key_Z);
    EXPECT_TRUE(imagePixels(image()) == drawn) << "Ctrl+Z after the run took it back";
}

} // namespace
