// Measuring with the overview's Ruler and Angle buttons, as a user reaches
// it: a kind picked from the button's drop-down menu, a drag on the canvas.
// The drag draws a line over the design and a text beside its end, and
// paints nothing; Off, the other button or hiding the overview takes the
// line away and the drag paints with the pen again.
#include "CanvasEndToEnd.h"

#include "viewer/FullView.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

class OverviewMeasureEndToEndTest : public CanvasEndToEnd {
protected:
    void start()
    {
        startCanvas(QRect(), [](int32_t, int32_t, uint8_t*) {});
        ASSERT_NE(FullViewForm, nullptr);
        // Lengths in dots, whatever the configured unit.
        for (int i = 0; i < 3 && canvas->UnitType != 0; ++i)
            QTest::mouseClick(canvas->sbUnit, Qt::LeftButton);
        ASSERT_EQ(canvas->UnitType, 0);
    }
    // Picks an item of a measuring button's drop-down menu by clicking the
    // button's arrow and then the item.
    void pick(QToolButton* button, QAction* item)
    {
        QMenu* menu = button->menu();
        bool clicked = false;
        QTimer::singleShot(0, menu, [menu, item, &clicked] {
            if (QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
                clicked = clickItem(menu, item);
            closeMenus();
        });
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 3, button->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(clicked) << item->objectName().toStdString();
    }
    QString text() const
    {
        return canvas->TempLabel->isVisible() ? canvas->TempLabel->text() : QString();
    }
    QImage shown()
    {
        QApplication::processEvents();
        return view->grab().toImage();
    }
};

TEST_P(OverviewMeasureEndToEndTest, EachKindMeasuresTheDragAndPaintsNothing)
{
    start();
    struct Case {
        const char* item;
        QPoint from, to;
        QPoint lineEnd;  // where the line ends, in design pixels
        const char* text;
    };
    const Case cases[] = {
        { "itemHORIZONTAL", { 10, 20 }, { 40, 27 }, { 40, 20 }, "Length 30.0 Dot" },
        { "itemVERTICAL", { 10, 20 }, { 14, 45 }, { 10, 45 }, "Length 25.0 Dot" },
        { "itemOBLIQUE", { 10, 20 }, { 40, 60 }, { 40, 60 }, "Length 50.0 Dot" },
        { "itemANGLEVIEW", { 10, 40 }, { 40, 10 }, { 40, 10 }, "Angle 45.00°" },
        { "itemANGLEROTATE", { 20, 30 }, { 23, 60 }, { 23, 60 }, "Rotate -5.71° to straighten" },
    };
    const std::vector<uint8_t> design = all();
    const QImage before = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto* item = FullViewForm->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        QToolButton* button = item->parent() == FullViewForm->RulerPopupMenu ? FullViewForm->rzmenuBtnRuler
                                                                               : FullViewForm->rzmenuBtnAngle;
        pick(button, item);
        EXPECT_TRUE(button->isChecked());
        drag(c.from, c.to);
        EXPECT_EQ(text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(all() == design) << "measuring paints nothing";
        const QImage line = shown();
        const QPoint middle = at((c.from.x() + c.lineEnd.x()) / 2, (c.from.y() + c.lineEnd.y()) / 2);
        EXPECT_NE(line.pixel(middle), before.pixel(middle)) << "the line shows on the canvas";
        const QPoint pointerEnd = at(c.to.x(), c.to.y());
        if (c.to != c.lineEnd)
            EXPECT_EQ(line.pixel(pointerEnd), before.pixel(pointerEnd)) << "the line keeps its row or column";
    }
}

TEST_P(OverviewMeasureEndToEndTest, OffTheOtherButtonOrHidingTheOverviewTakesTheLineAway)
{
    start();
    const std::vector<uint8_t> design = all();
    const QImage before = shown();
    pick(FullViewForm->rzmenuBtnRuler, FullViewForm->itemOBLIQUE);
    drag(QPoint(10, 10), QPoint(50, 40));
    ASSERT_NE(shown(), before);
    // A press on the Angle button measures angles from now on: the ruler's
    // line goes.
    QTest::mouseClick(FullViewForm->rzmenuBtnAngle, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_FALSE(FullViewForm->rzmenuBtnRuler->isChecked());
    EXPECT_TRUE(FullViewForm->rzmenuBtnAngle->isChecked());
    EXPECT_EQ(shown(), before) << "the ruler's line is gone";
    EXPECT_TRUE(text().isEmpty());
    drag(QPoint(10, 40), QPoint(40, 10));
    EXPECT_FALSE(text().isEmpty());
    EXPECT_TRUE(all() == design);

    // Hidden by View > Full View, the overview takes its line along and
    // measures nothing; shown again it comes back with measuring off, and a
    // click on the Angle button takes up the last angle choice.
    QAction* fullView = frameItem(*frame, "VFullViewItem");
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), fullView));
    ASSERT_FALSE(FullViewForm->isVisible());
    EXPECT_EQ(shown(), before) << "the angle's line is gone";
    drag(QPoint(10, 40), QPoint(40, 10));
    EXPECT_FALSE(all() == design) << "the drag paints while the overview is hidden";
    EXPECT_TRUE(text().isEmpty());
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), fullView));
    ASSERT_TRUE(FullViewForm->isVisible());
    EXPECT_FALSE(FullViewForm->rzmenuBtnAngle->isChecked()) << "the button shows measuring off";
    std::vector<uint8_t> painted = all();
    drag(QPoint(60, 40), QPoint(90, 10));
    EXPECT_FALSE(all() == painted) << "shown again, the drag paints";
    painted = all();
    QTest::mouseClick(FullViewForm->rzmenuBtnAngle, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_TRUE(FullViewForm->rzmenuBtnAngle->isChecked());
    const QImage unmeasured = shown();
    drag(QPoint(60, 70), QPoint(90, 100));
    EXPECT_TRUE(all() == painted) << "the button's click measures again";
    EXPECT_EQ(text(), QStringLiteral("Angle -45.00°"));

    pick(FullViewForm->rzmenuBtnAngle, FullViewForm->itemAOff);
    EXPECT_FALSE(FullViewForm->rzmenuBtnAngle->isChecked());
    EXPECT_EQ(shown(), unmeasured) << "Off takes the line away";
    EXPECT_TRUE(text().isEmpty());
    drag(QPoint(100, 40), QPoint(120, 10));
    EXPECT_FALSE(all() == painted) << "with measuring off the drag paints";
}

INSTANTIATE_TEST_SUITE_P(Depths, OverviewMeasureEndToEndTest, ::testing::Values(8));

} // namespace
