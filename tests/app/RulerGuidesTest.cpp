// Guide lines from the document window's ruler, as a user places them: a
// drag from a ruler strip into the picture leaves a guide there (twenty at
// most each way), and the ruler's popup menu shows, hides, colours, locks
// and clears them.
#include "FreshAccount.h"

#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class RulerGuidesTest : public lumora::test::FreshAccountTest {
protected:
    // A new 256-colour design with its ruler shown by its button.
    TMainImageForm& openCanvasWithRuler()
    {
        frame = StartFrame(QString());
        EXPECT_NE(frame, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        EXPECT_NE(MainImageForm, nullptr);
        TMainImageForm& canvas = *MainImageForm;
        QTest::mouseClick(canvas.sbRuler, Qt::LeftButton);
        EXPECT_TRUE(canvas.Ruler->isVisible());
        return canvas;
    }

    static QPoint rulerPointOf(TMainImageForm& canvas, const QPoint& viewPoint)
    {
        return canvas.Ruler->mapFrom(&canvas, canvas.iMainImage->mapTo(&canvas, viewPoint));
    }

    // Presses on a ruler strip, drags into the picture and lets go there;
    // the ruler holds the mouse meanwhile, as it does under a window system.
    static void dragFromRuler(TMainImageForm& canvas, const QPoint& press, const QPoint& viewPoint)
    {
        const QPoint release = rulerPointOf(canvas, viewPoint);
        QTest::mousePress(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(canvas.Ruler, (press + release) / 2);
        QTest::mouseMove(canvas.Ruler, release);
        QTest::mouseRelease(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, release);
    }

    static void chooseFromRulerMenu(TMainImageForm& canvas, QAction* item)
    {
        QTest::mouseClick(canvas.Ruler, Qt::RightButton, Qt::NoModifier, QPoint(150, 10));
        ASSERT_TRUE(canvas.PopupIndex->isVisible());
        QTest::mouseClick(canvas.PopupIndex, Qt::LeftButton, Qt::NoModifier,
            canvas.PopupIndex->actionGeometry(item).center());
        EXPECT_FALSE(canvas.PopupIndex->isVisible());
    }

    static QImage picture(TMainImageForm& canvas) { return canvas.iMainImage->grab().toImage(); }

    static int darkInColumn(const QImage& image, int x)
    {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            dark += qGray(image.pixel(x, y)) < 64;
        return dark;
    }

    TMainForm* frame = nullptr;
};

TEST_F(RulerGuidesTest, ADragFromEachStripLeavesAGuideWhereTheButtonIsLetGo)
{
    TMainImageForm& canvas = openCanvasWithRuler();
    VQLayerImage& view = *canvas.iMainImage;
    const QPoint vertical(90, 70);
    const QPoint horizontal(60, 50);

    // From the left strip: a vertical guide that follows the pointer dotted
    // while the button is held.
    const QPoint press(10, 120);
    const QPoint release = rulerPointOf(canvas, vertical);
    QTest::mousePress(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(canvas.Ruler, release);
    EXPECT_GT(darkInColumn(picture(canvas), vertical.x()), 0) << "the guide follows the pointer";
    QTest::mouseRelease(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, release);
    ASSERT_EQ(canvas.GuideXCount, 1);
    EXPECT_EQ(canvas.GuideX[0], canvas.CanvasToBitmap(vertical).x());
    EXPECT_FALSE(canvas.GuideDragX);
    EXPECT_TRUE(canvas.sbCrossLine->isEnabled());

    // From the top strip: a horizontal guide.
    dragFromRuler(canvas, QPoint(120, 10), horizontal);
    ASSERT_EQ(canvas.GuideYCount, 1);
    EXPECT_EQ(canvas.GuideY[0], canvas.CanvasToBitmap(horizontal).y());

    // Both are drawn in the guide colour (black) over the white design.
    const QImage shot = picture(canvas);
    const int x = view.BitmapToCanvasX(canvas.GuideX[0]);
    const int y = view.BitmapToCanvasY(canvas.GuideY[0]);
    EXPECT_EQ(shot.pixel(x, 5), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(5, y), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(x + 3, 5), qRgb(0, 0, 0));

    // Let go over the ruler itself: no guide.
    QTest::mousePress(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(canvas.Ruler, Qt::LeftButton, Qt::NoModifier, press + QPoint(2, 0));
    EXPECT_EQ(canvas.GuideXCount, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(RulerGuidesTest, TwentyGuidesEachWayAtMost)
{
    TMainImageForm& canvas = openCanvasWithRuler();
    for (int i = 0; i < 22; ++i)
        dragFromRuler(canvas, QPoint(10, 120), QPoint(10 + 5 * i, 40));
    EXPECT_EQ(canvas.GuideXCount, 20);
    EXPECT_EQ(canvas.GuideX[19], canvas.CanvasToBitmap(QPoint(10 + 5 * 19, 40)).x());
    for (int i = 0; i < 21; ++i)
        dragFromRuler(canvas, QPoint(120, 10), QPoint(40, 10 + 4 * i));
    EXPECT_EQ(canvas.GuideYCount, 20);
}

TEST_F(RulerGuidesTest, TheRulerMenuColoursLocksHidesAndClearsTheGuides)
{
    TMainImageForm& canvas = openCanvasWithRuler();
    const QPoint at(80, 60);
    dragFromRuler(canvas, QPoint(10, 120), at);
    ASSERT_EQ(canvas.GuideXCount, 1);
    const int x = canvas.iMainImage->BitmapToCanvasX(canvas.GuideX[0]);

    // Index Color: the colour dialog; the colour typed in it colours the guides.
    chooseFromRulerMenu(canvas, canvas.N1);
    ASSERT_NE(canvas.ColorIndex, nullptr);
    ASSERT_TRUE(canvas.ColorIndex->isVisible());
    QLineEdit* html = nullptr;
    for (QLineEdit* edit : canvas.ColorIndex->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            html = edit;
    ASSERT_NE(html, nullptr);
    html->selectAll();
    QTest::keyClicks(html, "#ff0000");
    QPushButton* ok = canvas.ColorIndex->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(canvas.ColorIndex->isVisible());
    EXPECT_EQ(canvas.IndexColor, 0x0000FFu);
    EXPECT_EQ(picture(canvas).pixel(x, 5), qRgb(255, 0, 0));

    // Lock: no new guide while it is ticked.
    chooseFromRulerMenu(canvas, canvas.IndexLock1);
    EXPECT_TRUE(canvas.IndexLock1->isChecked());
    dragFromRuler(canvas, QPoint(10, 120), QPoint(120, 60));
    EXPECT_EQ(canvas.GuideXCount, 1);
    chooseFromRulerMenu(canvas, canvas.IndexLock1);
    EXPECT_FALSE(canvas.IndexLock1->isChecked());
    dragFromRuler(canvas, QPoint(10, 120), QPoint(120, 60));
    EXPECT_EQ(canvas.GuideXCount, 2);

    // Visible: hides and shows them.
    chooseFromRulerMenu(canvas, canvas.Visible1);
    EXPECT_FALSE(canvas.Visible1->isChecked());
    EXPECT_EQ(picture(canvas).pixel(x, 5), qRgb(255, 255, 255));
    chooseFromRulerMenu(canvas, canvas.Visible1);
    EXPECT_EQ(picture(canvas).pixel(x, 5), qRgb(255, 0, 0));

    // Index Reset: gone.
    chooseFromRulerMenu(canvas, canvas.N2);
    EXPECT_EQ(canvas.GuideXCount, 0);
    EXPECT_EQ(picture(canvas).pixel(x, 5), qRgb(255, 255, 255));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// With the ruler hidden by its button, the view marks the pointer with the
// pen's cross, drawn inverted where the pointer is and gone from where it was.
TEST_F(RulerGuidesTest, WithTheRulerHiddenThePointerShowsThePenCross)
{
    TMainImageForm& canvas = openCanvasWithRuler();
    QTest::mouseClick(canvas.sbRuler, Qt::LeftButton);
    ASSERT_FALSE(canvas.Ruler->isVisible());
    VQLayerImage& view = *canvas.iMainImage;
    const QPoint first(60, 50), second(140, 90);
    QTest::mouseMove(&view, first);
    QCoreApplication::processEvents();
    QImage shown = view.grab().toImage();
    const QRgb paper = shown.pixel(first + QPoint(40, 30));
    EXPECT_NE(shown.pixel(first + QPoint(10, 0)), paper) << "the cross's arm beside the pointer";
    EXPECT_NE(shown.pixel(first + QPoint(0, -10)), paper);
    QTest::mouseMove(&view, second);
    QCoreApplication::processEvents();
    shown = view.grab().toImage();
    EXPECT_EQ(shown.pixel(first + QPoint(10, 0)), paper) << "gone from the old place";
    EXPECT_NE(shown.pixel(second + QPoint(10, 0)), paper);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
