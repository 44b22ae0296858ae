// The move/copy tool's rotating mirror as a user reaches it: a 10 x 6 block
// selected by mouse, the tool opened from the palette, its rotating mirror
// button pressed, the pointer moved around the block. The canvas shows the
// mirror line, not a turned frame: one straight line as long as the block's
// diagonal, half of it away from the block's centre toward the pointer and
// across the pointer's direction.
#include "CanvasEndToEnd.h"

#include "selection/MoveCopyForm.h"
#include "selection/MoveCopyState.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>

namespace {

class MoveCopyMirrorGuideEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    void start()
    {
        startCanvas(QRect(20, 30, 10, 6), [this](int32_t x, int32_t y, uint8_t* p) {
            for (int i = 0; i < bytes; ++i)
                p[i] = uint8_t(20 + x + y + i);
        });
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(QPoint(20, 30), QPoint(29, 35));
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
        QApplication::processEvents();
    }
    void moveTo(int x, int y)
    {
        QTest::mouseMove(view, at(x + 1, y));
        QTest::mouseMove(view, at(x, y));
        QApplication::processEvents();
    }
};

TEST_P(MoveCopyMirrorGuideEndToEndTest, TheRotatingMirrorShowsItsMirrorLine)
{
    start();
    ASSERT_NE(MoveCopyForm, nullptr);
    QTest::mouseClick(MoveCopyForm->rzmtbtRotatingMirror, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MoveCopyForm->State.Type(), mctRotatingMirror);
    ASSERT_EQ(MoveCopyForm->State.Phase(), MoveCopyState::PhaseFollow);

    // The block's centre is (25, 33), its diagonal sqrt(136): the line's
    // ends lie sqrt(68) from the centre at 45 degrees either side.
    const struct {
        QPoint pointer;
        QPoint a, b;  // the line's ends
    } cases[] = {
        { QPoint(25, 5), QPoint(19, 27), QPoint(30, 27) },  // above: a level line above the block
        { QPoint(5, 33), QPoint(19, 38), QPoint(19, 27) },  // left: an upright line left of it
    };
    for (const auto& c : cases) {
        moveTo(c.pointer.x(), c.pointer.y());
        const std::vector<LineListData>& lines = canvas->TrackerPoints;
        ASSERT_EQ(lines.size(), 4u) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(QPoint(lines.front().x1, lines.front().y1), c.a);
        EXPECT_EQ(QPoint(lines.back().x2, lines.back().y2), c.b);
        for (size_t i = 0; i < lines.size(); ++i) {
            const LineListData& l = lines[i];
            if (i > 0)
                EXPECT_EQ(QPoint(l.x1, l.y1), QPoint(lines[i - 1].x2, lines[i - 1].y2)) << "one unbroken line";
            // Every point on the straight line from a to b.
            for (const QPoint p : { QPoint(l.x1, l.y1), QPoint(l.x2, l.y2) })
                EXPECT_EQ((p.x() - c.a.x()) * (c.b.y() - c.a.y()), (p.y() - c.a.y()) * (c.b.x() - c.a.x()))
                    << p.x() << "," << p.y();
        }
        EXPECT_EQ(MoveCopyForm->rzcbRotate->currentText().trimmed(),
            c.pointer.y() < 33 ? QStringLiteral("0.0") : QStringLiteral("90.0"));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyMirrorGuideEndToEndTest, ::testing::Values(8, 24));

} // namespace
