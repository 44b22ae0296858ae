// The palette of an 8-bit union bitmap: whichever way a tile is reached after
// a palette change (resident, paged out and back, a preview level, a blit, a
// copy, an undo), it shows the image's current palette, and a copy's palette
// stays its own.
#include "UnionBitmapOpsTestSupport.h"

#include "platform/gdi/DeviceContext.h"
#include "support/TestSupport.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace opstest;

namespace {

// 3 x 2 tiles whose edge tiles shrink exactly on every level.
constexpr int32_t PalW = 1056;
// The level-0 tile size is 480, so 1056 is 480 + 480 + 96 and 672 is 480 + 192. The edge sizes 96
// and 192 divide by 8, so three halvings leave whole pixels (12 and 24).
constexpr int32_t PalH = 672;

// Palette k differs from every other k at every entry (red steps by 50).
std::vector<RGBQUAD> numberedPalette(int k)
{
    std::vector<RGBQUAD> p(256);
    // The entries wrap at 256 and are given blue first. Entry 10 is blue 245, green 47, red 60 in
    // palette 1, and blue 245, green 64, red 110 in palette 2. Blue is the same for each k, so a
    // stale palette shows in green and red.
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(255 - i), uint8_t(i * 3 + k * 17), uint8_t(i + k * 50), 0};
    return p;
}

uint8_t palIndexAt(int32_t x, int32_t y)
{
    // Columns are three pixels wide, each row shifts the index by 7, and the sum wraps: (10, 40)
    // gives 3 + 280 = 283, stored as 27. x / 3 runs to 351, so each row uses all 256 entries and a
    // single wrong entry cannot hide.
    return uint8_t(x / 3 + y * 7);
}

QRgb palColour(const std::vector<RGBQUAD>& palette, uint8_t index)
{
    const RGBQUAD& e = palette[index];
    // qRgb sets alpha to 255, as QImage::pixel does for an RGB32 image, so whole values can be
    // compared.
    return qRgb(e.red, e.green, e.blue);
}

void makeIndexed(TUnionBitmap& image, const std::vector<RGBQUAD>& palette)
{
    ASSERT_TRUE(image.Create(PalW, PalH, palette.data(), 8));
    fill(image, [](int32_t x, int32_t y) { return palIndexAt(x, y); });
}

// The whole image painted at 1:1 (level 0) or 1:2 (level 1).
QImage palPaint(TUnionBitmap& image, int32_t level)
{
    const int w = PalW >> level, h = PalH >> level;
    QImage view(w, h, QImage::Format_RGB32);
    // Magenta marks pixels the paint never reached. It is in none of the palettes used here: blue
    // 255 occurs only at entry 0, where red is k * 50, at most 250.
    view.fill(0xFFFF00FF);
    gdi::DeviceContext dc(view);
    EXPECT_EQ(image.PaintRect(&dc, w, h, 0, 0, PalW, PalH, true, nullptr, true), PaintDrawn);
    // The view has exactly the size of one level (1056 x 672 or 528 x 336). Checking the level
    // used proves that the intended tiles were painted, not another level scaled to fit.
    EXPECT_EQ(image.PaintLevel, level);
    return view;
}

// Pixels of the view that do not show colour(x, y) of the image pixel they sample.
int palMismatches(const QImage& view, int32_t level, const std::function<QRgb(int32_t, int32_t)>& colour)
{
    int bad = 0;
    for (int Y = 0; Y < view.height(); ++Y)
        for (int X = 0; X < view.width(); ++X)
            if (view.pixel(X, Y) != colour(X << level, Y << level)) {
                // Only the first three mismatches are reported by position, as a stale palette can
                // spoil every pixel; the full count goes back to the caller.
                if (bad < 3)
                    ADD_FAILURE() << "level " << level << " view " << X << "," << Y;
                ++bad;
            }
    return bad;
}

int palMismatchesWith(const QImage& view, int32_t level, const std::vector<RGBQUAD>& palette)
{
    return palMismatches(
        view, level, [&](int32_t x, int32_t y) { return palColour(palette, palIndexAt(x, y)); });
}

std::vector<RGBQUAD> paletteOf(TUnionBitmap& image)
{
    std::vector<RGBQUAD> p(256);
    image.GetPalette(0, 256, p.data());
    return p;
}

bool samePalette(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b)
{
    // Both vectors must hold 256 entries. The fourth byte of an entry is not a colour and is left
    // out of the comparison.
    for (size_t i = 0; i < 256; ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

class UnionBitmapPaletteTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the folders are redirected before the test body
    // creates its first bitmap.
    void SetUp() override { scratch.redirectUserFolders(); }

    // Both levels painted once, so their tiles are resident with the first palette.
    void warm(TUnionBitmap& image)
    {
        palPaint(image, 0);
        palPaint(image, 1);
        // The "resident" cases depend on this: if the tiles were not in memory, they would be
        // fetched after the palette change and the test would miss stale colours in kept tiles.
        ASSERT_TRUE(image.IsTileAllocated(0, 0));
        ASSERT_TRUE(image.IsTileAllocated(0, 1));
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapPaletteTest, EveryTileShowsTheNewPaletteHoweverItIsReached)
{
    const auto first = numberedPalette(1), second = numberedPalette(2);
    struct Case {
        const char* name;
        std::function<void(TUnionBitmap&)> before;  // what happens to the tiles before the change
        std::function<void(TUnionBitmap&)> after;  // and after it
    };
    const Case cases[] = {
        {"resident", [](TUnionBitmap&) {}, [](TUnionBitmap&) {}},
        {"paged out before", [](TUnionBitmap& i) { ASSERT_TRUE(i.PageOutAll()); }, [](TUnionBitmap&) {}},
        {"paged out after", [](TUnionBitmap&) {}, [](TUnionBitmap& i) { ASSERT_TRUE(i.PageOutAll()); }},
        {"one tile and the preview level out",
            [](TUnionBitmap& i) {
                // Tile 4 leaves level 0 while the other tiles stay, so one paint mixes kept tiles
                // with one brought back. Level 1 goes out as a whole.
                ASSERT_TRUE(i.PageOutTile(4, 0));
                ASSERT_TRUE(i.PageOutLevel(1));
            },
            [](TUnionBitmap&) {}},
        {"edited after", [](TUnionBitmap&) {},
            [](TUnionBitmap& i) { fill(i, [](int32_t x, int32_t y) { return palIndexAt(x, y); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUnionBitmap image;
        makeIndexed(image, first);
        warm(image);
        c.before(image);
        // The change must fall between the two hooks, because the cases differ only in what the
        // tiles went through before and after it.
        image.SetPalette(0, 256, second.data());
        c.after(image);
        EXPECT_EQ(palMismatchesWith(palPaint(image, 0), 0, second), 0);
        EXPECT_EQ(palMismatchesWith(palPaint(image, 1), 1, second), 0);
        EXPECT_TRUE(samePalette(paletteOf(image), second));
        // The handle carries a palette too, which painting and GetPalette do not prove current.
        // One entry is enough, since the palettes differ at each: red at 77 is 127 in the first
        // and 177 in the second.
        const kit::KitBitmap* handle = image.GetHandle();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(palColour(second, 77), qRgb(handle->palette[77].red, handle->palette[77].green,
                                             handle->palette[77].blue));
    }
}

// A change of some entries keeps the others, on tiles resident at the time
// and on tiles paged in later.
TEST_F(UnionBitmapPaletteTest, APartialChangeKeepsTheOtherEntries)
{
    const auto first = numberedPalette(1);
    const auto replacement = numberedPalette(5);
    struct Case {
        int32_t start, count;
        bool pagedOut;
    };
    for (const Case& c : {Case {0, 256, false}, Case {40, 3, false}, Case {250, 6, true}, Case {0, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.count << (c.pagedOut ? " paged out" : ""));
        TUnionBitmap image;
        makeIndexed(image, first);
        warm(image);
        if (c.pagedOut) {
            ASSERT_TRUE(image.PageOutTile(1, 0));
        }
        // The source array is read from its beginning, not from c.start: with {40, 3}, entries 40
        // to 42 take replacement entries 0 to 2. The expected palette is built the same way.
        image.SetPalette(c.start, c.count, replacement.data());
        std::vector<RGBQUAD> expected = first;
        std::copy_n(replacement.begin(), c.count, expected.begin() + c.start);
        EXPECT_EQ(palMismatchesWith(palPaint(image, 0), 0, expected), 0);
        EXPECT_TRUE(samePalette(paletteOf(image), expected));
    }
}

// Copies made after a change show the changed colours (the original's tiles
// still resident from before it), and later changes on either side stay there.
TEST_F(UnionBitmapPaletteTest, ACopyTakesTheCurrentPaletteAndKeepsItsOwn)
{
    const auto first = numberedPalette(1), second = numberedPalette(2), third = numberedPalette(3),
               fourth = numberedPalette(4);
    using Colours = std::function<QRgb(int32_t, int32_t)>;
    // Each case fills one of the two members, so a single function type can make either kind of
    // copy.
    struct Holder {
        TUnionBitmap image;
        TSarvikBitmap flat;
    };
    auto unionColours = [](TUnionBitmap& copy) -> Colours {
        // A full-colour copy is read pixel by pixel, red in the low byte, and each call sees its
        // present state. An 8-bit copy is painted once here, so its function shows a snapshot and
        // must be made anew after a palette change.
        if (copy.BitsPerPixel == 24)
            return [&copy](int32_t x, int32_t y) {
                const uint32_t v = pixel(copy, x, y);
                return qRgb(int(v & 0xFF), int(v >> 8) & 0xFF, int(v >> 16) & 0xFF);
            };
        auto shown = std::make_shared<QImage>(palPaint(copy, 0));
        return [shown](int32_t x, int32_t y) { return shown->pixel(x, y); };
    };
    auto flatColours = [](TSarvikBitmap& copy) -> Colours {
        return [&copy](int32_t x, int32_t y) {
            const uint32_t v = copy.GetPixel(x, y);
            return qRgb(int(v & 0xFF), int(v >> 8) & 0xFF, int(v >> 16) & 0xFF);
        };
    };
    auto make24 = [](TUnionBitmap& copy) { return copy.Create(PalW, PalH, nullptr, 24); };
    struct Case {
        const char* name;
        std::function<bool(TUnionBitmap& original, Holder& copy)> make;
        bool eightBit;  // the copy is an 8-bit union bitmap with a palette of its own
    };
    const Case cases[] = {
        {"resized copy, same size",
            [](TUnionBitmap& o, Holder& h) { return h.image.CreateResizedCopy(o, PalW, PalH, 0); }, true},
        {"resized copy, larger",
            [](TUnionBitmap& o, Holder& h) { return h.image.CreateResizedCopy(o, PalW + 20, PalH, 0); }, true},
        {"tile-aligned copy into full colour",
            [&](TUnionBitmap& o, Holder& h) {
                return make24(h.image) && h.image.CopyRect(0, 0, PalW, PalH, o, 0, 0, gdi::SRCCOPY);
            },
            false},
        {"tiles converted into full colour",
            [&](TUnionBitmap& o, Holder& h) {
                if (!make24(h.image))
                    return false;
                o.CopyTilesConverted(h.image);
                return true;
            },
            false},
        {"stretched into full colour",
            [&](TUnionBitmap& o, Holder& h) {
                return make24(h.image) && o.StretchCopy(h.image, 0, 0, PalW, PalH, 0, 0, PalW, PalH, gdi::SRCCOPY);
            },
            false},
        {"blitted into a full-colour bitmap",
            [](TUnionBitmap& o, Holder& h) {
                return h.flat.Create(PalW, PalH, nullptr, 24)
                    && o.CopyToSarvik(h.flat, 0, 0, 0, 0, PalW, PalH, gdi::SRCCOPY);
            },
            false},
        {"depth changed in a copy",
            [](TUnionBitmap& o, Holder& h) {
                // The depth change works on the bitmap it is called on, so an 8-bit copy is made
                // first and the original keeps its palette for the later checks.
                return h.image.CreateResizedCopy(o, PalW, PalH, 0)
                    && h.image.ChangeColorResolution(24, 0, 0, nullptr);
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUnionBitmap original;
        makeIndexed(original, first);
        warm(original);
        original.SetPalette(0, 256, second.data());
        Holder copy;
        ASSERT_TRUE(c.make(original, copy));
        // Tells which member of the holder the case filled, and so how its colours are read.
        const bool flat = copy.flat.KitHandle.allocated;
        auto shown = [&] { return flat ? flatColours(copy.flat) : unionColours(copy.image); };
        auto expect = [](const std::vector<RGBQUAD>& p) {
            return [&p](int32_t x, int32_t y) { return palColour(p, palIndexAt(x, y)); };
        };
        auto mismatches = [&](const Colours& seen, const std::vector<RGBQUAD>& p) {
            int bad = 0;
            const Colours want = expect(p);
            // Samples 96 rows by 212 columns. The bounds are those of the original, so the 20
            // extra columns of the larger copy are not compared.
            for (int32_t y = 0; y < PalH; y += 7)
                for (int32_t x = 0; x < PalW; x += 5)
                    if (seen(x, y) != want(x, y) && bad++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y;
            return bad;
        };
        EXPECT_EQ(mismatches(shown(), second), 0);
        original.SetPalette(0, 256, third.data());
        // shown() is called again so that an 8-bit copy is repainted after the original's change;
        // the earlier snapshot could not reveal a shared palette.
        EXPECT_EQ(mismatches(shown(), second), 0) << "the original's change reached the copy";
        if (c.eightBit) {
            EXPECT_TRUE(samePalette(paletteOf(copy.image), second));
            copy.image.SetPalette(0, 256, fourth.data());
            EXPECT_EQ(palMismatchesWith(palPaint(original, 0), 0, third), 0) << "the copy's change reached the original";
            EXPECT_TRUE(samePalette(paletteOf(original), third));
        }
    }
}

// Tile undo restores pixels only: after a palette change, what it brings
// back shows the palette of now, whether the tile stayed in memory or not.
TEST_F(UnionBitmapPaletteTest, UndoAfterAPaletteChangeRestoresPixelsUnderTheNewPalette)
{
    const auto first = numberedPalette(1), second = numberedPalette(2);
    // The tile borders at x = 480 and y = 480 cut it into 80 + 120 columns and 180 + 20 rows.
    // Right and bottom are exclusive.
    const TileRect edited {400, 300, 600, 500};  // across four tiles
    auto inEdit = [&](int32_t x, int32_t y) {
        return x >= edited.left && x < edited.right && y >= edited.top && y < edited.bottom;
    };
    for (const bool pagedOut : {false, true}) {
        SCOPED_TRACE(pagedOut ? "paged out before undo" : "resident");
        TUnionBitmap image;
        makeIndexed(image, first);
        warm(image);
        // The step is opened before the first write, so that the old pixels belong to it.
        image.UndoManager->BeginStep(0);
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = edited.top; y < edited.bottom; ++y) {
            uint8_t* line = image.ReadLineSpan(y, edited.left, edited.width());
            // The returned pointer stands for column 0 of the image line, so the left edge is
            // added to reach the span.
            std::fill_n(line + edited.left, edited.width(), uint8_t(200));
            image.WriteLineSpan(y, edited.left, edited.width());
        }
        image.EndLineAccess();
        // Paints the edit under the first palette, so the tiles are in use with it when the
        // palette changes.
        palPaint(image, 0);
        image.SetPalette(0, 256, second.data());
        if (pagedOut) {
            ASSERT_TRUE(image.PageOutAll());
        }

        ASSERT_TRUE(image.UndoManager->Undo());
        EXPECT_EQ(palMismatchesWith(palPaint(image, 0), 0, second), 0);
        EXPECT_EQ(palMismatchesWith(palPaint(image, 1), 1, second), 0);
        // Undo must not bring back the first palette, although the step was recorded under it.
        EXPECT_TRUE(samePalette(paletteOf(image), second));

        ASSERT_TRUE(image.UndoManager->Redo());
        EXPECT_EQ(palMismatches(palPaint(image, 0), 0,
                      [&](int32_t x, int32_t y) {
                          // Redo brings back index 200 inside the rectangle, shown in the second
                          // palette's colour, not the one it had when written.
                          return palColour(second, inEdit(x, y) ? uint8_t(200) : palIndexAt(x, y));
                      }),
            0);
    }
}

} // namespace
