// The document window's trackers, overlays, ruler guides and mirror axis.
#include "MainImageTestSupport.h"

#include "platform/gdi/DeviceContext.h"

#include <QAction>
#include <QImage>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>
#include <string>

namespace {

using namespace mainimagetest;

// Checks what the document window draws over its canvas and the state behind it: trackers, pen
// cursor, ruler guides and mirror axis buttons. The drawing goes into a QImage through a device
// context, by way of the form's paint methods or the closures that the trackers install on the
// view, and the pixels are then compared or counted. Overlays that invert are held to one rule,
// that a second pass undoes the first. The vector tool is replaced by a hook whose answers the
// test sets.
class TestVector : public TVectorHook {
public:
    bool ToolWindowExists() override { return exists; }
    bool ApplyVectorsToImage() override { return apply; }
    void ResetVectorState() override { ++resets; }
    bool exists = true;
    bool apply = true;
    int resets = 0;
};

class MainImageTrackersTest : public WindowFixture {
protected:
    // The base class deletes the window first, while the hook still points at a live object. The
    // pointer is dropped afterwards, before the fixture's TestVector goes.
    void TearDown() override
    {
        WindowFixture::TearDown();
        VectorHook = nullptr;
    }
    TestVector vector;  // outlives the window, which calls it when freed
    // A varied picture, so that an overlay drawn in a fixed colour instead of inverting could not
    // restore it. At 120 pixels a side x * 2 stays within a byte.
    static QImage pattern()
    {
        QImage image(120, 120, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 2, y * 2, (x ^ y) & 0xFF));
        return image;
    }
    static int differing(const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // Paints once and twice; the first changes pixels, the second restores them.
    template <typename Paint> void expectDrawnTwiceRestores(Paint paint, const char* what)
    {
        SCOPED_TRACE(what);
        const QImage original = pattern();
        QImage image = original;
        {
            // Each pass has a device context of its own, ended before the pixels are compared.
            gdi::DeviceContext dc(image);
            paint(&dc);
            dc.endPaint();
        }
        // An overlay that drew nothing would pass the restoring check below, so the first pass has
        // to change something.
        EXPECT_GT(differing(image, original), 0);
        {
            gdi::DeviceContext dc(image);
            paint(&dc);
            dc.endPaint();
        }
        EXPECT_EQ(differing(image, original), 0);
    }
    void locateTwice(const char* what)
    {
        // The closure is there while a tracker has something to show; stopping here avoids calling
        // an empty one.
        ASSERT_TRUE(view().OnPaintLocate);
        expectDrawnTwiceRestores([this](HDC dc) { view().OnPaintLocate(&view(), dc); }, what);
    }
    // Counts the pixels changed by a single drawing on a fresh picture.
    int penCursorPixels(int x, int y)
    {
        const QImage original = pattern();
        QImage image = original;
        gdi::DeviceContext dc(image);
        form->PaintPenCursor(&dc, x, y);
        dc.endPaint();
        return differing(image, original);
    }
};

TEST_F(MainImageTrackersTest, XorOverlaysDrawnTwiceRestoreThePixels)
{
    makeWindow(100, 100);
    form->SetLineTracker(5, 5, 90, 40, 2);
    form->SetLineTracker(90, 40, 10, 80, 2);
    locateTwice("lines");

    // The second argument steers the call: 0 empties the list and sets the anchor, -1 and -2
    // append a line from the anchor to the point.
    form->SetPolylineTracker(QPoint(10, 10), 0);
    form->SetPolylineTracker(QPoint(60, 10), -1);
    form->SetPolylineTracker(QPoint(60, 70), -1);
    form->SetPolylineTracker(QPoint(20, 90), -2);
    locateTwice("polyline");

    // The corners are given in reverse, the right and bottom one first, so drawing must not depend
    // on their order.
    form->SetRectTracker(TileRect { 70, 60, 10, 5 }, true);
    locateTwice("rectangle");
    form->SetEllipseTracker(TileRect { 10, 5, 70, 60 }, true);
    locateTwice("ellipse");
    form->SetArcTracker(50, 50, 20, 35, 0.3, 2.2, true, true, true);
    locateTwice("fan");
    form->SetArcTracker(50, 50, 25, 10, 0.3, 2.2, false, true, true);
    locateTwice("tube");

    expectDrawnTwiceRestores([this](HDC dc) { form->DrawCrossLine(dc, 30, 40); }, "cross line");
    hooks.pen.size = 20;
    expectDrawnTwiceRestores([this](HDC dc) { form->PaintPenCursor(dc, 50, 50); }, "pen cursor");
}

// The device context draws Rectangle and Ellipse from (left + 1, top + 1)
// with the right and bottom edges left out: the inverted pixels span exactly
// that.
TEST_F(MainImageTrackersTest, RectangleAndEllipseCoverTheDeviceContextsExtent)
{
    makeWindow(100, 100);
    const TileRect rect { 70, 60, 10, 5 };
    // At zoom 1 without scrolling this is columns 11 to 69 and rows 6 to 59.
    const QRect expected(QPoint(view().BitmapToCanvasX(10) + 1, view().BitmapToCanvasY(5) + 1),
        QPoint(view().BitmapToCanvasX(70) - 1, view().BitmapToCanvasY(60) - 1));
    for (const bool ellipse : { false, true }) {
        SCOPED_TRACE(ellipse ? "ellipse" : "rectangle");
        if (ellipse)
            form->SetEllipseTracker(rect, true);
        else
            form->SetRectTracker(rect, true);
        // Larger than the shape on every side, so that drawing beyond the expected extent would be
        // seen and not cut off.
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            gdi::DeviceContext dc(image);
            view().OnPaintLocate(&view(), &dc);
            dc.endPaint();
        }
        // Starts as a null rectangle, which a union ignores, and grows to the bounding box of the
        // changed pixels.
        QRect inverted;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    inverted |= QRect(x, y, 1, 1);
        EXPECT_EQ(inverted, expected);
    }
}

TEST_F(MainImageTrackersTest, LineTrackerBatchesReplaceTheListAndZeroHides)
{
    makeWindow(100, 100);
    // The last argument is the number of lines in the batch, so these two calls fill a batch of
    // two.
    form->SetLineTracker(0, 0, 10, 10, 2);
    form->SetLineTracker(10, 10, 20, 0, 2);
    EXPECT_EQ(form->GetTrackerCount(), 2);
    // A new batch starts with an empty list.
    form->SetLineTracker(1, 1, 2, 2, 3);
    EXPECT_EQ(form->GetTrackerCount(), 1);
    // The announced size is kept apart from the number of lines received, here 3 against 1.
    EXPECT_EQ(form->TrackerLineCount, 3);
    // A count of 0 empties the list and removes the paint closure as well.
    form->SetLineTracker(0, 0, 0, 0, 0);
    EXPECT_EQ(form->GetTrackerCount(), 0);
    EXPECT_FALSE(view().OnPaintLocate);
}

TEST_F(MainImageTrackersTest, PolylineAppendsFromTheAnchorAndCutsBack)
{
    makeWindow(100, 100);
    // Sets the anchor without adding an entry. The three calls after it add (5, 5) to (10, 5),
    // (10, 5) to (10, 12) and (10, 12) to (30, 12), each starting where the one before ended.
    form->SetPolylineTracker(QPoint(5, 5), 0);
    form->SetPolylineTracker(QPoint(10, 5), -1);
    form->SetPolylineTracker(QPoint(10, 12), -2);
    form->SetPolylineTracker(QPoint(30, 12), -1);
    ASSERT_EQ(form->GetTrackerCount(), 3);
    EXPECT_EQ(form->TrackerPoints[1].x1, 10);
    EXPECT_EQ(form->TrackerPoints[1].y1, 5);
    EXPECT_EQ(form->TrackerPoints[2].x1, 10);
    EXPECT_EQ(form->TrackerPoints[2].y1, 12);

    form->SetPolylineTracker(QPoint(), 9);  // more than there are: nothing dropped
    EXPECT_EQ(form->GetTrackerCount(), 3);
    // A count of 0 or more cuts the list to that many entries. Entry 0 ends at (10, 5), so the
    // next line has to start there and not at the old anchor (30, 12).
    form->SetPolylineTracker(QPoint(), 1);  // the anchor goes to the end of entry 0
    ASSERT_EQ(form->GetTrackerCount(), 1);
    form->SetPolylineTracker(QPoint(40, 40), -1);
    ASSERT_EQ(form->GetTrackerCount(), 2);
    EXPECT_EQ(QPoint(form->TrackerPoints[1].x1, form->TrackerPoints[1].y1), QPoint(10, 5));

    // Cutting everything away leaves the anchor at the origin.
    form->SetPolylineTracker(QPoint(), 0);
    form->SetPolylineTracker(QPoint(7, 7), -1);
    form->SetPolylineTracker(QPoint(), 0);
    EXPECT_EQ(form->GetTrackerCount(), 0);
    // Makes one entry that ends at (3, 3). Cutting to 1 keeps it and moves the anchor to its end,
    // where the next entry then starts.
    form->SetPolylineTracker(QPoint(3, 3), -1);
    form->SetPolylineTracker(QPoint(), 1);
    form->SetPolylineTracker(QPoint(4, 4), -1);
    EXPECT_EQ(QPoint(form->TrackerPoints[1].x1, form->TrackerPoints[1].y1), QPoint(3, 3));
}

TEST_F(MainImageTrackersTest, ClearTrackersResetsTheArcAndTheLists)
{
    makeWindow(100, 100);
    // Set with fan off and a radius other than 0, the opposite of what is expected after the
    // clearing, so that the reset shows.
    form->SetArcTracker(50, 50, 20, 10, 1, 2, false, true, true);
    form->SetLineTracker(0, 0, 1, 1, 1);
    form->ClearTrackers(true);
    EXPECT_FALSE(view().OnPaintLocate);
    EXPECT_EQ(form->GetTrackerCount(), 0);
    EXPECT_EQ(form->ArcRadius, 0);
    EXPECT_TRUE(form->ArcFan);
    EXPECT_FALSE(form->ArcRadials);
}

TEST_F(MainImageTrackersTest, PenCursorOutlineOnlyAboveFiveScreenPixels)
{
    makeWindow(100, 100);
    // 31 + 31 - 2 = 60, as the centre is inverted back to its old colour.
    const int crossOnly = 60;  // two 31-pixel lines, the shared centre inverted twice
    hooks.pen.size = 5;
    // The outline appears when size times zoom is above 5, so size 5 at zoom 1 shows the cross
    // alone.
    EXPECT_EQ(penCursorPixels(40, 41), crossOnly);
    hooks.pen.size = 6;
    EXPECT_GT(penCursorPixels(51, 50), crossOnly);
    // The same point again reuses the size it was drawn with.
    hooks.pen.size = 2;
    EXPECT_GT(penCursorPixels(51, 50), crossOnly);
    // Size 3 at zoom 2 covers 6 screen pixels.
    form->SetZoom(2, 1);
    hooks.pen.size = 3;
    EXPECT_GT(penCursorPixels(52, 50), crossOnly);
    form->SetZoom(1, 1);
    // Size 3 covers 3 screen pixels again. The point differs from the one before because a
    // repeated point would reuse the earlier size.
    EXPECT_EQ(penCursorPixels(53, 50), crossOnly);
}

TEST_F(MainImageTrackersTest, OverlaysPaintInTheirOrder)
{
    makeWindow(100, 100);
    std::string order;
    view().OnPaintIndexPoint = [&](VQImage*, HDC) { order += 'I'; };
    view().OnPaintZoom = [&](VQImage*, HDC) { order += 'Z'; };
    view().OnPaintLocate = [&](VQImage*, HDC) { order += 'L'; };
    view().OnPaintVectorReflectIndexPoint = [&](VQImage*, HDC) { order += 'V'; };
    QImage image = pattern();
    gdi::DeviceContext dc(image);
    form->PaintOverlays(&dc);
    EXPECT_EQ(order, "IZLV");
    // An empty closure has to be skipped, not called. The string keeps growing, so the second pass
    // adds ILV.
    view().OnPaintZoom = nullptr;
    form->PaintOverlays(&dc);
    EXPECT_EQ(order, "IZLVILV");
    // These closures refer to the local string, so they are removed before the window is freed in
    // TearDown.
    view().OnPaintIndexPoint = view().OnPaintLocate = view().OnPaintVectorReflectIndexPoint = nullptr;
}

TEST_F(MainImageTrackersTest, RulerStartsGuidesUpToTwentyPerDirection)
{
    makeWindow(100, 100);
    form->Visible1->setChecked(true);
    form->GuideXCount = 20;
    form->RulerMouseDown(Qt::LeftButton, 10, 100);
    // At the limit of 20 the press still counts as a ruler drag but starts no guide.
    EXPECT_FALSE(form->GuideDragX);
    EXPECT_TRUE(form->RulerDrag);

    form->GuideXCount = 19;
    form->sbCrossLine->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand.
    form->sbCrossLineClick();
    form->RulerMouseDown(Qt::LeftButton, 10, 100);
    EXPECT_TRUE(form->GuideDragX);
    // Placing a guide switches the cross line off and locks its button.
    EXPECT_FALSE(form->sbCrossLine->isEnabled());
    EXPECT_FALSE(form->CrossLineMode);
    EXPECT_TRUE(view().OnPaintIndexPoint);

    // A press while placing cancels the placement.
    form->RulerMouseDown(Qt::LeftButton, 100, 10);
    EXPECT_FALSE(form->GuideDragX);
    EXPECT_FALSE(form->GuideDragY);
    EXPECT_FALSE(form->RulerDrag);

    form->GuideYCount = 20;
    form->RulerMouseDown(Qt::LeftButton, 100, 10);
    EXPECT_FALSE(form->GuideDragY);
    form->GuideYCount = 3;
    form->RulerMouseDown(Qt::RightButton, 100, 10);
    EXPECT_FALSE(form->GuideDragY);
    form->RulerMouseDown(Qt::LeftButton, 100, 10);
    EXPECT_TRUE(form->GuideDragY);

    // The corner toggles the guides; the menu item does the same.
    form->Visible1->trigger();
    EXPECT_FALSE(form->Visible1->isChecked());
    form->Visible1->trigger();
    EXPECT_TRUE(form->Visible1->isChecked());
    // The corner where the two rulers meet. Hiding the guides also removes their paint closure.
    form->RulerMouseDown(Qt::LeftButton, 5, 5);
    EXPECT_FALSE(form->Visible1->isChecked());
    EXPECT_FALSE(view().OnPaintIndexPoint);
    // Empties both lists, whose counts stood at 19 and 3.
    form->N2Click();
    EXPECT_EQ(form->GuideXCount, 0);
    EXPECT_EQ(form->GuideYCount, 0);
}

TEST_F(MainImageTrackersTest, GuidesAreDrawnAtTheirZoomedPlaces)
{
    makeWindow(100, 100);
    // Colours are GDI COLORREF values with red in the lowest byte.
    form->IndexColor = 0x0000FF;  // red
    form->GuideX[0] = 30;
    form->GuideXCount = 1;
    form->GuideY[0] = 20;
    form->GuideYCount = 1;
    form->SetZoom(2, 1);
    view().SetPosition(0, 0);
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    gdi::DeviceContext dc(image);
    form->PaintGuides(&dc);
    dc.endPaint();
    // A guide lies at zoom times its distance from the scroll position: with the bars at 0, column
    // 60 and row 40.
    const int x = 2 * (30 - form->sbHorz->value()), y = 2 * (20 - form->sbVert->value());
    EXPECT_EQ(image.pixel(x, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, y), qRgb(255, 0, 0));
    // The line stays one pixel wide although a bitmap pixel covers two.
    EXPECT_EQ(image.pixel(x + 1, 5), qRgb(255, 255, 255));
}

TEST_F(MainImageTrackersTest, MirrorAxisButtonsStateMachine)
{
    makeWindow(100, 100);
    VectorHook = &vector;
    auto tags = [this] {
        return std::array<int, 3> { TMainImageForm::ButtonTag(form->sbVertical),
            TMainImageForm::ButtonTag(form->sbHorizontal), TMainImageForm::ButtonTag(form->sbLock) };
    };
    vector.exists = false;
    // click() toggles the button before its handler runs, so with no vector tool window the
    // handler has to uncheck it again.
    form->sbVertical->click();
    EXPECT_EQ(form->MirrorAxisMode, 0);
    EXPECT_FALSE(form->sbVertical->isChecked());

    vector.exists = true;
    form->sbVerticalClick();
    EXPECT_EQ(form->MirrorAxisMode, 3);
    // Tag 1 marks the axis that is on and 2 the one that can be switched to; 0 means that neither
    // is on. For the lock, 1 means locked.
    EXPECT_EQ(tags(), (std::array<int, 3> { 1, 2, 1 }));
    EXPECT_TRUE(form->sbVertical->isChecked());
    EXPECT_TRUE(form->sbLock->isChecked());
    EXPECT_TRUE(form->MirrorAxisLock);
    EXPECT_TRUE(form->MirrorAxisOn);
    EXPECT_TRUE(view().OnPaintVectorReflectIndexPoint);
    EXPECT_EQ(vector.resets, 1);

    // Tag 2 switches straight over, without turning the first axis off in a step of its own.
    form->sbHorizontalClick();  // the other axis: tag 2 -> on
    EXPECT_EQ(form->MirrorAxisMode, 4);
    EXPECT_EQ(tags()[0], 2);
    EXPECT_EQ(tags()[1], 1);
    EXPECT_TRUE(form->sbHorizontal->isChecked());
    EXPECT_FALSE(form->sbVertical->isChecked());

    vector.apply = false;  // the vector tool refuses: the axis stays
    form->sbHorizontalClick();
    EXPECT_EQ(tags()[1], 1);
    EXPECT_TRUE(form->sbLock->isEnabled());

    vector.apply = true;
    // A click on the axis that is on turns mirroring off, now that the vector tool agrees. The
    // tags fall back to 0 and the lock button is disabled.
    form->sbHorizontalClick();
    EXPECT_EQ(tags(), (std::array<int, 3> { 0, 0, 0 }));
    EXPECT_FALSE(form->sbLock->isEnabled());
    EXPECT_FALSE(form->sbHorizontal->isChecked());

    // Called directly, as a disabled button would not react to click(). Each call flips the lock
    // flag and its tag together.
    form->sbLockClick();
    EXPECT_TRUE(form->MirrorAxisLock);
    EXPECT_EQ(tags()[2], 1);
    form->sbLockClick();
    EXPECT_FALSE(form->MirrorAxisLock);
    EXPECT_EQ(tags()[2], 0);
    view().OnPaintVectorReflectIndexPoint = nullptr;
}

} // namespace
