// The free transform as a user reaches it: a rectangle selected with the
// mouse, Ctrl+T, the frame dragged on the canvas and turned from the canvas
// popup, Enter writing the copy and Ctrl+Z taking it back; "Transform
// Region" of the palette popup opens the same tool and Enter moves.
#include "CanvasEndToEnd.h"
#include "ProgressWatch.h"

#include "colour/Palette.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/CtrlTFunc.h"
#include "selection/FreeTransformFrame.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace lumora::test;

class FreeTransformEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    // A 40 x 24 block at (20, 30) whose pixels all differ.
    void start()
    {
        startCanvas(QRect(20, 30, 40, 24), [this](int32_t x, int32_t y, uint8_t* p) {
            if (bytes == 1) {
                *p = uint8_t(2 + ((y - 30) * 40 + (x - 20)) % 250);
            } else {
                p[0] = uint8_t(y);
                p[1] = uint8_t(x);
                p[2] = 77;
            }
        });
    }
    // The rectangle from `from` to `to` made the work area with the Window
    // tool, then Ctrl+T.
    void selectThenCtrlT(const QPoint& from = QPoint(20, 30), const QPoint& to = QPoint(59, 53))
    {
        QToolButton* selection = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(selection, Qt::LeftButton);
        drag(from, to);
        QTest::mouseClick(selection, Qt::LeftButton);
        key(Qt::Key_T, Qt::ControlModifier);
    }
    // The canvas popup by a right click, its item of `name` by the keyboard.
    void choose(const QPoint& p, const QString& name)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << name.toStdString();
        QAction* item = menu->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        for (int i = 0; i < 20 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item) << name.toStdString();
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
    }
    TCtrlTFunc* transform() const { return dynamic_cast<TCtrlTFunc*>(ToolFormOf(tiFreeTransform)); }
};

TEST_P(FreeTransformEndToEndTest, DraggedTurnedWrittenByEnterAndUndone)
{
    start();
    const std::vector<uint8_t> original = all();
    const std::vector<uint8_t> topLeft = pixel(20, 30), topRight = pixel(59, 30);
    QToolButton* selection = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(selection, Qt::LeftButton);
    drag(QPoint(20, 30), QPoint(59, 53));
    ASSERT_EQ(bounds(), QRect(20, 30, 40, 24));
    QTest::mouseClick(selection, Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    ASSERT_NE(transform(), nullptr);
    // A drag inside the frame moves it; the handles did not move the pivot.
    drag(QPoint(30, 36), QPoint(60, 46));
    EXPECT_FLOAT_EQ(transform()->Frame.P[0].x, 50);
    EXPECT_FLOAT_EQ(transform()->Frame.P[0].y, 40);
    EXPECT_FLOAT_EQ(transform()->Frame.P[8].x, 70);
    // The canvas popup turns it a quarter clockwise about the pivot.
    choose(QPoint(70, 52), QStringLiteral("Free4"));
    EXPECT_NEAR(transform()->Frame.P[1].x, 58, 1e-3);
    EXPECT_NEAR(transform()->Frame.P[1].y, 32, 1e-3);
    key(Qt::Key_Return);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "the tool closes after writing";
    EXPECT_EQ(bounds(), QRect(20, 30, 40, 24)) << "a copy leaves the work area";
    EXPECT_EQ(pixel(20, 30), topLeft) << "a copy keeps its source";
    // The selection's top row now runs down the right side: its left end at
    // the top, its right end at the bottom.
    auto found = [&](const std::vector<uint8_t>& value, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (pixel(x, y) == value)
                    return true;
        return false;
    };
    EXPECT_TRUE(found(topLeft, 78, 82, 32, 33));
    EXPECT_TRUE(found(topRight, 78, 82, 70, 72));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == original);

    // "Transform Region" of the palette popup, Move chosen, Enter.
    choose(QPoint(5, 5), QStringLiteral("TransformRegion1"));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    choose(QPoint(40, 42), QStringLiteral("Free10"));
    EXPECT_EQ(transform()->MoveMode, 1);
    drag(QPoint(30, 36), QPoint(70, 56));
    key(Qt::Key_Return);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(bounds(), QRect(60, 50, 40, 24)) << "a move takes the work area along";
    EXPECT_EQ(pixel(60, 50), topLeft);
    EXPECT_NE(pixel(20, 30), topLeft) << "a move erases its source";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 40, 24));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Enter on a frame left as it came writes the piece over itself: the design
// is as it was, so no step and no mark, for a copy and a move alike.
TEST_P(FreeTransformEndToEndTest, AnUntouchedFrameWrittenByEnterRecordsNoStep)
{
    start();
    const std::vector<uint8_t> original = all();
    const int steps = canvas->Undo->UndoCount();
    for (const bool move : { false, true }) {
        SCOPED_TRACE(move ? "move" : "copy");
        selectThenCtrlT();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
        if (move)
            choose(QPoint(40, 42), QStringLiteral("Free10"));
        ASSERT_EQ(transform()->MoveMode, move ? 1 : 0);
        key(Qt::Key_Return);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
        ASSERT_TRUE(all() == original);
        EXPECT_EQ(bounds(), QRect(20, 30, 40, 24));
        EXPECT_EQ(canvas->Undo->UndoCount(), steps) << "no step for a piece written over itself";
        EXPECT_FALSE(canvas->Modified);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// In the Normal display a move of an untouched frame over a selection with
// background pixels inside it writes the design as it was, but the work
// area takes the shape of the piece, without the hidden background: that is
// a change, kept as a step like any other, and Ctrl+Z gives the selection
// back whole. The two hidden pixels lie one above the other, 63 columns
// into the selection, where a weak fingerprint of the work area would let
// their differences cancel.
TEST_P(FreeTransformEndToEndTest, AMoveInPlaceThatReshapesTheWorkAreaKeepsItsStep)
{
    startCanvas(QRect(20, 30, 80, 24), [this](int32_t x, int32_t y, uint8_t* p) {
        const uint32_t bg = bytes == 1 ? 1 : canvas->BackgroundColorFor(24);
        if (x == 83 && (y == 40 || y == 41)) {
            const uint8_t background[3] = { bytes == 1 ? uint8_t(bg) : uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg) };
            std::memcpy(p, background, size_t(bytes));
        } else {
            std::memset(p, 7, size_t(bytes));
        }
    });
    const std::vector<uint8_t> original = all();
    const int steps = canvas->Undo->UndoCount();
    const auto selected = [this](int x, int y) {
        const VQWorkArea& area = *canvas->WorkArea;
        return area.Mask && area.Bounds.contains(x, y)
            && area.SelectsAt(area.Mask->KitHandle.row(y - area.Bounds.top()), x - area.Bounds.left());
    };
    // Normal display: the piece leaves the background out.
    ASSERT_NE(FullViewForm, nullptr);
    QTest::mouseClick(FullViewForm->sbSNormal, Qt::LeftButton);
    selectThenCtrlT(QPoint(20, 30), QPoint(99, 53));
    ASSERT_EQ(bounds(), QRect(20, 30, 80, 24));
    ASSERT_TRUE(selected(83, 40) && selected(83, 41));
    choose(QPoint(40, 42), QStringLiteral("Free10"));
    ASSERT_EQ(transform()->MoveMode, 1);
    key(Qt::Key_Return);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    ASSERT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 80, 24));
    ASSERT_FALSE(selected(83, 40) || selected(83, 41)) << "the work area takes the piece's shape";
    EXPECT_EQ(canvas->Undo->UndoCount(), steps + 1) << "the work area's new shape is the move's step";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(selected(83, 40) && selected(83, 41));
    EXPECT_TRUE(all() == original);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A transformed piece that cannot be built: the message, the tool closed,
// the design and the work area as they were.
TEST_P(FreeTransformEndToEndTest, APieceThatCannotBeBuiltClosesTheTool)
{
    start();
    const std::vector<uint8_t> original = all();
    selectThenCtrlT();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    ASSERT_NE(transform(), nullptr);
    transform()->BuildFault = [] { return true; };
    drag(QPoint(30, 36), QPoint(60, 46));
    key(Qt::Key_Return);
    EXPECT_FALSE(Messages.isEmpty()) << "the failure is shown";
    EXPECT_TRUE(QTest::qWaitFor([] { return MainMenuForm->ActiveToolId == tiNone; }, 2000)) << "the tool closed";
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(bounds(), QRect(20, 30, 40, 24));
}

// The turn of a large selection shows its progress on the status bar while
// Enter builds it, and leaves the bar clear.
TEST_P(FreeTransformEndToEndTest, TheTurnShowsItsProgress)
{
    start();
    selectThenCtrlT(QPoint(10, 10), QPoint(209, 169));
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    choose(QPoint(100, 100), QStringLiteral("Free4"));
    lumora::test::ProgressWatch watch(frame->StatusBar);
    key(Qt::Key_Return);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_GT(watch.PaintsWithBlocks, 0) << "the progress was shown";
    EXPECT_GE(watch.MovesWithin(watch.MostBlocks * 3 / 4), 3) << "the bar moved on during the turn";
    EXPECT_FALSE(watch.BlocksShown()) << "and cleared";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// How far (x, y) lies inside the frame's corners (negative: outside).
double insideFrame(const TFreeTransformFrame& frame, double x, double y)
{
    double nearest = 1e9;
    // Corners 0, 1, 2, 3 run counter-clockwise on the screen: inside lies
    // left of each edge as the screen shows it.
    for (int i = 0; i < 4; ++i) {
        const TFramePoint a = frame.P[size_t(i)], b = frame.P[size_t((i + 1) % 4)];
        const double ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
        nearest = std::min(nearest, ((x - a.x) * ey - (y - a.y) * ex) / length);
    }
    return nearest;
}

// A corner dragged across the canvas: the frame follows with no outline
// left behind where it was, and Enter writes the copy exactly over the
// frame: in a move, every pixel well inside the frame is the selection's,
// every pixel well outside it background, so nothing of the source stays
// beside the copy.
TEST_P(FreeTransformEndToEndTest, CornerDragLeavesNoTrailsAndEnterFillsTheFrame)
{
    start();
    const std::vector<uint8_t> background = pixel(0, 0);
    selectThenCtrlT();
    ASSERT_NE(transform(), nullptr);
    choose(QPoint(40, 42), QStringLiteral("Free10"));
    ASSERT_EQ(transform()->MoveMode, 1);

    penStroke(*canvas, { QPoint(60, 54), QPoint(64, 60), QPoint(72, 58), QPoint(66, 66), QPoint(78, 70) });
    QApplication::processEvents();
    const TFreeTransformFrame frame = transform()->Frame;
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int trails = 0;
    for (int y = 0; y < std::min(shown.height(), 120); ++y)
        for (int x = 0; x < std::min(shown.width(), 140); ++x)
            if (shown.pixel(x, y) == qRgb(0, 255, 255) && insideFrame(frame, x, y) < -8)
                ++trails;
    EXPECT_EQ(trails, 0) << "outline pixels away from the frame";

    key(Qt::Key_Return);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 140; ++x) {
            const double depth = insideFrame(frame, x + 0.5, y + 0.5);
            if (depth > 2 && pixel(x, y) == background)
                ++wrongInside;
            else if (depth < -2 && pixel(x, y) != background)
                ++wrongOutside;
        }
    EXPECT_EQ(wrongInside, 0) << "the frame is filled by the copy";
    EXPECT_EQ(wrongOutside, 0) << "nothing lies beside the copy";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A corner dragged a step at a time, the canvas painted after each step as
// a screen shows it: the handles that slide along the edges that stay leave
// nothing at their old places outside the frame.
TEST_P(FreeTransformEndToEndTest, HandlesLeaveNoTrailWhilePaintedStepByStep)
{
    start();
    selectThenCtrlT();
    ASSERT_NE(transform(), nullptr);
    view->repaint();

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(60, 54));
    for (const QPoint& p : { QPoint(70, 58), QPoint(80, 62), QPoint(90, 66), QPoint(100, 70) }) {
        QTest::mouseMove(view, at(p.x(), p.y()));
        view->repaint();
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(100, 70));
    QApplication::processEvents();
    ASSERT_FLOAT_EQ(transform()->Frame.P[2].x, 100);
    ASSERT_FLOAT_EQ(transform()->Frame.P[2].y, 70);

    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The outline colour of a handle as this depth shows it: the left side
    // of the corner handle at (100, 70).
    const QRgb handle = shown.pixel(97, 70);
    ASSERT_NE(handle, shown.pixel(110, 80)) << "the handle differs from the paper";
    // Above the top edge, where the top handle slid from x 40 to 60, and left
    // of the left edge, where the left handle slid from y 42 to 50; the
    // handles standing now (corners, x 60 and y 50) are left out.
    int left = 0;
    for (int y = 26; y <= 29; ++y)
        for (int x = 24; x <= 55; ++x)
            left += shown.pixel(x, y) == handle;
    for (int y = 34; y <= 45; ++y)
        for (int x = 16; x <= 19; ++x)
            left += shown.pixel(x, y) == handle;
    EXPECT_EQ(left, 0) << "handle pixels left at old places";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The frame is drawn in cyan, its handles filled white, at either depth: on
// an 8-bit design in the palette entries nearest to them.
TEST_P(FreeTransformEndToEndTest, TheFrameIsCyanWithWhiteHandles)
{
    start();
    selectThenCtrlT();
    ASSERT_NE(transform(), nullptr);
    view->repaint();

    // A colour as the design shows it.
    const auto shownAs = [this](QRgb colour) {
        if (bytes != 1)
            return colour;
        QRgb nearest = 0;
        int best = -1;
        for (int i = 0; i < 256; ++i) {
            const TColorData& entry = canvas->Palette->GetColorData(i);
            const int dr = entry.GetRed() - qRed(colour), dg = entry.GetGreen() - qGreen(colour),
                      db = entry.GetBlue() - qBlue(colour);
            const int distance = dr * dr + dg * dg + db * db;
            if (best < 0 || distance < best) {
                best = distance;
                nearest = qRgb(entry.GetRed(), entry.GetGreen(), entry.GetBlue());
            }
        }
        return nearest;
    };
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TFreeTransformFrame& frame = transform()->Frame;
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        const QPoint centre = at(int(frame.P[size_t(corner)].x), int(frame.P[size_t(corner)].y));
        EXPECT_EQ(shown.pixel(centre.x() - 3, centre.y()), shownAs(qRgb(0, 255, 255))) << "the handle's edge";
        EXPECT_EQ(shown.pixel(centre), shownAs(qRgb(255, 255, 255))) << "inside the handle";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, FreeTransformEndToEndTest, ::testing::Values(8, 24));

} // namespace
