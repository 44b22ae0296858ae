// The reproportion tool as a user reaches it: a rectangle selected with the
// mouse, tool 10 opened from the palette, 50 typed and run, the arrow keys
// and Ctrl on the canvas, a PULL corner dragged on the canvas and run, then
// PERSP run; runs taken back by Ctrl+Z.
#include "FreshAccount.h"
#include "FrameInput.h"

#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/ReproForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

class ReproEndToEndTest : public lumora::test::FreshAccountTest, public ::testing::WithParamInterface<int> {
protected:
    void start()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, GetParam());
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        view->SetPosition(0, 0);
        // A 40 x 20 block at (20, 30) of one colour.
        TUnionBitmap& image = *view->CurrentBitmap;
        bytes = image.BitsPerPixel == 8 ? 1 : 3;
        const uint32_t bg = canvas->BackgroundColorFor(24);
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            uint8_t* row = image.ReadLine(y);
            for (int32_t x = 0; x < image.Width; ++x) {
                const bool block = x >= 20 && x < 60 && y >= 30 && y < 50;
                uint8_t* p = row + size_t(x) * size_t(bytes);
                if (bytes == 1) {
                    *p = block ? 9 : 1;
                } else {
                    p[0] = block ? 200 : uint8_t(bg >> 16);
                    p[1] = block ? 40 : uint8_t(bg >> 8);
                    p[2] = block ? 10 : uint8_t(bg);
                }
            }
            image.WriteLine(y);
        }
        image.EndLineAccess();
        view->Invalidate();
        QApplication::processEvents();
    }
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }
    void drag(QPoint from, QPoint to)
    {
        lumora::test::penStroke(*canvas, { from, (from + to) / 2, to });
        QApplication::processEvents();
    }
    std::vector<uint8_t> all() const { return lumora::test::imagePixels(*view->CurrentBitmap); }
    QRect bounds() const { return canvas->WorkArea->Mask ? canvas->WorkArea->Bounds : QRect(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        lumora::test::activateFrame(*frame);
        QTest::keyClick(view, k, m);
        QApplication::processEvents();
    }
    TReproForm* openTool()
    {
        QToolButton* button = MainMenuForm->Button(TToolTag::sbRepro);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiRepro);
        auto* form = dynamic_cast<TReproForm*>(ToolFormOf(tiRepro));
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
    int bytes = 1;
};

TEST_P(ReproEndToEndTest, RectByTypingAndArrowsPullByACornerAndPerspective)
{
    start();
    const std::vector<uint8_t> original = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(59, 49));
    ASSERT_EQ(bounds(), QRect(20, 30, 40, 20));

    // RECT: the input box, the link, 50 typed, Enter previews, the run button.
    TReproForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzcbEnable, Qt::LeftButton);
    ASSERT_TRUE(form->nedXSize->isEnabled());
    QTest::mouseClick(form->rzmtLink, Qt::LeftButton);
    form->nedXSize->selectAll();
    QTest::keyClicks(form->nedXSize, QStringLiteral("50"));
    EXPECT_EQ(form->nedYSize->text(), form->nedXSize->text());
    QTest::keyClick(form->nedXSize, Qt::Key_Return);
    EXPECT_TRUE(view->SubVisible) << "Enter previews the new size";
    QTest::mouseClick(form->rzbtnRectRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(bounds(), QRect(20, 30, 20, 10));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiRepro) << "RECT keeps the tool open";
    const std::vector<uint8_t> halved = all();
    EXPECT_FALSE(halved == original);

    // The arrow keys on the canvas move the free corner, Ctrl runs.
    QTest::mouseClick(form->rzcbEnable, Qt::LeftButton);
    ASSERT_EQ(form->mode, 0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(form->newWidth, 22);
    EXPECT_EQ(form->newHeight, 11);
    key(Qt::Key_Control);
    EXPECT_EQ(bounds(), QRect(20, 30, 22, 11));
    // Ctrl+Z closes the tool and takes the last run back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(all() == halved);
    EXPECT_EQ(bounds(), QRect(20, 30, 20, 10));

    // PULL: the bottom-right corner dragged out on the canvas, then run.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPull, Qt::LeftButton);
    ASSERT_EQ(form->mode, 1);
    drag(QPoint(40, 40), QPoint(60, 50));
    EXPECT_EQ(form->pullPoints[2], QPoint(60, 50));
    QTest::mouseClick(form->rzbtnPullRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "PULL closes the tool";
    EXPECT_FALSE(all() == halved);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == halved);

    // PERSP along the X axis, run.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPersp, Qt::LeftButton);
    EXPECT_EQ(form->mode, 2);
    QTest::mouseClick(form->rzbtnPerspRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_FALSE(all() == halved);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == halved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, ReproEndToEndTest, ::testing::Values(8, 24));

} // namespace
