// The painting pipeline, seen on real widgets grabbed offscreen: the render
// against a nearest-neighbour reference compose at several zooms, grid
// lines, the incremental render, the sub view and mask overlays that never
// enter the cache, and the immediate rectangle repaint.
#include "ViewTestSupport.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <cstring>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// 3 x 2 tiles whose partial edge tiles shrink exactly on every preview
// level, so nearest sampling has one answer at every zoom below.
constexpr int32_t PaintW = 1056;
constexpr int32_t PaintH = 672;
constexpr int ViewWidth = 400;
constexpr int ViewHeight = 300;

class VQLayerImagePaintTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    QRgb colourOf(int bpp, uint32_t value) const
    {
        return bpp == 8 ? rgbOf(palette[value & 0xFF]) : rgbOfBgr(value);
    }

    static QImage shot(VQLayerImage& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Every screen pixel of the view against the composed design under it:
    // screen X shows bitmap x = PositionX + X x ZoomOut / ZoomIn.
    void expectShows(VQLayerImage& view, const QImage& image, const Pixels& composed, int bpp)
    {
        const int screenWidth = view.Screen.ScreenWidth, screenHeight = view.Screen.ScreenHeight;
        ASSERT_GT(screenWidth, 0);
        int wrong = 0;
        for (int y = 0; y < image.height() && wrong < 5; ++y)
            for (int x = 0; x < image.width() && wrong < 5; ++x) {
                QRgb expected;
                if (x < screenWidth && y < screenHeight) {
                    const int32_t bx = view.PositionX + int32_t(int64_t(x) * view.ZoomOut / view.ZoomIn);
                    const int32_t by = view.PositionY + int32_t(int64_t(y) * view.ZoomOut / view.ZoomIn);
                    expected = colourOf(bpp, composed.at(bx, by));
                } else {
                    expected = rgbOfBgr(view.Color);
                }
                if (image.pixel(x, y) != expected) {
                    ADD_FAILURE() << "screen " << x << "," << y << ": " << std::hex << image.pixel(x, y) << " not "
                                  << expected;
                    ++wrong;
                }
            }
    }

    void makeView(VQLayerImage& view, int layers, int current, int bpp)
    {
        view.resize(ViewWidth, ViewHeight);
        makeLayers(view, layers, PaintW, PaintH, bpp, palette);
        view.SetIndex(current);
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
};

TEST_F(VQLayerImagePaintTest, TheRenderEqualsANearestNeighbourReferenceCompose)
{
    struct Zoom {
        int in, out;
    };
    const Zoom zooms[] = {{1, 4}, {2, 3}, {1, 1}, {3, 2}, {4, 1}};
    struct Layout {
        int layers, current;  // 4/1: borrowed before, owned after; 3/2: owned before, none after
    };
    for (int bpp : {8, 24})
        for (const Layout layout : {Layout {4, 1}, Layout {3, 2}}) {
            VQLayerImage view;
            makeView(view, layout.layers, layout.current, bpp);
            const Pixels composed = referenceCompose(view, 0, layout.layers - 1, bpp == 8 ? 1 : 0xFFFFFF);
            for (const Zoom& z : zooms) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, " << layout.layers << " layers, current "
                                                << layout.current << ", zoom " << z.in << "/" << z.out);
                view.SetZoom(z.in, z.out);
                view.SetPosition(440, 440);  // across tile edges where the zoom lets it
                expectShows(view, shot(view), composed, bpp);
            }
        }
}

TEST_F(VQLayerImagePaintTest, GridLinesWhereTheSpacingAllowsAndMarkedLines)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    // Grid colours that are exact palette colours, so the 8-bit cache keeps them.
    const RGBQUAD& g = palette[77];
    const RGBQUAD& m = palette[201];
    view.SetGridColor(uint32_t(g.red) | uint32_t(g.green) << 8 | uint32_t(g.blue) << 16);
    view.SetGridMarkColor(uint32_t(m.red) | uint32_t(m.green) << 8 | uint32_t(m.blue) << 16);
    view.SetGridGapX(8);
    view.SetGridGapY(8);
    view.SetGrid(true);
    const Pixels composed = referenceCompose(view, 0, 1, 1);

    // 1:4: a step of 2 screen pixels, below 5: no grid at all.
    view.SetZoom(1, 4);
    expectShows(view, shot(view), composed, 8);

    // 1:1 from x 443: lines where the bitmap coordinate is a multiple of 8.
    view.SetZoom(1, 1);
    view.SetPosition(443, 101);
    view.SetGridMark(5);
    const QImage image = shot(view);
    const int row = 52;  // bitmap row 153: no row line
    for (int x = 0; x < 120; ++x) {
        const int32_t bx = view.PositionX + x;
        QRgb expected = colourOf(8, composed.at(bx, view.PositionY + row));
        if (bx % 40 == 0)
            expected = rgbOf(m);
        else if (bx % 8 == 0)
            expected = rgbOf(g);
        EXPECT_EQ(image.pixel(x, row), expected) << x;
    }
    for (int y = 0; y < 100; ++y) {
        const int32_t by = view.PositionY + y;
        if (by % 8 == 0) {
            EXPECT_EQ(image.pixel(3, y), by % 40 == 0 ? rgbOf(m) : rgbOf(g)) << y;
        }
    }

    // Turning the grid off leaves no line behind in the cache.
    view.SetGrid(false);
    expectShows(view, shot(view), composed, 8);
}

TEST_F(VQLayerImagePaintTest, GridSpacingOnEnlargedViews)
{
    VQLayerImage view;
    makeView(view, 1, 0, 8);
    const RGBQUAD& g = palette[77];
    view.SetGridColor(uint32_t(g.red) | uint32_t(g.green) << 8 | uint32_t(g.blue) << 16);
    view.SetGridGapX(3);
    view.SetGridGapY(3);
    view.SetGrid(true);
    view.SetZoom(3, 2);  // step 4.5: no grid
    view.SetPosition(0, 0);
    const Pixels composed = referenceCompose(view, 0, 0, 1);
    expectShows(view, shot(view), composed, 8);
    view.SetGridGapX(4);
    view.SetGridGapY(4);  // step 6: lines at 0, 6, 12 ...
    const QImage image = shot(view);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(image.pixel(x, 7), x % 6 == 0 ? rgbOf(g) : colourOf(8, composed.at(x * 2 / 3, 7 * 2 / 3))) << x;
}

TEST_F(VQLayerImagePaintTest, AfterAStrokeOnlyChangedTilesOfTheLowerLayersAreRepainted)
{
    VQLayerImage view;
    makeView(view, 3, 1, 8);
    view.SetZoom(1, 2);
    view.SetPosition(0, 0);
    const QImage first = shot(view);
    // A stroke on the current layer in tile 0, where its mask covers.
    VQLayer& current = *view.Layers[1];
    fill(*current.Mask, [&](int32_t x, int32_t y) { return x < 40 && y < 40 ? 0u : maskValue(*current.Mask, 1, x, y); });
    ASSERT_TRUE(current.Image->BeginLineAccess());
    for (int32_t y = 10; y < 20; ++y) {
        uint8_t* line = current.Image->ReadLineSpan(y, 10, 20);
        std::fill(line + 10, line + 30, uint8_t(250));
        current.Image->WriteLineSpan(y, 10, 20);
    }
    current.Image->EndLineAccess();
    // Behind the view's back: a lower layer in an untouched tile and an
    // upper one anywhere.
    VQLayer& bottom = *view.Layers[0];
    fill(*bottom.Image, [](int32_t, int32_t) { return 3u; });
    VQLayer& top = *view.Layers[2];
    fill(*top.Mask, [](int32_t x, int32_t y) { return x >= 700 && y >= 500 ? 0u : 255u; });
    fill(*top.Image, [](int32_t, int32_t) { return 4u; });

    const QImage image = shot(view);
    EXPECT_EQ(image.pixel(10, 7), rgbOf(palette[250]));  // the stroke, bitmap (20, 14)
    // Bitmap (700, 100) lies in tile 1, where layers 1 and 2 are transparent:
    // its old lower layers stay.
    EXPECT_EQ(image.pixel(350, 50), first.pixel(350, 50));
    EXPECT_NE(image.pixel(350, 50), rgbOf(palette[3]));
    // The upper layers are painted over the whole view.
    EXPECT_EQ(image.pixel(380, 290), rgbOf(palette[4]));  // bitmap (760, 580), tile 1
    // A full render shows the lower change too.
    view.ScreenDirty = true;
    EXPECT_EQ(shot(view).pixel(350, 50), rgbOf(palette[3]));
}

TEST_F(VQLayerImagePaintTest, AnInactiveDocumentShowsItsLastImage)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    const QImage before = shot(view);
    ASSERT_TRUE(view.Deactivate());
    EXPECT_EQ(view.BeforeBitmap, nullptr);
    fill(*view.CurrentBitmap, [](int32_t, int32_t) { return 9u; });
    fill(*view.CurrentMask, [](int32_t, int32_t) { return 0u; });
    EXPECT_EQ(shot(view), before);
    ASSERT_TRUE(view.Activate());
    EXPECT_EQ(shot(view).pixel(50, 50), rgbOf(palette[9]));
}

TEST_F(VQLayerImagePaintTest, SubViewAndMaskOverlayNeverEnterTheCache)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    view.SetPosition(0, 0);
    const Pixels composed = referenceCompose(view, 0, 1, 1);
    const QImage plain = shot(view);

    view.SetSubEnabled(true);
    ASSERT_TRUE(view.SubBitmap->Create(50, 40, palette.data(), 8));
    ASSERT_TRUE(view.SubMask->Create(50, 40, palette.data(), 8));
    fill(*view.SubBitmap, [](int32_t, int32_t) { return 66u; });
    fill(*view.SubMask, [](int32_t x, int32_t) { return x < 25 ? 0u : 255u; });
    view.SubRect = QRect(100, 60, 50, 40);
    view.SetSubVisible(true);
    QImage image = shot(view);
    EXPECT_EQ(image.pixel(110, 70), rgbOf(palette[66]));                   // the sub image where its mask is 0
    EXPECT_EQ(image.pixel(140, 70), colourOf(8, composed.at(140, 70)));     // the view where it is 255
    view.setSubPaintType(2);
    view.Invalidate();
    EXPECT_EQ(shot(view), plain);
    view.setSubPaintType(0);
    view.SetSubVisible(false);
    EXPECT_EQ(shot(view), plain);

    auto* mask = new TUnionBitmap;
    ASSERT_TRUE(mask->Create(PaintW, PaintH, palette.data(), 8));
    fill(*mask, [](int32_t x, int32_t y) { return x < 20 && y < 20 ? 255u : 0u; });
    view.SetMask(mask);
    view.SetMaskEnabled(true);
    image = shot(view);
    EXPECT_EQ(image.pixel(5, 5), colourOf(8, composed.at(5, 5) ^ 0xFF));
    EXPECT_EQ(image.pixel(30, 5), colourOf(8, composed.at(30, 5)));
    view.SetMaskEnabled(false);
    EXPECT_EQ(shot(view), plain);
}

TEST_F(VQLayerImagePaintTest, DirectDrawingsStayOutOfTheCache)
{
    VQLayerImage view;
    makeView(view, 2, 1, 24);
    const QImage plain = shot(view);
    view.OnPaintDirectly = [](HDC dc, int, int, int, int) { gdi::FillSolidRect(*dc, QRect(5, 5, 10, 10), 0x0000FF); };
    view.Invalidate();
    EXPECT_EQ(shot(view).pixel(7, 7), qRgb(255, 0, 0));
    view.OnPaintDirectly = nullptr;
    view.Invalidate();
    EXPECT_EQ(shot(view), plain);
}

TEST_F(VQLayerImagePaintTest, RectPaintShowsAChangeAtOnceWithoutAFullPaint)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    view.SetZoom(2, 1);
    view.SetPosition(100, 100);
    shot(view);
    int paints = 0;
    view.OnPaint = [&](VQImage*) { ++paints; };
    fill(*view.CurrentMask, [](int32_t, int32_t) { return 0u; });
    ASSERT_TRUE(view.CurrentBitmap->BeginLineAccess());
    uint8_t* line = view.CurrentBitmap->ReadLine(120);
    line[130] = 77;
    view.CurrentBitmap->WriteLine(120);
    view.CurrentBitmap->EndLineAccess();

    EXPECT_TRUE(view.RectPaint(QRect(128, 118, 5, 5), false));
    EXPECT_EQ(paints, 0);
    const QImage& control = *view.GetCanvas()->image();
    EXPECT_EQ(control.pixel(60, 40), rgbOf(palette[77]));  // bitmap (130, 120) at 2:1 from (100, 100)
    EXPECT_EQ(control.pixel(61, 41), rgbOf(palette[77]));

    // A rectangle touching the canvas's last two columns repaints the view first.
    view.SetPosition(PaintW - 200, 100);
    paints = 0;
    EXPECT_TRUE(view.RectPaint(QRect(PaintW - 3, 110, 2, 2), false));
    EXPECT_EQ(paints, 1);
    // Outside the view: nothing to do.
    EXPECT_TRUE(view.RectPaint(QRect(0, 0, 5, 5), false));
    EXPECT_EQ(paints, 1);

    VQLayerImage empty;
    EXPECT_FALSE(empty.RectPaint(QRect(0, 0, 5, 5), false));
}

TEST_F(VQLayerImagePaintTest, ARectPaintLeavesANewCacheToBeRenderedWhole)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    view.SetPosition(0, 0);
    const Pixels composed = referenceCompose(view, 0, 1, 1);
    shot(view);
    // A cache made anew holds nothing yet; a rectangle repaint must not
    // let the next paint take it for the picture.
    ASSERT_TRUE(view.bmScreenResize(view.Screen.ScreenWidth, view.Screen.ScreenHeight));
    EXPECT_TRUE(view.RectPaint(QRect(10, 10, 20, 20), false));
    expectShows(view, shot(view), composed, 8);
}

// A scroll moves the cache and renders only what it exposes: after each
// move the view must show what a full render at the new place shows.
TEST_F(VQLayerImagePaintTest, AScrolledViewShowsWhatAFullRenderShows)
{
    struct Zoom {
        int in, out;
    };
    const Zoom zooms[] = {{1, 4}, {1, 3}, {2, 3}, {1, 1}, {3, 2}, {4, 1}};
    struct Move {
        int dx, dy;
    };
    const Move moves[] = {{100, 0}, {0, 60}, {-37, -23}, {7, 0}, {0, -1}, {-500, 0}, {3, 250}};
    struct Layout {
        int layers, current;
    };
    for (int bpp : {8, 24})
        for (const Layout layout : {Layout {4, 1}, Layout {3, 2}}) {
            VQLayerImage view;
            makeView(view, layout.layers, layout.current, bpp);
            const Pixels composed = referenceCompose(view, 0, layout.layers - 1, bpp == 8 ? 1 : 0xFFFFFF);
            for (const Zoom& z : zooms) {
                view.SetZoom(z.in, z.out);
                view.SetPosition(300, 200);
                shot(view);
                for (const Move& m : moves) {
                    SCOPED_TRACE(testing::Message() << bpp << " bits, " << layout.layers << " layers, zoom " << z.in
                                                    << "/" << z.out << ", move " << m.dx << "," << m.dy);
                    if (m.dy == 0)
                        view.SetPositionX(view.PositionX + m.dx);
                    else if (m.dx == 0)
                        view.SetPositionY(view.PositionY + m.dy);
                    else
                        view.SetPosition(view.PositionX + m.dx, view.PositionY + m.dy);
                    const QImage scrolled = shot(view);
                    // At 1/3 the preview levels do not sample nearest: the
                    // full render alone is the reference there.
                    if (z.out != 3)
                        expectShows(view, scrolled, composed, bpp);
                    view.ScreenDirty = true;
                    view.Invalidate();
                    EXPECT_EQ(shot(view), scrolled);
                }
            }
        }
}

TEST_F(VQLayerImagePaintTest, AScrollShowsChangesMadeSinceTheLastRender)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        VQLayerImage view;
        makeView(view, 3, 2, bpp);
        view.SetPosition(100, 100);
        shot(view);
        // The current layer in the part that stays and in the part a move
        // exposes; a lower layer through a new before composite.
        fill(*view.CurrentMask, [&](int32_t x, int32_t y) {
            return (x >= 150 && x < 170) || x >= 520 ? 0u : maskValue(*view.CurrentMask, 2, x, y);
        });
        fill(*view.CurrentBitmap, [&](int32_t x, int32_t y) {
            return x >= 150 && x < 170 ? (bpp == 8 ? 250u : 0x123456u) : bpp == 8 ? layerIndex(2, x, y)
                                                                                   : layerColour(2, x, y);
        });
        view.SetPositionX(150);
        expectShows(view, shot(view), referenceCompose(view, 0, 2, bpp == 8 ? 1 : 0xFFFFFF), bpp);
        fill(*view.Layers[0]->Image, [&](int32_t x, int32_t) { return bpp == 8 ? uint32_t(x & 0x7F) : 0x00AA00u; });
        ASSERT_TRUE(view.MakeBeforeBitmap());
        view.SetPositionY(130);
        expectShows(view, shot(view), referenceCompose(view, 0, 2, bpp == 8 ? 1 : 0xFFFFFF), bpp);
        // Grid lines drawn on the cache must not travel with a scroll.
        view.SetGridGapX(8);
        view.SetGridGapY(8);
        view.SetGrid(true);
        shot(view);
        view.SetPositionX(153);
        const QImage withGrid = shot(view);
        view.ScreenDirty = true;
        view.Invalidate();
        EXPECT_EQ(shot(view), withGrid);
    }
}

TEST_F(VQLayerImagePaintTest, AScrollKeepsTheCachedPixelsItMoves)
{
    VQLayerImage view;
    makeView(view, 2, 1, 8);
    view.SetPosition(100, 100);
    shot(view);
    // A mark only the cache holds: a moved cache carries it along, a
    // render would not have made it.
    view.ScreenBitmap->KitHandle.row(100)[200] = 250;
    view.SetPositionX(150);
    EXPECT_EQ(view.ScreenBitmap->KitHandle.row(100)[150], 250);
    view.SetPositionY(140);
    EXPECT_EQ(view.ScreenBitmap->KitHandle.row(60)[150], 250);
    view.ScreenDirty = true;
    shot(view);
    EXPECT_NE(view.ScreenBitmap->KitHandle.row(60)[150], 250);
}

// A design read from a file shows its layers at the first paint (the read
// itself makes no composite and leaves the layers that are not current
// paged out) and each preview level when a zoom first needs it. A preview
// tile whose stored stream is damaged is made from level 0 when it is first
// painted: the picture is right, the damage is reported, and the view goes
// on painting.
TEST_F(VQLayerImagePaintTest, AReadDesignPaintsItsLayersAndADamagedPreviewFromLevelZero)
{
    VQLayerImage original;
    makeView(original, 3, 1, 8);  // layer 0 is the composite below: its previews are painted as stored
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.SaveToLayerFile(out, 303));
    QByteArray bytes = out.data();
    // Layer 0's image body starts at 43 (counts, a 10-letter name, flags,
    // size, depth); its 6 tile blocks of each level start after the body's
    // 8 + 6 bytes of header and flags. The level-2 block of tile 0 follows
    // those of levels 0 and 1 (the layer thumbnails, 500 pixels wide, read
    // level 1 while the design is read).
    qsizetype at = 43 + 8 + 6;
    for (int block = 0; block < 12; ++block) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.constData() + at, 4);
        at += 4 + qsizetype(length);
    }
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.constData() + at, 4);
    ASSERT_LT(stored, 120u * 120u) << "the level-2 block holds a stream";
    for (qsizetype i = at + 8; i < at + 4 + qsizetype(stored) - 2; i += 5)
        bytes[i] = char(bytes[i] ^ 0x3C);

    VQLayerImage copy;
    copy.resize(ViewWidth, ViewHeight);
    ASSERT_TRUE(copy.Create(PaintW, PaintH, 8, 0x01000001, palette.data()));
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(copy.LoadFromLayerFile(in, 303, palette.data()));
    EXPECT_EQ(copy.BeforeBitmap, nullptr);
    EXPECT_EQ(copy.AfterBitmap, nullptr);
    TUnionBitmap& bottom = *copy.Layers[0]->Image;
    EXPECT_FALSE(bottom.IsTileAllocated(0, 0));
    EXPECT_TRUE(bottom.HasStoredBody(0, 2));
    EXPECT_EQ(bottom.DamagedStoredBodies(), 0);

    const Pixels composed = referenceCompose(copy, 0, 2, 1);
    struct Zoom {
        int in, out;
    };
    for (const Zoom z : {Zoom {1, 1}, Zoom {1, 2}, Zoom {1, 4}, Zoom {1, 2}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << z.in << "/" << z.out);
        copy.SetZoom(z.in, z.out);
        copy.SetPosition(0, 0);
        expectShows(copy, shot(copy), composed, 8);
    }
    EXPECT_EQ(copy.BeforeBitmap, &bottom);  // made at the first paint: layer 0 itself, borrowed
    EXPECT_EQ(bottom.DamagedStoredBodies(), 1);
    EXPECT_TRUE(bottom.FileError());
    EXPECT_FALSE(copy.Layers[2]->Image->FileError());
}

} // namespace
