// The sheet view: scrolling on the grid, what a zoom shows, the grid dots,
// mouse events in snapped sheet units, and dragging a selected element.
#include "print/VQDocArrow.h"
#include "print/VQDocBox.h"
#include "print/VQDocSheet.h"
#include "print/VQDocument.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the sheet view as a user would and checks positions, grid dots and the events it hands to
// its owner. The fixture gives the view a fixed size of 400 x 300 and records presses and double
// clicks through its callbacks. Tests that grab pixels or send mouse events first call show(),
// which waits until the window is exposed. Screen positions turn into sheet units by the zoom and
// are then snapped to the grid, so the expected numbers depend on both settings.
struct Press {
    Qt::MouseButton button;
    int x, y;
};

class VQDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 300);
        view.OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { presses.push_back({ b, x, y }); };
        view.OnDblClick = [this] { ++doubleClicks; };
    }
    void show()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Counts the pure black pixels of the view as drawn; the mask drops the alpha byte. With an
    // empty sheet only the grid dots are black.
    int blackDots()
    {
        const QImage shown = view.grab().toImage();
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += (shown.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    }

    VQDocument view;
    std::vector<Press> presses;
    int doubleClicks = 0;
};

TEST_F(VQDocumentTest, PositionsSnapToTheGridAndStopAtZeroUnlessSetDirectly)
{
    // With a step of 8 positions round down: 13 gives 8, and 31 gives 24 although 32 is nearer.
    view.SetPosX(13);
    EXPECT_EQ(view.GetViewStatus().PosX, 8);
    view.SetPosX(-5);
    EXPECT_EQ(view.GetViewStatus().PosX, 0);
    view.SetPosY(31);
    EXPECT_EQ(view.GetViewStatus().PosY, 24);
    view.SetPosition(-5, 3);
    EXPECT_EQ(view.GetViewStatus().PosX, -5);
    EXPECT_EQ(view.GetViewStatus().PosY, 3);
    view.SetPosition(21, 37);
    // SetPosition had left 21 and 37 off the grid; a new step pulls them down to 20 and 30.
    view.SetGridSpace(10);
    EXPECT_EQ(view.GetViewStatus().PosX, 20);
    EXPECT_EQ(view.GetViewStatus().PosY, 30);
}

TEST_F(VQDocumentTest, HalfZoomShowsTwiceTheSheetAndDotsOnlyWhenTheirStepExceedsFourPixels)
{
    show();
    view.SetZoom(1, 2);
    // At 1:2 sheet point (800, 600) falls on the view's lower right corner.
    EXPECT_EQ(view.ChangePoint({ 800, 600 }), (TDocPoint { 400, 300 }));
    view.SetGridSpace(8);  // 4 pixels on the screen: no dots
    EXPECT_EQ(blackDots(), 0);
    view.SetGridSpace(10);  // 5 pixels: dots
    // A dot every 5 pixels makes about 80 x 60 = 4800 in the view, far above the limit even if
    // some are lost at the edges.
    EXPECT_GT(blackDots(), 1000);
    view.SetZoom(1, 1);
    view.SetGridSpace(8);
    EXPECT_GT(blackDots(), 1000);
    view.SetDesign(false);
    EXPECT_EQ(blackDots(), 0) << "the run view shows no grid";
}

TEST_F(VQDocumentTest, MouseEventsArriveInSnappedSheetUnitsAndADoubleClickFiresNoSecondPress)
{
    show();
    view.SetZoom(1, 2);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, { 13, 22 });
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].x, 24);  // 26 snapped to 8
    EXPECT_EQ(presses[0].y, 40);  // 44 snapped
    // A step of 0 turns snapping off, so 13 x 2 arrives as 26.
    view.SetGridSpace(0);
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, { 13, 22 });
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].button, Qt::RightButton);
    EXPECT_EQ(presses[1].x, 26);
    presses.clear();
    // Qt sends an ordinary press first and a double-click event for the second one; only the first
    // may reach the press callback.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, { 50, 50 });
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_LE(presses.size(), 1u);
}

TEST_F(VQDocumentTest, InTheRunViewASelectedArrowDragsAndABoxOnlyReportsThePress)
{
    VQDocSheet sheet;
    // The sheet owns the box after Append. The plain pointer is good only while the element stays
    // on the sheet, so it is last read before RemoveSelect.
    auto* box = new VQDocBox(&sheet, 0, 1, { 100, 100, 200, 160 });
    sheet.Append(std::unique_ptr<VQDocElement>(box));
    VQDocArrow* arrow = sheet.AddArrow(0, 4, 0, "", { 20, 20 }, { 80, 20 }, {}, { 15, 15, 85, 25 });
    ASSERT_TRUE(sheet.RenderPage());
    view.SetSheet(&sheet);
    view.SetDesign(false);
    view.SetGridSpace(0);
    show();

    ASSERT_TRUE(view.Select({ 50, 20 }, true));
    // Selected by the middle of its line, the arrow is then hovered at its second end. The handle
    // must show there before the press that drags it.
    QTest::mouseMove(&view, { 80, 20 });
    EXPECT_EQ(view.PendingHandle(), hcSecondPoint);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, { 80, 20 });
    QTest::mouseMove(&view, { 120, 60 });
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, { 120, 60 });
    EXPECT_EQ(arrow->Second, (TDocPoint { 120, 60 }));
    EXPECT_EQ(arrow->HandleCode, 0);
    EXPECT_TRUE(presses.empty()) << "a drag is not a press for the owner";

    ASSERT_TRUE(view.Select({ 150, 130 }, true));
    // The box's lower right corner, where a handle would be expected.
    QTest::mouseMove(&view, { 200, 160 });
    EXPECT_EQ(view.PendingHandle(), 0) << "a box has no handles in the run view";
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, { 200, 160 });
    EXPECT_EQ(box->Rect, (TDocRect { 100, 100, 200, 160 }));
    // The list was empty after the drag, so this one press is the click on the box.
    EXPECT_EQ(presses.size(), 1u);

    view.RemoveSelect();
    // The box was selected last and goes; the arrow stays until RemoveData empties the sheet.
    EXPECT_EQ(sheet.Elements.size(), 1u);
    view.RemoveData();
    EXPECT_TRUE(sheet.Elements.empty());
}

} // namespace
