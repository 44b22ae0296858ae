// The mirror drawing model: the geometry Setup computes, the mapping of view
// points and rectangles into the design, the mirror view as PaintView and
// PaintMirrorRect draw it, the axis, the mirror written into the design or
// built as a floating piece, and copies that cannot be made.
#include "selection/Reflection.h"

#include "platform/gdi/DeviceContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using ReflBytes = std::vector<uint8_t>;

constexpr int32_t ImageW = 400;
constexpr int32_t ImageH = 300;

std::vector<RGBQUAD> reflGreyPalette()
{
    std::vector<RGBQUAD> p(256);
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0 };
    return p;
}

// A design of noise (8 or 24 bits) or a layer mask (8 or 1 bit).
void reflFillNoise(TUnionBitmap& bitmap, unsigned seed)
{
    std::mt19937 random(seed);
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* row = bitmap.ReadLine(y);
        for (int32_t i = 0; i < bitmap.GetBytesPerLine(); ++i)
            row[i] = uint8_t(random());
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

void reflMake(TUnionBitmap& bitmap, int bpp, unsigned seed, int32_t w = ImageW, int32_t h = ImageH)
{
    const std::vector<RGBQUAD> palette = reflGreyPalette();
    ASSERT_TRUE(bitmap.Create(w, h, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp)));
    reflFillNoise(bitmap, seed);
}

ReflBytes reflRows(TUnionBitmap& bitmap)
{
    const size_t rowBytes = (size_t(bitmap.Width) * bitmap.BitsPerPixel + 7) / 8;
    ReflBytes out;
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* line = bitmap.ReadLine(y);
        out.insert(out.end(), line, line + rowBytes);
    }
    bitmap.EndLineAccess();
    return out;
}

// The pixel (x, y) of rows of an 8-, 24- or 1-bit bitmap of width w, as a number.
uint32_t reflPixel(const ReflBytes& rows, int32_t w, int bpp, int32_t x, int32_t y)
{
    const size_t rowBytes = (size_t(w) * size_t(bpp) + 7) / 8;
    const uint8_t* row = rows.data() + size_t(y) * rowBytes;
    if (bpp == 8)
        return row[x];
    if (bpp == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    const uint8_t* p = row + size_t(x) * 3;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

uint32_t reflKitPixel(const kit::KitBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* row = bitmap.row(y);
    if (bitmap.bitsPerPixel == 8)
        return row[x];
    const uint8_t* p = row + size_t(x) * 3;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// The design point a pixel of the mirror area shows (mirror-area coordinates).
QPoint reflShown(const TReflection& r, int32_t x, int32_t y)
{
    const TileRect w = r.WorkingHalf();
    int32_t dx = x, dy = y;
    if (r.Axis == TReflection::AxisVertical) {
        const bool working = r.Side == TReflection::SideLeft ? x < r.HalfW : x >= r.HalfW;
        dx = r.Side == TReflection::SideLeft ? (working ? x : 2 * r.HalfW - 1 - x)
                                             : (working ? x - r.HalfW : r.HalfW - 1 - x);
    } else {
        const bool working = r.Side == TReflection::SideTop ? y < r.HalfH : y >= r.HalfH;
        dy = r.Side == TReflection::SideTop ? (working ? y : 2 * r.HalfH - 1 - y)
                                            : (working ? y - r.HalfH : r.HalfH - 1 - y);
    }
    return QPoint(w.left + dx, w.top + dy);
}

// ---- Setup ---------------------------------------------------------------------------------------

struct SetupCase {
    const char* name;
    TileRect rect;
    int32_t axis;
    bool getImage;
    int32_t type, side;
    TileRect work, area;
    int32_t halfW, halfH, fullW, fullH;
};

const SetupCase setupCases[] = {
    { "getRight", { 100, 50, 140, 90 }, 2, true, 1, 1, { 100, 50, 140, 90 }, { 100, 50, 180, 90 }, 40, 40, 80, 40 },
    { "getLeft", { 100, 50, 140, 90 }, 2, true, 2, 2, { 100, 50, 140, 90 }, { 60, 50, 140, 90 }, 40, 40, 80, 40 },
    { "getBelow", { 100, 50, 140, 90 }, 1, true, 0, 0, { 100, 50, 140, 90 }, { 100, 50, 140, 130 }, 40, 40, 40, 80 },
    { "getAbove", { 100, 50, 140, 90 }, 1, true, 3, 3, { 100, 50, 140, 90 }, { 100, 10, 140, 90 }, 40, 40, 40, 80 },
    { "drawLeft", { 100, 50, 180, 90 }, 2, false, 0, 1, { 100, 50, 140, 90 }, { 100, 50, 180, 90 }, 40, 40, 80, 40 },
    { "drawRight", { 100, 50, 180, 90 }, 2, false, 0, 2, { 140, 50, 180, 90 }, { 100, 50, 180, 90 }, 40, 40, 80, 40 },
    { "drawTop", { 100, 50, 180, 90 }, 1, false, 0, 0, { 100, 50, 180, 70 }, { 100, 50, 180, 90 }, 80, 20, 80, 40 },
    { "drawBottom", { 100, 50, 180, 90 }, 1, false, 0, 3, { 100, 70, 180, 90 }, { 100, 50, 180, 90 }, 80, 20, 80, 40 },
    // Odd extents: the last column / row lies outside the mirror area.
    { "drawOddWidth", { 100, 50, 181, 90 }, 2, false, 0, 2, { 140, 50, 180, 90 }, { 100, 50, 180, 90 }, 40, 40, 80, 40 },
    { "drawOddHeight", { 100, 50, 180, 91 }, 1, false, 0, 3, { 100, 70, 180, 90 }, { 100, 50, 180, 90 }, 80, 20, 80, 40 },
};

class ReflectionSetupTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(ReflectionSetupTest, GeometryAndSavedCopies)
{
    const SetupCase& c = GetParam();
    TUnionBitmap image, mask;
    reflMake(image, 8, 1);
    reflMake(mask, 8, 2);
    TReflection r;
    ASSERT_EQ(r.Setup(&image, &mask, c.rect, c.axis, c.getImage, c.type, c.side), NoError);
    EXPECT_EQ(r.WorkingHalf(), c.work);
    EXPECT_EQ(r.MirrorArea(), c.area);
    EXPECT_EQ(r.HalfW, c.halfW);
    EXPECT_EQ(r.HalfH, c.halfH);
    EXPECT_EQ(r.FullW, c.fullW);
    EXPECT_EQ(r.FullH, c.fullH);
    EXPECT_EQ(r.SourceRect(), c.rect);
    // The copies hold the rectangle as it is now.
    ASSERT_TRUE(r.SavedImage && r.SavedMask);
    ASSERT_EQ(r.SavedImage->Width, c.rect.width());
    ASSERT_EQ(r.SavedImage->Height, c.rect.height());
    const ReflBytes design = reflRows(image), designMask = reflRows(mask);
    const ReflBytes saved = reflRows(*r.SavedImage), savedMask = reflRows(*r.SavedMask);
    for (int32_t y = 0; y < c.rect.height(); ++y)
        for (int32_t x = 0; x < c.rect.width(); ++x) {
            ASSERT_EQ(reflPixel(saved, c.rect.width(), 8, x, y),
                reflPixel(design, ImageW, 8, c.rect.left + x, c.rect.top + y));
            ASSERT_EQ(reflPixel(savedMask, c.rect.width(), 8, x, y),
                reflPixel(designMask, ImageW, 8, c.rect.left + x, c.rect.top + y));
        }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReflectionSetupTest, ::testing::ValuesIn(setupCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReflectionTest, SetupRefusesWhatCannotBeMirrored)
{
    TUnionBitmap image, broken;
    reflMake(image, 24, 3);
    ASSERT_TRUE(broken.Create(ImageW, ImageH, nullptr, 1));
    broken.FreeImage();  // the size stays, the tiles are gone
    struct Case {
        const char* name;
        TUnionBitmap* mask;
        TileRect rect;
        int32_t axis, side, type;
        bool getImage;
    };
    const Case cases[] = {
        { "mask copy fails", &broken, { 0, 0, 100, 100 }, 2, 1, 0, false },
        { "one column to halve", nullptr, { 10, 10, 11, 50 }, 2, 1, 0, false },
        { "axis and side disagree", nullptr, { 0, 0, 100, 100 }, 1, 1, 0, false },
        { "no direction", nullptr, { 0, 0, 100, 100 }, 0, 0, 0, false },
        { "type and side disagree", nullptr, { 0, 0, 100, 100 }, 2, 1, 2, true },
        { "outside the image", nullptr, { 350, 0, 450, 100 }, 2, 1, 0, false },
    };
    for (const Case& c : cases) {
        TReflection r;
        EXPECT_EQ(r.Setup(&image, c.mask, c.rect, c.axis, c.getImage, c.type, c.side), ErrNoMemory) << c.name;
    }
}

// ---- mapping -------------------------------------------------------------------------------------

struct PointCase {
    TileRect rect;
    int32_t axis, side;
    bool getImage;
    QPoint view, design;
};

TEST(ReflectionTest, MirrorPointMapsEachHalfAndReportsWhatLiesOutside)
{
    const TileRect get { 100, 50, 140, 90 };
    const TileRect draw { 100, 50, 180, 90 };
    const PointCase cases[] = {
        // Vertical axis, left half works: (100, 50)-(140, 90).
        { get, 2, 1, true, { 0, 0 }, { 100, 50 } },
        { get, 2, 1, true, { 40, 40 }, { 140, 90 } },
        { get, 2, 1, true, { 41, 10 }, { -1, 60 } },
        { get, 2, 1, true, { 79, 10 }, { -39, 60 } },
        { get, 2, 1, true, { 10, 41 }, { 110, -1 } },
        // Draw mode, right half works: (140, 50)-(180, 90).
        { draw, 2, 2, false, { 40, 0 }, { 140, 50 } },
        { draw, 2, 2, false, { 79, 0 }, { 179, 50 } },
        { draw, 2, 2, false, { 39, 0 }, { -1, 50 } },
        { draw, 2, 2, false, { 0, 0 }, { -40, 50 } },
        { draw, 2, 2, false, { 80, 0 }, { 180, 50 } },  // the far edge, inclusive
        { draw, 2, 2, false, { 81, 0 }, { -1, 50 } },  // past it
        // Horizontal axis, top half works: (100, 50)-(180, 70).
        { draw, 1, 0, false, { 0, 20 }, { 100, 70 } },
        { draw, 1, 0, false, { 5, 21 }, { 105, -1 } },
        { draw, 1, 0, false, { 81, 3 }, { -1, 53 } },
        // Bottom half works: (100, 70)-(180, 90).
        { draw, 1, 3, false, { 0, 20 }, { 100, 70 } },
        { draw, 1, 3, false, { 0, 39 }, { 100, 89 } },
        { draw, 1, 3, false, { 0, 19 }, { 100, -1 } },
        { draw, 1, 3, false, { 0, 0 }, { 100, -20 } },
        // Before the near edge of the area.
        { get, 2, 1, true, { -3, -2 }, { -3, -2 } },
    };
    TUnionBitmap image;
    reflMake(image, 8, 4);
    for (const PointCase& c : cases) {
        TReflection r;
        ASSERT_EQ(r.Setup(&image, nullptr, c.rect, c.axis, c.getImage, c.getImage ? c.side : 0, c.side), NoError);
        EXPECT_EQ(r.MirrorPoint(c.view.x(), c.view.y()), c.design)
            << "axis " << c.axis << " side " << c.side << " view " << c.view.x() << "," << c.view.y();
    }
}

TEST(ReflectionTest, ClipToWorkingHalfKeepsTheWorkingPartOfAViewRectangle)
{
    struct Case {
        int32_t axis, side;
        TileRect view;
        bool inside;
        TileRect out;
    };
    // Draw mode on (0, 0)-(80, 80): halves of 40.
    const Case cases[] = {
        { 2, 1, { 10, 0, 60, 5 }, true, { 10, 0, 40, 5 } },
        { 2, 1, { 40, 0, 60, 5 }, false, {} },
        { 2, 2, { 10, 0, 60, 5 }, true, { 40, 0, 60, 5 } },
        { 2, 2, { 10, 0, 39, 5 }, false, {} },
        { 1, 0, { 0, 10, 5, 60 }, true, { 0, 10, 5, 40 } },
        { 1, 0, { 0, 40, 5, 60 }, false, {} },
        { 1, 3, { 0, 10, 5, 60 }, true, { 0, 40, 5, 60 } },
        { 1, 3, { 0, 10, 5, 39 }, false, {} },
    };
    TUnionBitmap image;
    reflMake(image, 8, 5);
    for (const Case& c : cases) {
        TReflection r;
        ASSERT_EQ(r.Setup(&image, nullptr, { 0, 0, 80, 80 }, c.axis, false, 0, c.side), NoError);
        TileRect out;
        ASSERT_EQ(r.ClipToWorkingHalf(c.view, out), c.inside) << c.axis << "/" << c.side;
        if (c.inside) {
            EXPECT_EQ(out, c.out) << c.axis << "/" << c.side;
        }
    }
}

TEST(ReflectionTest, MirrorRectCutsToTheWorkingHalfAndSaysHowFar)
{
    struct Case {
        int32_t axis, side;
        TileRect view, design;
        QPoint offset;
    };
    // Draw mode on (100, 50)-(180, 90).
    const Case cases[] = {
        // Starts 5 columns inside the mirrored half of the right side.
        { 2, 2, { 35, 0, 60, 10 }, { 140, 50, 160, 60 }, { 5, 0 } },
        // Crosses the axis from the left half.
        { 2, 1, { 30, 0, 60, 10 }, { 130, 50, 140, 60 }, { 0, 0 } },
        // Wholly in the mirrored half: nothing of the design.
        { 2, 2, { 0, 0, 30, 10 }, { 140, 50, 140, 60 }, { 40, 0 } },
        { 2, 1, { 50, 0, 70, 10 }, { 140, 50, 140, 60 }, { 0, 0 } },
        // Past the bottom of the area.
        { 2, 1, { 0, 30, 10, 50 }, { 100, 80, 110, 90 }, { 0, 0 } },
        // Horizontal axis, bottom half: starts 3 rows above it.
        { 1, 3, { 10, 17, 20, 30 }, { 110, 70, 120, 80 }, { 0, 3 } },
        { 1, 0, { 10, 10, 20, 30 }, { 110, 60, 120, 70 }, { 0, 0 } },
    };
    TUnionBitmap image;
    reflMake(image, 8, 6);
    for (const Case& c : cases) {
        TReflection r;
        ASSERT_EQ(r.Setup(&image, nullptr, { 100, 50, 180, 90 }, c.axis, false, 0, c.side), NoError);
        TileRect out;
        EXPECT_EQ(r.MirrorRect(c.view, out), c.offset) << c.axis << "/" << c.side;
        EXPECT_EQ(out, c.design) << c.axis << "/" << c.side;
    }
}

// ---- painting ------------------------------------------------------------------------------------

struct PaintCase {
    int bpp;
    int32_t axis, side;
    bool getImage;
};

class ReflectionPaintTest : public ::testing::TestWithParam<PaintCase> {
protected:
    void SetUp() override
    {
        const PaintCase& c = GetParam();
        reflMake(image, c.bpp, 7);
        design = reflRows(image);
        const TileRect rect = c.getImage ? TileRect { 150, 60, 190, 110 } : TileRect { 150, 60, 250, 160 };
        ASSERT_EQ(r.Setup(&image, nullptr, rect, c.axis, c.getImage, c.getImage ? c.side : 0, c.side), NoError);
    }
    bool makeScreen(TSarvikBitmap& screen, int32_t w, int32_t h)
    {
        const std::vector<RGBQUAD> palette = reflGreyPalette();
        return screen.Create(w, h, GetParam().bpp == 8 ? palette.data() : nullptr, uint16_t(GetParam().bpp));
    }
    uint32_t designAt(QPoint p) { return reflPixel(design, ImageW, GetParam().bpp, p.x(), p.y()); }

    TUnionBitmap image;
    ReflBytes design;
    TReflection r;
};

TEST_P(ReflectionPaintTest, ViewShowsTheWorkingHalfBesideItsMirrorAtEveryScroll)
{
    for (const QPoint scroll : { QPoint(0, 0), QPoint(7, 3) }) {
        TSarvikBitmap screen;
        ASSERT_TRUE(makeScreen(screen, r.FullW - scroll.x(), r.FullH - scroll.y()));
        r.SetViewLeft(scroll.x());
        r.SetViewTop(scroll.y());
        ASSERT_TRUE(r.PaintView(screen));
        for (int32_t y = 0; y < screen.Height; ++y)
            for (int32_t x = 0; x < screen.Width; ++x)
                ASSERT_EQ(reflKitPixel(screen.KitHandle, x, y), designAt(reflShown(r, x + scroll.x(), y + scroll.y())))
                    << "scroll " << scroll.x() << " at " << x << "," << y;
    }
}

TEST_P(ReflectionPaintTest, ViewAtTwiceTheSizeRepeatsEachPixel)
{
    TSarvikBitmap screen;
    ASSERT_TRUE(makeScreen(screen, 2 * r.FullW, 2 * r.FullH));
    r.SetScale(2.0);
    ASSERT_TRUE(r.PaintView(screen));
    for (int32_t y = 0; y < screen.Height; ++y)
        for (int32_t x = 0; x < screen.Width; ++x)
            ASSERT_EQ(reflKitPixel(screen.KitHandle, x, y), designAt(reflShown(r, x / 2, y / 2))) << x << "," << y;
}

TEST_P(ReflectionPaintTest, MirrorRectPaintsWhatTheViewShowsThere)
{
    TSarvikBitmap whole, part;
    ASSERT_TRUE(makeScreen(whole, r.FullW, r.FullH));
    ASSERT_TRUE(r.PaintView(whole));
    // A rectangle across the axis, at (0, 0) of the context.
    const TileRect view { r.FullW / 2 - 9, r.FullH / 2 - 6, r.FullW / 2 + 11, r.FullH / 2 + 5 };
    ASSERT_TRUE(makeScreen(part, view.width(), view.height()));
    HDC dc = part.GetDC();
    r.PaintMirrorRect(dc, view.left, view.top, view.width(), view.height(), 1.0, false);
    part.ReleaseDC(dc);
    for (int32_t y = 0; y < view.height(); ++y)
        for (int32_t x = 0; x < view.width(); ++x)
            ASSERT_EQ(reflKitPixel(part.KitHandle, x, y), reflKitPixel(whole.KitHandle, view.left + x, view.top + y))
                << x << "," << y;
}

// The design gets the reversed working half beside it; nothing else changes.
TEST_P(ReflectionPaintTest, MirrorIntoImageWritesOnlyTheOtherHalf)
{
    ASSERT_EQ(r.MirrorIntoImage(image, nullptr), NoError);
    const ReflBytes after = reflRows(image);
    const TileRect area = r.MirrorArea();
    for (int32_t y = 0; y < ImageH; ++y)
        for (int32_t x = 0; x < ImageW; ++x) {
            const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const QPoint from = inArea ? reflShown(r, x - area.left, y - area.top) : QPoint(x, y);
            ASSERT_EQ(reflPixel(after, ImageW, GetParam().bpp, x, y), designAt(from)) << x << "," << y;
        }
}

TEST_P(ReflectionPaintTest, FloatingPieceHoldsTheWholeMirrorAreaOpaque)
{
    TUnionBitmap piece, pieceMask;
    ASSERT_EQ(r.MirrorIntoSubImage(piece, pieceMask), NoError);
    ASSERT_EQ(piece.Width, r.FullW);
    ASSERT_EQ(piece.Height, r.FullH);
    ASSERT_EQ(pieceMask.BitsPerPixel, GetParam().bpp == 8 ? 8 : 1);
    const ReflBytes shown = reflRows(piece), opaque = reflRows(pieceMask);
    for (int32_t y = 0; y < r.FullH; ++y)
        for (int32_t x = 0; x < r.FullW; ++x) {
            ASSERT_EQ(reflPixel(shown, r.FullW, GetParam().bpp, x, y), designAt(reflShown(r, x, y))) << x << "," << y;
            ASSERT_EQ(reflPixel(opaque, r.FullW, pieceMask.BitsPerPixel, x, y), 0u) << x << "," << y;
        }
    EXPECT_EQ(reflRows(image), design);
}

INSTANTIATE_TEST_SUITE_P(Halves, ReflectionPaintTest,
    ::testing::Values(PaintCase { 8, 2, 1, false }, PaintCase { 8, 2, 2, false }, PaintCase { 8, 1, 0, false },
        PaintCase { 8, 1, 3, false }, PaintCase { 24, 2, 2, false }, PaintCase { 24, 1, 3, false },
        PaintCase { 8, 2, 1, true }, PaintCase { 24, 1, 0, true }),
    [](const auto& info) {
        const PaintCase& c = info.param;
        return "bpp" + std::to_string(c.bpp) + "axis" + std::to_string(c.axis) + "side" + std::to_string(c.side)
            + (c.getImage ? "get" : "draw");
    });

// The layer mask goes with the image: mirrored into the mask and into the
// floating piece's mask.
TEST(ReflectionTest, LayerMaskIsMirroredWithTheImage)
{
    for (const int bpp : { 8, 24 }) {
        TUnionBitmap image, mask;
        reflMake(image, bpp, 8);
        reflMake(mask, bpp == 8 ? 8 : 1, 9);
        const int maskBpp = mask.BitsPerPixel;
        const ReflBytes maskBefore = reflRows(mask);
        TReflection r;
        ASSERT_EQ(r.Setup(&image, &mask, { 20, 30, 120, 90 }, 2, false, 0, 1), NoError);

        TUnionBitmap piece, pieceMask;
        ASSERT_EQ(r.MirrorIntoSubImage(piece, pieceMask), NoError);
        const ReflBytes floating = reflRows(pieceMask);
        for (int32_t y = 0; y < r.FullH; ++y)
            for (int32_t x = 0; x < r.FullW; ++x) {
                const QPoint from = reflShown(r, x, y);
                ASSERT_EQ(reflPixel(floating, r.FullW, maskBpp, x, y),
                    reflPixel(maskBefore, ImageW, maskBpp, from.x(), from.y()))
                    << bpp << ": " << x << "," << y;
            }

        ASSERT_EQ(r.MirrorIntoImage(image, &mask), NoError);
        const ReflBytes maskAfter = reflRows(mask);
        for (int32_t y = 0; y < ImageH; ++y)
            for (int32_t x = 0; x < ImageW; ++x) {
                const bool mirrored = x >= 70 && x < 120 && y >= 30 && y < 90;
                const QPoint from = mirrored ? QPoint(20 + 119 - x, y) : QPoint(x, y);
                ASSERT_EQ(reflPixel(maskAfter, ImageW, maskBpp, x, y),
                    reflPixel(maskBefore, ImageW, maskBpp, from.x(), from.y()))
                    << bpp << ": " << x << "," << y;
            }
    }
}

// A copy that cannot be made leaves the design as it was.
TEST(ReflectionTest, FailedMirrorCopiesChangeNothing)
{
    TUnionBitmap image, mask, broken;
    reflMake(image, 8, 10);
    reflMake(mask, 8, 11);
    TReflection r;
    ASSERT_EQ(r.Setup(&image, &mask, { 0, 0, 200, 100 }, 2, false, 0, 1), NoError);
    ASSERT_TRUE(broken.Create(ImageW, ImageH, nullptr, 8));
    broken.FreeImage();
    const ReflBytes before = reflRows(image), maskBefore = reflRows(mask);
    EXPECT_EQ(r.MirrorIntoImage(image, &broken), ErrNoMemory);
    EXPECT_EQ(reflRows(image), before);

    // The design's own mask has lost its tiles: the floating piece cannot be built.
    TReflection lost;
    TUnionBitmap vanishing;
    reflMake(vanishing, 8, 12);
    ASSERT_EQ(lost.Setup(&image, &vanishing, { 0, 0, 200, 100 }, 2, false, 0, 1), NoError);
    vanishing.FreeImage();
    TUnionBitmap piece, pieceMask;
    EXPECT_EQ(lost.MirrorIntoSubImage(piece, pieceMask), ErrNoMemory);
    EXPECT_EQ(reflRows(image), before);
    EXPECT_EQ(reflRows(mask), maskBefore);
}

// ---- axis ----------------------------------------------------------------------------------------

TEST(ReflectionTest, AxisStandsAtTheFirstMultipleBeyondTheScroll)
{
    struct Case {
        int32_t axis, side;
        int32_t view;
        double scale;
        int32_t at;  // column (vertical axis) or row of the line
    };
    // The working half is 40 x 30.
    const Case cases[] = {
        { 2, 1, 0, 1.0, 40 },
        { 2, 1, 50, 1.0, 30 },
        { 2, 1, 0, 2.0, 80 },
        { 2, 2, 10, 1.0, 30 },
        { 1, 0, 0, 1.0, 30 },
        { 1, 3, 40, 1.0, 20 },
    };
    TUnionBitmap image;
    reflMake(image, 24, 13);
    for (const Case& c : cases) {
        TReflection r;
        const TileRect rect = c.axis == 2 ? TileRect { 0, 0, 80, 30 } : TileRect { 0, 0, 40, 60 };
        ASSERT_EQ(r.Setup(&image, nullptr, rect, c.axis, false, 0, c.side), NoError);
        TSarvikBitmap screen;
        ASSERT_TRUE(screen.Create(200, 200, nullptr, 24));
        HDC dc = screen.GetDC();
        gdi::FillSolidRect(*dc, QRect(0, 0, 200, 200), 0xFFFFFF);
        const bool vertical = c.axis == 2;
        r.DrawAxis(dc, vertical ? c.view : 0, vertical ? 0 : c.view, c.scale, r.WorkingHalf());
        screen.ReleaseDC(dc);
        const int32_t length = int32_t((vertical ? 30 : 40) * c.scale);
        // Dash, gap, dot, gap along the line; nothing beside it.
        const int32_t dash[] = { 0, 11, 18, 20, 27 };
        const int32_t gap[] = { 12, 17, 21, 26 };
        auto at = [&](int32_t along, int32_t across) {
            return vertical ? reflKitPixel(screen.KitHandle, across, along) : reflKitPixel(screen.KitHandle, along, across);
        };
        for (int32_t a : dash)
            EXPECT_EQ(at(a, c.at), 0u) << c.axis << "/" << c.view << " along " << a;
        for (int32_t a : gap)
            EXPECT_EQ(at(a, c.at), 0xFFFFFFu) << c.axis << "/" << c.view << " along " << a;
        EXPECT_EQ(at(length, c.at), 0xFFFFFFu) << "the line ends at the half's extent";
        for (int32_t a = 0; a < 200; ++a) {
            ASSERT_EQ(at(a, c.at - 1), 0xFFFFFFu);
            ASSERT_EQ(at(a, c.at + 1), 0xFFFFFFu);
        }
    }
}

} // namespace
