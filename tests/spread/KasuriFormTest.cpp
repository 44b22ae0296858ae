// The kasuri pen window and its sub window on a real document: counts,
// crayon, the profile editor, canvas points and Apply.
#include "spread/Kasuri_F.h"

#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "palette/PaletteTestDocument.h"
#include "spread/Kasuri_sub.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using palettetest::Document;

namespace {

// Gives every test a fresh 120 x 80 document at 8 bits with the window opened on it. The window is
// built after the document and destroyed before it, so it never outlives the document it draws on.
class KasuriFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<Document>(8, 120, 80);
        // Index 9 becomes the drawing colour, which the Apply test later looks for in the bitmap.
        doc->Grid().SetChoiceIndex(9);
        form = std::make_unique<TKasuriForm>();
        // Four points on one branch: four clicks on the canvas complete a figure.
        form->Init(4, 1);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        doc.reset();
    }
    // Takes a position in bitmap pixels and converts it to the view's coordinates, because the
    // simulated click is delivered to the widget.
    void clickCanvas(QPoint p)
    {
        VQLayerImage* view = doc->View;
        const QPoint at(view->BitmapToCanvasX(p.x()), view->BitmapToCanvasY(p.y()));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    }

    std::unique_ptr<Document> doc;
    std::unique_ptr<TKasuriForm> form;
};

TEST_F(KasuriFormTest, FreshWindowAndCountEdits)
{
    EXPECT_EQ(form->PointCount, 4);
    EXPECT_EQ(form->BranchCount, 1);
    EXPECT_EQ(form->TwigCount, 6);
    EXPECT_EQ(form->DistancePosition, 2);
    EXPECT_EQ(form->Density, 1);
    EXPECT_FALSE(form->rzcbCrayon->isChecked());
    EXPECT_FALSE(form->tbrTwigs->isEnabled());
    EXPECT_FALSE(form->edDistance->isEnabled());
    EXPECT_FALSE(form->rzseDensity->isEnabled());

    // Selecting the old text lets the typed digits replace it instead of joining it, and Return
    // commits the entry. The 20 is held to 15 in the field, the box and the engine alike.
    form->rzsePointCount->selectAll();
    QTest::keyClicks(form->rzsePointCount, QStringLiteral("20"));
    QTest::keyClick(form->rzsePointCount, Qt::Key_Return);
    EXPECT_EQ(form->PointCount, 15);
    EXPECT_EQ(form->rzsePointCount->value(), 15);
    EXPECT_EQ(form->Engine->PointCount, 15) << "a new engine with the count";

    // Three points on two branches enable the twigs; one branch disables them.
    form->rzsePointCount->setValue(3);
    form->rzseBranchCount->setValue(2);
    // Two branches of three points need six clicks: the first three run near y = 10, the last
    // three near y = 50.
    for (QPoint p : {QPoint(10, 10), QPoint(30, 15), QPoint(50, 10), QPoint(10, 50), QPoint(30, 55), QPoint(50, 50)})
        clickCanvas(p);
    EXPECT_TRUE(form->AllPlaced());
    EXPECT_TRUE(form->tbrTwigs->isEnabled());
    // Two rows for the branches and six matching the twig count checked at the start.
    EXPECT_EQ(form->Engine->Rows.size(), size_t(2 + 6));
    form->rzseBranchCount->setValue(1);
    EXPECT_FALSE(form->tbrTwigs->isEnabled());
    EXPECT_EQ(form->tbrTwigs->value(), 1);
    EXPECT_EQ(form->trbDistance->value(), 1);
    EXPECT_EQ(form->PlacedCount, 0) << "the points go with the engine";
}

TEST_F(KasuriFormTest, CrayonSetsTheSliderInBothWindowsWithoutReentry)
{
    ASSERT_NE(form->SubForm, nullptr);
    int subRuns = 0;
    // Connected before the first click so that a toggle caused by the synchronisation would be
    // counted. The zero check has to precede the later click in the sub window, which toggles this
    // same box.
    QObject::connect(form->SubForm->rzcbCrayon, &QCheckBox::toggled, [&] { ++subRuns; });
    // On the box itself, not the empty width of the control.
    QTest::mouseClick(form->rzcbCrayon, Qt::LeftButton, Qt::NoModifier, QPoint(8, form->rzcbCrayon->height() / 2));
    EXPECT_FALSE(form->Plain);
    EXPECT_EQ(form->tbrCrayon->value(), 33);
    EXPECT_EQ(form->SubForm->tbrCrayon->value(), 33);
    EXPECT_TRUE(form->SubForm->rzcbCrayon->isChecked());
    EXPECT_EQ(subRuns, 0) << "the sub window's box follows with its signals held";
    EXPECT_TRUE(form->rzseDensity->isEnabled());
    // From the sub window: its box runs the kasuri window's handler.
    form->SubForm->show();
    QTest::mouseClick(form->SubForm->rzcbCrayon, Qt::LeftButton, Qt::NoModifier, QPoint(8, form->SubForm->rzcbCrayon->height() / 2));
    EXPECT_TRUE(form->Plain);
    EXPECT_FALSE(form->rzcbCrayon->isChecked());
}

TEST_F(KasuriFormTest, ProfileDragIsHeldInsideAndTheLowerHalfIgnored)
{
    struct Case {
        int point;
        QPoint press, to;
        QPointF result;
    };
    // The profile is edited in the sub window's preview. Point 1 starts at
    // (90, 8), point 2 at (162, 0).
    ASSERT_NE(form->SubForm, nullptr);
    form->SubForm->show();
    QLabel* preview = form->SubForm->penImage;
    // Point 2 keeps x = 162 when pulled to 175 but takes the new y of 5. Point 1 pulled to x = 5
    // stops at 18. A move to y = 30 is dropped whole, leaving (90, 8), while (60, 12) is accepted
    // unchanged.
    for (const Case& c : {Case {2, QPoint(162, 1), QPoint(175, 5), QPointF(162, 5)},
             Case {1, QPoint(90, 8), QPoint(5, 10), QPointF(18, 10)}, Case {1, QPoint(90, 8), QPoint(60, 30), QPointF(90, 8)},
             Case {1, QPoint(90, 8), QPoint(60, 12), QPointF(60, 12)}}) {
        // Restores the starting profile. Without it the second case would leave point 1 at (18,
        // 10), and the next press at (90, 8) would miss it.
        form->Init(4, 1);
        QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_EQ(form->SelectedProfilePoint, c.point);
        // A move changes no button, so the held left button is given only in the buttons state.
        // Sending the event directly has it handled before the release below.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.to), preview->mapToGlobal(QPointF(c.to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, c.to);
        EXPECT_EQ(form->Profile[size_t(c.point)], c.result) << c.to.x() << "," << c.to.y();
        // Zero stands for no point held, which is also what the press near the left end must give.
        EXPECT_EQ(form->SelectedProfilePoint, 0);
    }
    // Points 0 and 3 never move.
    QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, QPoint(1, 20));
    EXPECT_EQ(form->SelectedProfilePoint, 0);
}

TEST_F(KasuriFormTest, ApplyBeforeAllPointsOnlyRenewsAfterThemRecordsOneStep)
{
    const int steps = doc->Form->Undo->Count();
    const uint32_t blank = doc->Pixel(55, 40);
    // If the page already had index 9, finding it after Apply would prove nothing.
    ASSERT_NE(blank, 9u);
    clickCanvas(QPoint(20, 40));
    clickCanvas(QPoint(50, 40));
    ASSERT_EQ(form->PlacedCount, 2);
    QTest::mouseClick(form->rzbtOK, Qt::LeftButton);
    EXPECT_EQ(form->PlacedCount, 0);
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
    // (35, 40) lies midway between the two clicks, where a ribbon drawn too early would show.
    EXPECT_EQ(doc->Pixel(35, 40), blank);

    for (QPoint p : {QPoint(10, 40), QPoint(40, 40), QPoint(70, 40), QPoint(100, 40)})
        clickCanvas(p);
    ASSERT_TRUE(form->AllPlaced());
    // A press on a placed point drags it rather than adding one.
    VQLayerImage* view = doc->View;
    // The press lands one pixel below the fourth point, at (100, 40), and still picks it up as
    // index 3. Releasing at the same spot adds no fifth control.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->BitmapToCanvasX(100), view->BitmapToCanvasY(41)));
    EXPECT_EQ(form->Engine->SelectedPoint, 3);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->BitmapToCanvasX(100), view->BitmapToCanvasY(41)));
    EXPECT_EQ(form->Engine->Controls.size(), 4u);
    QTest::mouseClick(form->rzbtOK, Qt::LeftButton);
    // Stops the test here if no step was recorded, since the next line reads the last history
    // entry.
    ASSERT_EQ(doc->Form->Undo->Count(), steps + 1);
    EXPECT_EQ(doc->Form->Undo->Entries.back()->Kind, hkAll);
    EXPECT_EQ(doc->Pixel(55, 40), 9u) << "the palette window's index where the ribbon covers";
    // 35 rows above the line of points, so the ribbon must not reach it.
    EXPECT_EQ(doc->Pixel(55, 5), blank);
    EXPECT_EQ(form->PlacedCount, 0) << "a new engine after Apply";
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    EXPECT_EQ(doc->Pixel(55, 40), blank);
}

} // namespace
