// Undo and redo as a user reaches them: Ctrl+Z and Ctrl+Y of the shipped
// shortcut set pressed on the canvas, and Edit > Undo / Redo clicked in the
// menu, step the active design's history back and forward.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QToolButton>

namespace {

using namespace lumora::test;

class UndoRedoShortcutTest : public FreshAccountTest {
protected:
    // gtest skips the test body after a fatal failure here, so the tests may use frame without
    // checking it again.
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // Looks up MainImageForm afresh on each call and does not check it, so a design must be open
    // first; the tests assert that right after newDesign.
    TUnionBitmap& image() { return *MainImageForm->iMainImage->CurrentBitmap; }

    TMainForm* frame = nullptr;
};

class UndoRedoKeysByDepth : public UndoRedoShortcutTest, public ::testing::WithParamInterface<int> {};

TEST_P(UndoRedoKeysByDepth, CtrlZAndCtrlYOnTheCanvasStepThroughEveryStroke)
{
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    // The snapshots are copies, so later strokes and undo steps cannot change them.
    const std::vector<uint8_t> blank = imagePixels(image());
    penStroke(window, { { 20, 20 }, { 120, 40 } });
    const std::vector<uint8_t> one = imagePixels(image());
    penStroke(window, { { 30, 90 }, { 140, 120 } });
    const std::vector<uint8_t> two = imagePixels(image());
    // A stroke that painted nothing would make the comparisons below pass with undo doing nothing,
    // so both strokes must show first.
    ASSERT_NE(one, blank);
    ASSERT_NE(two, one);

    activateFrame(*frame);
    QWidget* canvas = window.iMainImage;
    // Each press takes one more step back; redo walks forward again.
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    // Compared inside EXPECT_TRUE so that a mismatch does not print pixel values from both
    // buffers.
    EXPECT_TRUE(imagePixels(image()) == one);
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image()) == blank);
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image()) == one);
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image()) == two);
    // Nothing is left to redo: the key changes nothing.
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image()) == two);
    // Redo at the end of the history must also stay silent, not just leave the pixels alone.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Values other than 8 are named FullColour, and gtest wants unique names, so a third depth needs a
// name of its own here.
INSTANTIATE_TEST_SUITE_P(Depths, UndoRedoKeysByDepth, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

TEST_F(UndoRedoShortcutTest, EditMenuItemsUndoAndRedoAndFollowTheHistory)
{
    QMenu* edit = frameMenu(*frame, "EditItem");
    QAction* undo = frameItem(*frame, "EUndoItem");
    QAction* redo = frameItem(*frame, "ERedoItem");
    ASSERT_TRUE(edit && undo && redo);
    // Opened once by itself to show that the menu can be reached, then closed so the checks below
    // start with no menu open.
    ASSERT_TRUE(openMenu(*frame, edit)) << "the Edit menu is not in the menu bar";
    closeMenus();
    EXPECT_FALSE(enabledInMenu(*frame, edit, undo));

    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    const std::vector<uint8_t> blank = imagePixels(image());
    // Making the design is not a step that can be undone: both items stay disabled until the first
    // stroke.
    EXPECT_FALSE(enabledInMenu(*frame, edit, undo));
    EXPECT_FALSE(enabledInMenu(*frame, edit, redo));
    penStroke(*MainImageForm, { { 10, 10 }, { 90, 70 } });
    const std::vector<uint8_t> drawn = imagePixels(image());
    EXPECT_TRUE(enabledInMenu(*frame, edit, undo));
    EXPECT_FALSE(enabledInMenu(*frame, edit, redo));

    ASSERT_TRUE(clickMenuItem(*frame, edit, undo));
    EXPECT_TRUE(imagePixels(image()) == blank);
    // One stroke is the whole history, so a single undo swaps the two items: Undo goes off and
    // Redo comes on.
    EXPECT_FALSE(enabledInMenu(*frame, edit, undo));
    EXPECT_TRUE(enabledInMenu(*frame, edit, redo));

    ASSERT_TRUE(clickMenuItem(*frame, edit, redo));
    EXPECT_TRUE(imagePixels(image()) == drawn);
    EXPECT_TRUE(enabledInMenu(*frame, edit, undo));
    EXPECT_FALSE(enabledInMenu(*frame, edit, redo));
}

TEST_F(UndoRedoShortcutTest, CtrlZWhileTheDrawToolIsOpenClosesItAndUndoes)
{
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    const std::vector<uint8_t> blank = imagePixels(image());
    penStroke(*MainImageForm, { { 40, 40 }, { 100, 20 } });
    ASSERT_NE(imagePixels(image()), blank);

    ASSERT_NE(MainMenuForm, nullptr);
    MainMenuForm->Button(TToolTag::sbDraw)->click();
    // Without this check, finding tiNone after the key press could just mean that the tool had
    // never opened.
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
    activateFrame(*frame);
    // The stroke was made before the tool opened, so this one press has to do both: close the tool
    // and take the stroke back.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(imagePixels(image()) == blank);
}

} // namespace
