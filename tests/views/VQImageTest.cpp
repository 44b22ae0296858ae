// The view base: zoom pairs, scroll positions with their clamping, snapping
// and events, grid settings, the mask and sub view, and the outline patterns.
#include "views/VQImage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A view of a canvas of the given size; the view is 100 x 80 pixels.
class VQImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        view.resize(100, 80);
        ASSERT_TRUE(canvas.Create(2000, 1500, nullptr, 24));
        view.Bitmap = &canvas;
        view.OnPositionChange = [this](VQImage*) { ++positionEvents; };
    }

    lumora::test::ScratchDir scratch;
    TUnionBitmap canvas;
    VQImage view;
    int positionEvents = 0;
};

// A view whose PositionChange answers as told.
class AnsweringView : public VQImage {
public:
    bool PositionChange() override
    {
        ++asked;
        return answer;
    }
    bool answer = false;
    int asked = 0;
};

TEST_F(VQImageTest, ScrollPositionIsClampedToTheCanvasAndSnappedToZoomOut)
{
    struct Case {
        int zoomIn, zoomOut, request, expected;
    };
    // Width 100: visible 100 x out / in bitmap pixels; maximum 2000 - visible.
    const Case cases[] = {
        {1, 4, 10, 8},       // snapped down to a multiple of 4
        {1, 1, -5, 0},       // negative becomes 0
        {1, 1, 5000, 1900},  // above the maximum becomes the maximum
        {1, 4, 5000, 1600},  // maximum 2000 - 400
        {2, 1, 1951, 1950},  // maximum 2000 - 50
        {3, 2, 7, 6},        // snapped to 2
        {1, 32, 100, 0},     // the whole canvas fits: only 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoomIn << "/" << c.zoomOut << " to " << c.request);
        view.ZoomIn = c.zoomIn;
        view.ZoomOut = c.zoomOut;
        view.PositionX = -1;
        view.SetPositionX(c.request);
        EXPECT_EQ(view.PositionX, c.expected);
    }
}

TEST_F(VQImageTest, ACanvasNarrowerThanTheControlOnlyHasPositionZero)
{
    TUnionBitmap narrow;
    ASSERT_TRUE(narrow.Create(60, 50, nullptr, 24));
    view.Bitmap = &narrow;
    view.SetPosition(30, 20);
    EXPECT_EQ(view.PositionX, 0);
    EXPECT_EQ(view.PositionY, 0);
}

TEST_F(VQImageTest, PositionSettersRaiseTheirEventsAndAskPositionChangeAsSpecified)
{
    AnsweringView v;
    v.resize(100, 80);
    v.Bitmap = &canvas;
    int events = 0;
    v.OnPositionChange = [&](VQImage*) { ++events; };

    v.SetPositionX(40);  // changed: event, PositionChange not asked
    EXPECT_EQ(events, 1);
    EXPECT_EQ(v.asked, 0);
    v.SetPositionX(40);  // unchanged: nothing
    EXPECT_EQ(events, 1);

    v.SetPositionY(30);  // changed: asked, answer ignored, event
    EXPECT_EQ(v.asked, 1);
    EXPECT_EQ(events, 2);
    v.SetPositionY(30);  // unchanged: asked, false -> no event
    EXPECT_EQ(v.asked, 2);
    EXPECT_EQ(events, 2);
    v.answer = true;
    v.SetPositionY(30);  // unchanged, true -> event
    EXPECT_EQ(events, 3);

    v.answer = false;
    v.SetPosition(50, 30);  // only x differs: event without asking
    EXPECT_EQ(v.asked, 3);
    EXPECT_EQ(events, 4);
    v.SetPosition(60, 70);  // y differs: asked, event
    EXPECT_EQ(v.asked, 4);
    EXPECT_EQ(events, 5);
    EXPECT_EQ(v.PositionX, 60);
    v.SetPosition(60, 70);  // nothing differs, false: no event
    EXPECT_EQ(events, 5);
}

TEST_F(VQImageTest, ZoomKeepsTheBitmapPointUnderTheControlPoint)
{
    const QPoint point(100, 50);
    view.resize(400, 300);
    view.SetZoom(2, 1, &point);
    EXPECT_EQ(view.PositionX, 50);
    EXPECT_EQ(view.PositionY, 25);
    EXPECT_EQ(view.ZoomIn, 2);
    EXPECT_EQ(view.ZoomOut, 1);
    EXPECT_EQ(positionEvents, 1);

    // Without a point the control's centre stays: (200, 150) shows bitmap
    // (150, 100) at 2:1 and still does at 3:1.
    view.SetZoom(3, 1);
    EXPECT_EQ(view.PositionX, 150 - 200 / 3);
    EXPECT_EQ(view.PositionY, 100 - 150 / 3);
}

TEST_F(VQImageTest, ZoomingOutClampsThePositionToTheCanvasAndNeverBelowZero)
{
    view.resize(400, 300);
    view.PositionX = 1900;
    view.PositionY = 1400;
    view.SetZoom(1, 2);  // visible 800 x 600: maximum 1200, 900
    EXPECT_EQ(view.PositionX, 1200);
    EXPECT_EQ(view.PositionY, 900);
    view.SetZoom(1, 16);  // the whole canvas fits
    EXPECT_EQ(view.PositionX, 0);
    EXPECT_EQ(view.PositionY, 0);
    view.SetZoom(0, 1);  // no scale: refused
    EXPECT_EQ(view.ZoomIn, 1);
    EXPECT_EQ(view.ZoomOut, 16);
}

TEST_F(VQImageTest, ZoomSnapsThePositionToMultiplesOfZoomOut)
{
    view.PositionX = 1001;
    view.PositionY = 503;
    const QPoint corner(0, 0);
    view.SetZoom(1, 3, &corner);
    EXPECT_EQ(view.PositionX % 3, 0);
    EXPECT_EQ(view.PositionY % 3, 0);
    EXPECT_EQ(view.PositionX, 999);
    EXPECT_EQ(view.PositionY, 501);
}

TEST_F(VQImageTest, AChildViewFollowsItsParentsZoomAndIgnoresGridSetters)
{
    VQImage parent;
    parent.ZoomIn = 3;
    parent.ZoomOut = 2;
    VQImage middle;
    middle.ParentImage = &parent;
    view.ParentImage = &middle;
    EXPECT_EQ(view.GetZoomIn(), 3);
    EXPECT_EQ(view.GetZoomOut(), 2);

    view.SetGrid(true);
    view.SetGridColor(0xFF);
    view.SetGridGapX(8);
    view.SetGridGapY(8);
    view.SetGridMark(5);
    view.SetGridMarkColor(0xFF00);
    EXPECT_FALSE(view.Grid);
    EXPECT_EQ(view.GridColor, 0u);
    EXPECT_EQ(view.GridGapX, 1.0);
    EXPECT_EQ(view.GridGapY, 1.0);
    EXPECT_EQ(view.GridMark, 0);
    EXPECT_EQ(view.GridMarkColor, 0u);
    view.SetZoom(5, 1);
    EXPECT_EQ(view.ZoomIn, 3);

    view.ParentImage = nullptr;
    view.SetGridGapX(8);
    EXPECT_EQ(view.GridGapX, 8.0);
}

TEST_F(VQImageTest, CanvasSizeOfTheMirroredView)
{
    view.ReflectionRange = QRect(100, 50, 300, 200);
    view.Reflection = true;
    EXPECT_EQ(view.GetCanvasWidth(), 600);
    EXPECT_EQ(view.GetCanvasHeight(), 200);
    view.ReflectionKind = 1;
    EXPECT_EQ(view.GetCanvasWidth(), 300);
    EXPECT_EQ(view.GetCanvasHeight(), 400);
    view.Reflection = false;
    EXPECT_EQ(view.GetCanvasWidth(), 2000);
}

TEST_F(VQImageTest, MaskOverlayNeedsAMaskAndReplaceMaskNeedsOneToo)
{
    view.SetMaskEnabled(true);
    EXPECT_FALSE(view.MaskEnabled);
    auto spare = std::make_unique<TUnionBitmap>();
    EXPECT_EQ(view.ReplaceMask(spare.get()), nullptr);
    EXPECT_FALSE(view.Mask);

    view.SetMask(new TUnionBitmap);
    view.SetMaskEnabled(true);
    EXPECT_TRUE(view.MaskEnabled);
    view.SetMask(nullptr);
    EXPECT_FALSE(view.MaskEnabled);
}

TEST_F(VQImageTest, SubViewBitmapsAreMadeAndFreedWithTheSwitch)
{
    view.SetSubEnabled(true);
    ASSERT_TRUE(view.SubBitmap);
    ASSERT_TRUE(view.SubMask);
    TUnionBitmap* first = view.SubBitmap.get();
    view.SetSubEnabled(true);  // unchanged: the same bitmaps
    EXPECT_EQ(view.SubBitmap.get(), first);
    view.SetSubEnabled(false);
    EXPECT_FALSE(view.SubBitmap);
    EXPECT_FALSE(view.SubMask);
}

TEST(VQImageFramePatterns, StripesMarchAndLiveAsLongAsAView)
{
    EXPECT_EQ(VQImage::InstanceCount(), 0);
    EXPECT_EQ(VQImage::FrameRgnPattern(0), nullptr);
    {
        VQImage a;
        {
            VQImage b;
            EXPECT_EQ(VQImage::InstanceCount(), 2);
        }
        ASSERT_NE(VQImage::FrameRgnPattern(0), nullptr);
        for (int n = 0; n < 8; ++n) {
            TSarvikBitmap& pattern = *VQImage::FrameRgnPattern(n);
            ASSERT_EQ(pattern.Width, 8);
            ASSERT_EQ(pattern.BitsPerPixel, 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool white = (pattern.KitHandle.row(y)[0] >> (7 - x)) & 1;
                    EXPECT_EQ(white, (x + y + n) % 8 >= 4) << n << ": " << x << "," << y;
                }
        }
    }
    EXPECT_EQ(VQImage::FrameRgnPattern(3), nullptr);
    VQImage again;
    EXPECT_NE(VQImage::FrameRgnPattern(3), nullptr);
}

} // namespace
