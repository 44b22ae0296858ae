// The reproportion tool as a user reaches it: a rectangle selected with the
// mouse, tool 10 opened from the palette, 50 typed and run, the arrow keys
// and Ctrl on the canvas, a PULL corner dragged on the canvas and run, then
// PERSP run; runs taken back by Ctrl+Z.
#include "CanvasEndToEnd.h"
#include "FrameInput.h"

#include "foundation/Dialog_F.h"
#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/ReproForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace lumora::test;

constexpr uint8_t NineIndex = 9;

class ReproEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    // A 40 x 20 block at (20, 30) of one colour.
    void start()
    {
        startCanvas(QRect(20, 30, 40, 20), [this](int32_t, int32_t, uint8_t* p) {
            const uint8_t colour[3] = { 200, 40, 10 };
            std::memcpy(p, bytes == 1 ? &NineIndex : colour, size_t(bytes));
        });
    }
    // The block made the work area with the Window tool.
    void selectBlock()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(QPoint(20, 30), QPoint(59, 49));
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
};

TEST_P(ReproEndToEndTest, RectByTypingAndArrowsPullByACornerAndPerspective)
{
    start();
    const std::vector<uint8_t> original = all();
    selectBlock();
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
    EXPECT_FALSE(canvas->sbHorz->isEnabled()) << "the view holds still while the arrows move the corner";
    EXPECT_FALSE(canvas->sbVert->isEnabled());
    key(Qt::Key_Control);
    EXPECT_EQ(bounds(), QRect(20, 30, 22, 11));
    // Ctrl+Z closes the tool and takes the last run back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(canvas->sbHorz->isEnabled()) << "the view controls come back with the tool's close";
    EXPECT_TRUE(canvas->sbVert->isEnabled());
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
    // The two boxes are named by pictures beside them; the direction menus
    // take their captions from the language file.
    for (QLabel* mark : { form->ImgAngle, form->ImgDistance }) {
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->isVisible()) << mark->objectName().toStdString();
        EXPECT_FALSE(mark->pixmap().isNull()) << mark->objectName().toStdString();
        EXPECT_FALSE(mark->toolTip().isEmpty()) << mark->objectName().toStdString();
    }
    EXPECT_EQ(form->ImgAngle->x() + form->ImgAngle->width(), form->edAngle->x() - 2);
    const std::pair<QMenu*, std::vector<const char*>> menus[] = { { form->PopupXaxis, { "miUp", "miDown" } },
        { form->PopupYaxis, { "miLeft", "miRight" } } };
    int item = 21;
    for (const auto& [menu, names] : menus)
        for (const char* name : names) {
            QAction* action = menu->findChild<QAction*>(QLatin1String(name));
            ASSERT_NE(action, nullptr) << name;
            EXPECT_FALSE(action->text().isEmpty()) << name;
            EXPECT_EQ(action->text(), form->Strings.GetString(item++)) << name;
        }
    QTest::mouseClick(form->rzbtnPerspRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_FALSE(all() == halved);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == halved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// PULL run with its corners where they came leaves the design as it is,
// every pixel in its place: no step, no mark, and the step undone before it can still be redone; the
// tool closes as after any run.
TEST_P(ReproEndToEndTest, APullThatChangesNothingRecordsNoStep)
{
    // Every pixel of the block its own: a pull that moved any would show.
    startCanvas(QRect(20, 30, 40, 20), [this](int32_t x, int32_t y, uint8_t* p) {
        const uint8_t colour[3] = { uint8_t(x), uint8_t(y), 99 };
        const uint8_t index = uint8_t(2 + ((y - 30) * 40 + (x - 20)) % 250);
        std::memcpy(p, bytes == 1 ? &index : colour, size_t(bytes));
    });
    const std::vector<uint8_t> original = all();
    selectBlock();
    ASSERT_EQ(bounds(), QRect(20, 30, 40, 20));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    const int steps = canvas->Undo->UndoCount();
    // A RECT run taken back: it waits to be redone.
    TReproForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzcbEnable, Qt::LeftButton);
    form->nedXSize->selectAll();
    QTest::keyClicks(form->nedXSize, QStringLiteral("20"));
    QTest::keyClick(form->nedXSize, Qt::Key_Return);
    QTest::mouseClick(form->rzbtnRectRun, Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<uint8_t> narrowed = all();
    ASSERT_FALSE(narrowed == original);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(all() == original);
    ASSERT_EQ(bounds(), QRect(20, 30, 40, 20));

    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPull, Qt::LeftButton);
    ASSERT_EQ(form->mode, 1);
    QTest::mouseClick(form->rzbtnPullRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    ASSERT_TRUE(all() == original) << "corners where they were pull nothing";
    EXPECT_EQ(canvas->Undo->UndoCount(), steps);
    EXPECT_FALSE(canvas->Modified);
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ERedoItem));
    EXPECT_TRUE(all() == narrowed) << "the RECT run is still there to redo";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// On a layer of its own the block is resized, pulled and put in
// perspective through the layer's mask: what a run vacates turns
// transparent, what it writes opaque, and Ctrl+Z gives both back.
TEST_P(ReproEndToEndTest, RunsThroughALayerKeepItsMaskInStep)
{
    startCanvas(QRect(), [](int32_t, int32_t, uint8_t*) {});
    // View > Layer, then New: a second layer with its mask, all transparent.
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLayerItem")));
    ASSERT_TRUE(LayerForm && LayerForm->isVisible());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    ASSERT_NE(view->CurrentMask, nullptr);
    TUnionBitmap& image = *view->CurrentBitmap;
    TUnionBitmap& mask = *view->CurrentMask;
    const bool byteMask = mask.BitsPerPixel == 8;
    // The 40 x 20 block at (20, 30) painted on the layer, opaque there only.
    ASSERT_TRUE(image.BeginLineAccess() && mask.BeginLineAccess());
    for (int32_t y = 30; y < 50; ++y) {
        uint8_t* row = image.ReadLine(y);
        uint8_t* bits = mask.ReadLine(y);
        for (int32_t x = 20; x < 60; ++x) {
            const uint8_t colour[3] = { 200, 40, 10 };
            std::memcpy(row + size_t(x) * size_t(bytes), bytes == 1 ? &NineIndex : colour, size_t(bytes));
            if (byteMask)
                bits[x] = 0;
            else
                bits[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        }
        image.WriteLine(y);
        mask.WriteLine(y);
    }
    image.EndLineAccess();
    mask.EndLineAccess();
    view->Invalidate();
    const std::vector<uint8_t> pixels = all(), maskBits = imagePixels(mask);
    auto transparent = [&](int x, int y) {
        EXPECT_TRUE(mask.BeginLineAccess());
        const uint8_t* bits = mask.ReadLine(y);
        const bool clear = byteMask ? bits[x] != 0 : ((bits[x / 8] >> (7 - x % 8)) & 1) != 0;
        mask.EndLineAccess();
        return clear;
    };
    auto undoneWhole = [&](const char* run) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(all() == pixels) << run;
        EXPECT_TRUE(imagePixels(mask) == maskBits) << run;
    };
    selectBlock();

    // RECT at 50 %: the block's right and lower parts are vacated.
    TReproForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzcbEnable, Qt::LeftButton);
    QTest::mouseClick(form->rzmtLink, Qt::LeftButton);
    form->nedXSize->selectAll();
    QTest::keyClicks(form->nedXSize, QStringLiteral("50"));
    QTest::mouseClick(form->rzbtnRectRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(bounds(), QRect(20, 30, 20, 10));
    EXPECT_FALSE(transparent(25, 35));
    EXPECT_TRUE(transparent(50, 45)) << "vacated by the shrink";
    undoneWhole("RECT");

    // PULL of the bottom-right corner outward: written beyond the block.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPull, Qt::LeftButton);
    drag(QPoint(59, 49), QPoint(70, 55));
    QTest::mouseClick(form->rzbtnPullRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(transparent(65, 52)) << "written by the pull";
    EXPECT_FALSE(transparent(21, 31));
    undoneWhole("PULL");

    // PERSP up the X axis: the top corners narrow in and turn transparent.
    form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPersp, Qt::LeftButton);
    QTest::mouseClick(form->rzbtnPerspRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(transparent(21, 31)) << "vacated by the perspective";
    EXPECT_FALSE(transparent(40, 48));
    undoneWhole("PERSP");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The work-area keys leave the selection alone while RECT holds its cut: a
// run afterwards resizes the selected part and keeps the rest of the design.
TEST_P(ReproEndToEndTest, WorkAreaKeysLeaveTheCutSelectionAlone)
{
    start();
    const std::vector<uint8_t> original = all();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(39, 49));
    ASSERT_EQ(bounds(), QRect(20, 30, 20, 20));
    TReproForm* form = openTool();
    ASSERT_NE(form, nullptr);
    for (const char* caption : { "Whole", "Invert", "Release" }) {
        workAreaKey(caption);
        EXPECT_EQ(bounds(), QRect(20, 30, 20, 20)) << caption;
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiRepro) << caption;
    }
    QTest::mouseClick(form->rzcbEnable, Qt::LeftButton);
    QTest::mouseClick(form->rzmtLink, Qt::LeftButton);
    form->nedXSize->selectAll();
    QTest::keyClicks(form->nedXSize, QStringLiteral("50"));
    QTest::mouseClick(form->rzbtnRectRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(bounds(), QRect(20, 30, 10, 10));
    // The block's unselected right half is untouched; the selected half
    // keeps its shrunk copy and is background elsewhere.
    const auto of = [this](const std::vector<uint8_t>& image, int x, int y) {
        const size_t at = (size_t(y) * size_t(view->CurrentBitmap->Width) + size_t(x)) * size_t(bytes);
        return std::vector<uint8_t>(image.begin() + std::ptrdiff_t(at), image.begin() + std::ptrdiff_t(at) + bytes);
    };
    const std::vector<uint8_t> now = all();
    for (int y = 0; y < view->CurrentBitmap->Height; ++y)
        for (int x = 0; x < view->CurrentBitmap->Width; ++x) {
            const std::vector<uint8_t> expected = QRect(20, 30, 10, 10).contains(x, y) ? of(original, 20, 30)
                : QRect(20, 30, 20, 20).contains(x, y)                               ? of(original, 0, 0)
                                                                                     : of(original, x, y);
            ASSERT_EQ(of(now, x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The perspective axis buttons show a picture of the receding plane, no
// letters, and their hints.
TEST_P(ReproEndToEndTest, PerspectiveAxisButtonsShowPictures)
{
    start();
    selectBlock();
    TReproForm* form = openTool();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->rzbtPersp, Qt::LeftButton);
    for (QToolButton* axis : { form->rzmtXaxis, form->rzmtYaxis }) {
        SCOPED_TRACE(axis->objectName().toStdString());
        EXPECT_TRUE(axis->isVisible());
        EXPECT_TRUE(axis->text().isEmpty()) << axis->text().toStdString();
        EXPECT_FALSE(axis->icon().isNull());
        EXPECT_EQ(axis->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    const QImage x = form->rzmtXaxis->icon().pixmap(16, 16).toImage();
    const QImage y = form->rzmtYaxis->icon().pixmap(16, 16).toImage();
    EXPECT_NE(x, y) << "each axis its own picture";
}

INSTANTIATE_TEST_SUITE_P(Depths, ReproEndToEndTest, ::testing::Values(8, 24));

} // namespace
