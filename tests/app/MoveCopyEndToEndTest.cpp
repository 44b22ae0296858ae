// The move/copy tool as a user reaches it: a rectangle selected with the
// mouse, the tool opened from the palette, a mirror chosen by key, a rotation
// typed into the angle box, a bend dragged, each laid down by a click on the
// canvas and taken back by Ctrl+Z.
#include "CanvasEndToEnd.h"

#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/MoveCopyForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

class MoveCopyEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    // Background everywhere; a 10 x 6 block at (20, 30) whose rows differ.
    void start()
    {
        startCanvas(QRect(20, 30, 10, 6), [this](int32_t x, int32_t y, uint8_t* p) {
            if (bytes == 1) {
                *p = uint8_t(20 + y - 30);
            } else {
                p[0] = uint8_t(40 * (y - 29));
                p[1] = uint8_t(10 * (x - 19));
                p[2] = 3;
            }
        });
    }
    void moveTo(int x, int y)
    {
        QTest::mouseMove(view, at(x, y));
        QApplication::processEvents();
    }
    void clickAt(int x, int y)
    {
        moveTo(x, y);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(x, y));
        QApplication::processEvents();
    }
    void undoByKey()
    {
        activateFrame(*frame);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // The move/copy tool opened from the palette; its window, or null.
    TMoveCopyForm* openTool()
    {
        QToolButton* button = MainMenuForm->Button(TToolTag::sbMoveCopy);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
        EXPECT_TRUE(MoveCopyForm && MoveCopyForm->isVisible());
        return MoveCopyForm;
    }
    std::vector<uint8_t> originalPixel(const std::vector<uint8_t>& original, int x, int y) const
    {
        const size_t at = (size_t(y) * size_t(view->CurrentBitmap->Width) + size_t(x)) * size_t(bytes);
        return std::vector<uint8_t>(original.begin() + std::ptrdiff_t(at), original.begin() + std::ptrdiff_t(at) + bytes);
    }
};

TEST_P(MoveCopyEndToEndTest, MirrorRotateAndBendPlacedByClicksAndUndone)
{
    start();
    const std::vector<uint8_t> original = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(29, 35));
    ASSERT_EQ(bounds(), QRect(20, 30, 10, 6));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);

    // Straight from the open selection window to the move/copy tool.
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);

    // 3: the top-bottom mirror, copied with its centre at the click.
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_TRUE(form->rzmtbtTBMirror->isChecked());
    EXPECT_EQ(form->State.Type(), mctTBMirror);
    clickAt(60, 50);  // top-left (55, 47)
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(pixel(57, 47 + r), pixel(22, 35 - r)) << "row " << r;
    EXPECT_EQ(pixel(22, 32), originalPixel(original, 22, 32)) << "a copy keeps its source";
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6)) << "a copy leaves the work area";
    // Ctrl+Z ends the tool, then takes the step back.
    undoByKey();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(all() == original);

    // Move, Rotate, 90 typed, Enter, a click.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    EXPECT_TRUE(form->rzrbMove->isChecked());
    EXPECT_EQ(form->State.Move(), 1);
    QTest::mouseClick(form->rzmtbtRotate, Qt::LeftButton);
    EXPECT_EQ(form->State.Type(), mctRotate);
    QLineEdit* angle = form->rzcbRotate->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("90"));
    QTest::keyClick(angle, Qt::Key_Return);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_FALSE(form->btnRotateRun->isEnabled());
    EXPECT_EQ(form->FloatImage.Width, 7);
    EXPECT_EQ(form->FloatImage.Height, 11);
    clickAt(80, 60);
    const std::vector<uint8_t> background = pixel(0, 0);
    for (int y = 30; y < 36; ++y)
        for (int x = 20; x < 30; ++x)
            ASSERT_EQ(pixel(x, y), background) << "the source is erased at " << x << "," << y;
    EXPECT_EQ(bounds().size(), QSize(6, 10)) << "the work area follows the turned piece";
    // The selection's top row runs up the piece's left column: its top-left
    // pixel ends at the bottom-left, its top-right at the top-left.
    const QRect turned = bounds();
    EXPECT_EQ(pixel(turned.left(), turned.bottom()), originalPixel(original, 20, 30));
    EXPECT_EQ(pixel(turned.left(), turned.top()), originalPixel(original, 29, 30));
    EXPECT_EQ(pixel(turned.right(), turned.top()), originalPixel(original, 29, 35));
    undoByKey();
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));

    // Copy, Bend: the pointer below the centre bends, a click runs it, the
    // next click places it.
    form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rzrbMove->isChecked()) << "the tool starts as it was closed: move";
    QTest::mouseClick(form->rzrbCopy, Qt::LeftButton);
    EXPECT_EQ(form->State.Move(), 0);
    QTest::mouseClick(form->rzmtbtBend, Qt::LeftButton);
    EXPECT_EQ(form->State.Type(), mctBend);
    moveTo(25, 45);
    clickAt(25, 45);
    EXPECT_EQ(form->State.Stage(), 3);
    EXPECT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed);
    EXPECT_NE(QSize(form->FloatImage.Width, form->FloatImage.Height), QSize(10, 6));
    clickAt(100, 100);
    EXPECT_FALSE(all() == original);
    for (int y = 30; y < 36; ++y)
        EXPECT_NE(pixel(25, y), background) << "a copy keeps its source";
    undoByKey();
    EXPECT_TRUE(all() == original);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A placement that fails after its step leaves design, work area and
    // history as they were.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzrbMove, Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_1);
    const int steps = canvas->Undo->UndoCount();
    form->CommitFault = [] { return true; };
    Messages.clear();
    clickAt(60, 60);
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 6));
    EXPECT_EQ(canvas->Undo->UndoCount(), steps) << "no step is left to undo";
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is reported";
    form->CommitFault = nullptr;

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
}

// The anchor picker, keypad nudges and Enter, a move that makes the moved
// piece the work area and shows Normal again, then copies by clicks.
TEST_P(MoveCopyEndToEndTest, AnchorKeypadEnterAndRepeatedPlacements)
{
    start();
    const std::vector<uint8_t> original = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(29, 35));
    TMoveCopyForm* form = openTool();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->rzrbCopy->isChecked()) << "no settings file: copy";
    EXPECT_TRUE(form->rzmtbtNormal->isChecked());
    EXPECT_EQ(form->Anchor, 5);

    // The top-left corner of the picker: the image hangs from the point.
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(form->Anchor, 1);
    moveTo(60, 50);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(60, 50));
    EXPECT_TRUE(view->SubVisible);
    // Near the design's top-left corner the bottom-right anchor is clamped.
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(52, 23));
    EXPECT_EQ(form->Anchor, 4);
    moveTo(4, 3);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(0, 0));
    QTest::mouseClick(form->mpImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));

    // Move, left-right mirror by its key, two steps right and one down on
    // the keypad, Enter.
    key(Qt::Key_F2);
    EXPECT_TRUE(form->rzrbMove->isChecked());
    key(Qt::Key_2);
    EXPECT_EQ(form->State.Type(), mctLRMirror);
    key(Qt::Key_6, Qt::KeypadModifier);
    key(Qt::Key_6, Qt::KeypadModifier);
    key(Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(22, 31));
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(bounds(), QRect(22, 31, 10, 6)) << "the work area moved with the piece";
    EXPECT_EQ(QRect(form->SelLeft, form->SelTop, form->SelWidth, form->SelHeight), QRect(22, 31, 10, 6));
    EXPECT_EQ(form->State.Type(), mctNormal) << "after a move the type is Normal again";
    EXPECT_TRUE(form->rzmtbtNormal->isChecked());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c)
            ASSERT_EQ(pixel(22 + c, 31 + r), originalPixel(original, 29 - c, 30 + r)) << c << "," << r;
    EXPECT_EQ(pixel(20, 30), pixel(0, 0)) << "the uncovered source is background";

    // Copy: each click writes one more copy of the same floating image.
    key(Qt::Key_F1);
    clickAt(60, 60);
    clickAt(80, 10);
    for (const QPoint& p : { QPoint(60, 60), QPoint(80, 10) })
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(pixel(p.x() + 9, p.y() + r), originalPixel(original, 20, 30 + r)) << p.x() << " row " << r;
    EXPECT_EQ(bounds(), QRect(22, 31, 10, 6)) << "copies leave the work area";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyEndToEndTest, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

} // namespace
