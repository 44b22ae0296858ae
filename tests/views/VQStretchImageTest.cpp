// The stretch picture control: a bitmap stretched over the control, the
// owner's paint callback, bitmap ownership and the canvas overlays.
#include "ViewTestSupport.h"

#include "support/TestSupport.h"
#include "views/VQStretchImage.h"

#include <QPalette>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

QImage shot(VQStretchImage& view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A 100 x 50 8-bit bitmap: left half index 10, right half index 20.
void makeHalves(TSarvikBitmap& bitmap, const std::array<RGBQUAD, 256>& palette)
{
    ASSERT_TRUE(bitmap.Create(100, 50, palette.data(), 8));
    bitmap.FillRect(0x0100000A, 0, 0, 50, 50);
    bitmap.FillRect(0x01000014, 50, 0, 100, 50);
}

TEST(VQStretchImageTest, TheBitmapFillsTheControlWhateverItsProportions)
{
    const auto palette = distinctPalette();
    VQStretchImage view;
    EXPECT_EQ(view.size(), QSize(105, 105));
    TSarvikBitmap bitmap;
    makeHalves(bitmap, palette);
    int ends = 0;
    view.OnPaintEnd = [&](VQStretchImage*) { ++ends; };
    view.SetBitmap(&bitmap);
    EXPECT_FALSE(view.BitmapOwned);
    const QImage image = shot(view);
    EXPECT_EQ(image.pixel(0, 0), rgbOf(palette[10]));
    EXPECT_EQ(image.pixel(51, 104), rgbOf(palette[10]));  // 51 x 100 / 105 = 48
    EXPECT_EQ(image.pixel(54, 104), rgbOf(palette[20]));
    EXPECT_EQ(image.pixel(104, 104), rgbOf(palette[20]));
    EXPECT_GT(ends, 0);

    // The same bitmap again changes nothing, not even a paint.
    const int before = ends;
    view.SetBitmap(&bitmap);
    EXPECT_EQ(ends, before);
    view.SetZoom(1, 1);
    EXPECT_EQ(ends, before);
    view.SetZoom(2, 1);
    EXPECT_GT(ends, before);
}

TEST(VQStretchImageTest, NoBitmapPutsAnOwnedEmptyOneBackOnce)
{
    VQStretchImage view;
    TSarvikBitmap* first = view.Bitmap;
    view.SetBitmap(nullptr);  // owned already: it stays
    EXPECT_EQ(view.Bitmap, first);
    EXPECT_TRUE(view.BitmapOwned);
    TSarvikBitmap caller;
    view.SetBitmap(&caller);
    view.SetBitmap(nullptr);
    EXPECT_TRUE(view.BitmapOwned);
    EXPECT_NE(view.Bitmap, &caller);
    TSarvikBitmap* made = view.Bitmap;
    view.SetBitmap(nullptr);
    EXPECT_EQ(view.Bitmap, made);
    // An empty bitmap shows the button face and ends no paint.
    int ends = 0;
    view.OnPaintEnd = [&](VQStretchImage*) { ++ends; };
    const QColor face = QPalette().color(QPalette::Button);
    EXPECT_EQ(shot(view).pixel(50, 50), face.rgb());
    EXPECT_EQ(ends, 0);
}

TEST(VQStretchImageTest, ThePaintCallbackReplacesTheBitmapAndOverlaysStayTillTheNextPaint)
{
    const auto palette = distinctPalette();
    VQStretchImage view;
    view.resize(40, 30);
    TSarvikBitmap bitmap;
    makeHalves(bitmap, palette);
    view.SetBitmap(&bitmap);
    std::vector<std::array<int, 2>> zooms;
    view.SetZoom(3, 2);
    view.OnPaintImage = [&](HDC dc, int in, int out) {
        zooms.push_back({in, out});
        gdi::FillSolidRect(*dc, QRect(0, 0, 40, 30), 0x00FF00);
    };
    int ends = 0;
    view.OnPaintEnd = [&](VQStretchImage*) { ++ends; };
    EXPECT_EQ(shot(view).pixel(5, 5), qRgb(0, 255, 0));
    ASSERT_FALSE(zooms.empty());
    EXPECT_EQ(zooms.back(), (std::array<int, 2> {3, 2}));
    EXPECT_GT(ends, 0);

    // A drawing on the canvas is shown without a paint, and gone after one.
    view.grab();
    const size_t painted = zooms.size();
    gdi::FillSolidRect(*view.GetCanvas(), QRect(2, 2, 3, 3), 0x0000FF);
    view.ShowCanvas(QRect(2, 2, 3, 3));
    view.repaint(QRect(2, 2, 3, 3));
    EXPECT_EQ(zooms.size(), painted);
    EXPECT_EQ(view.GetCanvas()->image()->pixel(3, 3), qRgb(255, 0, 0));
    view.Invalidate();
    EXPECT_EQ(shot(view).pixel(3, 3), qRgb(0, 255, 0));
}

} // namespace
