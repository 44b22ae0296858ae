// The reproportion tool as a user reaches it: a rectangle selected with the
// mouse, tool 10 opened from the palette, 50 typed and run, the arrow keys
// and Ctrl on the canvas, a PULL corner dragged on the canvas and run, then
// PERSP run; runs taken back by Ctrl+Z.
#include "CanvasEndToEnd.h"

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
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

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

// The perspective axis buttons show a picture of the receding plane, no
// letters, and their hints.
TEST_P(ReproEndToEndTest, PerspectiveAxisButtonsShowPictures)
{
    start();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(59, 49));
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
