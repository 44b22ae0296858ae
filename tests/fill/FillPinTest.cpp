// Pins of what Fill clicks leave in a design a little over 2 x 2 tiles (short
// right and bottom tiles): 8 and 24 bits, with and without the layer's mask
// (8-bit and 1-bit), with and without an irregular work-area selection, from
// one colour, the chosen colours and all the area, written with the pen (also
// through the mask area and protected entries, and through the airbrush),
// several colours to several and a pattern. Clicks land near tile and design
// edges, in and out of the mask and the selection. Each click hashes what it
// marked, the image and the layer's mask after the fill, after the undo and
// after the redo. The values were recorded on the per-pixel and line-buffer
// fills that came before the run walks.
#include "fill/FillPattern.h"
#include "fill/FillRegion.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/SarvikRandom.h"
#include "imaging/VQBitmap.h"
#include "pens/DrawTestCanvas.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using drawtest::TestCanvas;
using lumora::test::PinHash;

constexpr int32_t FillPinWidth = 600;
constexpr int32_t FillPinHeight = 520;

bool fillPinInCircle(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The palette index of the design at (x, y): ground 1, walls 5 on two
// families of slanted lines, specks of 7 and blocks of the protected 9.
uint8_t fillPinIndex(int32_t x, int32_t y)
{
    if ((x + 2 * y) % 97 < 3 || (3 * x - y + 1000) % 131 < 2)
        return 5;
    if (((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) % 53 == 0)
        return 7;
    if ((x / 23 + y / 17) % 11 == 0 && (x % 23) < 9)
        return 9;
    return 1;
}

// Pixels the layer does not cover: discs over tile corners and edges.
bool fillPinUncovered(int32_t x, int32_t y)
{
    return fillPinInCircle(x, y, 480, 480, 60) || fillPinInCircle(x, y, 100, 470, 40)
        || fillPinInCircle(x, y, 560, 100, 30) || (x >= 300 && x < 340 && y >= 100 && y < 140);
}

const QRect FillPinSelectionBounds(25, 15, 560, 495);

// The selection: an ellipse with a bar cut into it from the top and a hole
// over the tile corner.
bool fillPinSelected(int32_t x, int32_t y)
{
    const double dx = (x - 305) / 280.0, dy = (y - 262) / 247.0;
    if (dx * dx + dy * dy > 1.0)
        return false;
    if (x >= 200 && x < 215 && y < 300)
        return false;
    return !fillPinInCircle(x, y, 470, 470, 25);
}

struct FillPinConfig {
    int bpp;
    bool layerMask;
    bool selection;
    bool region = false; // the selection's region given beside its mask
    bool bitSelection = false; // the selection's mask a bit a pixel, as on full-colour designs
};

enum class FillPinWrite { Pen, PenHeldBack, Airbrush, Mapped, Pattern };

class FillPins : public ::testing::Test {
protected:
    // rows: how many rows from the top are painted; those below keep the
    // tiles a new image starts with (blank, not in memory).
    void makeDesign(const FillPinConfig& c, int32_t width = FillPinWidth, int32_t height = FillPinHeight,
        int32_t rows = FillPinHeight)
    {
        canvas = std::make_unique<TestCanvas>(c.bpp, width, height);
        canvas->Palette.GetColorData(9).SetProtect(true);
        const bool eight = c.bpp == 8;
        paintRows(canvas->Image(), rows, [&](int32_t y, uint8_t* row) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t v = fillPinIndex(x, y);
                if (eight) {
                    row[x] = v;
                } else {
                    // Patches of the ground apart from it in one channel only.
                    const bool redApart = v == 1 && (x / 7 + y / 5) % 9 == 0;
                    const bool greenApart = v == 1 && (x / 5 + y / 7) % 13 == 0;
                    row[3 * x] = uint8_t(v * 20);
                    row[3 * x + 1] = uint8_t(255 - v - (greenApart ? 1 : 0));
                    row[3 * x + 2] = uint8_t(v == 7 && x % 2 ? 8 : redApart ? 2 : v);
                }
            }
        });
        paintRows(canvas->LayerMask(), rows, [&](int32_t y, uint8_t* row) {
            std::memset(row, 0, drawtest::rowBytes(canvas->LayerMask()));
            for (int32_t x = 0; x < width; ++x)
                if (c.layerMask && fillPinUncovered(x, y)) {
                    if (eight)
                        row[x] = 255;
                    else
                        row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                }
        });
        // The view's mask, in force where the mask area is: bands across the
        // tile edges.
        drawtest::paint(canvas->ViewMask(), [&](int32_t y, uint8_t* row) {
            std::memset(row, 0, drawtest::rowBytes(canvas->ViewMask()));
            if (y % 40 >= 6)
                return;
            for (int32_t x = 0; x < width; ++x)
                if (eight)
                    row[x] = 15;
                else
                    row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
        });
        selectionMask = std::make_unique<TSarvikBitmap>();
        selection = FillSelection {};
        if (c.selection) {
            const QRect& b = FillPinSelectionBounds;
            ASSERT_TRUE(selectionMask->Create(b.width(), b.height(), nullptr, c.bitSelection ? 1 : 8));
            ASSERT_TRUE(selectionMask->BeginLineAccess());
            for (int32_t y = 0; y < b.height(); ++y) {
                uint8_t* row = selectionMask->GetRow(y);
                for (int32_t x = 0; x < b.width(); ++x) {
                    const bool selected = fillPinSelected(x + b.left(), y + b.top());
                    if (!c.bitSelection)
                        row[x] = selected ? 255 : 0;
                    else if (selected)
                        row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                    else
                        row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80u >> (x & 7)));
                }
                selectionMask->PutRow(y);
            }
            selectionMask->EndLineAccess();
            selection = FillSelection { selectionMask.get(), b, c.region ? regionOf(b) : QRegion() };
        }
        marking[0] = std::make_unique<VQBitmap>();
        marking[1] = std::make_unique<VQBitmap>();
        marked[0] = marked[1] = TileRect {};
        last = 0;
    }

    template <typename Fill>
    static void paintRows(TUnionBitmap& b, int32_t rows, Fill fill)
    {
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < rows && y < b.Height; ++y) {
            fill(y, b.ReadLine(y));
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }

    // The selected pixels as a region, a rectangle a run of each row.
    static QRegion regionOf(const QRect& b)
    {
        std::vector<QRect> runs;
        for (int32_t y = b.top(); y <= b.bottom(); ++y)
            for (int32_t x = b.left(); x <= b.right();) {
                if (!fillPinSelected(x, y)) {
                    ++x;
                    continue;
                }
                const int32_t start = x;
                while (x <= b.right() && fillPinSelected(x, y))
                    ++x;
                runs.emplace_back(start, y, x - start, 1);
            }
        QRegion region;
        region.setRects(runs.data(), int(runs.size()));
        return region;
    }

    void mixBitmap(PinHash& h, TUnionBitmap& bitmap)
    {
        ASSERT_TRUE(bitmap.BeginLineAccess());
        const size_t bytes = drawtest::rowBytes(bitmap);
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            const uint8_t* row = bitmap.ReadLine(y);
            h.mixWords(row, bytes);
        }
        bitmap.EndLineAccess();
    }

    void mixDesign(PinHash& h)
    {
        mixBitmap(h, canvas->Image());
        mixBitmap(h, canvas->LayerMask());
    }

    void mixMarking(PinHash& h, const VQBitmap& bits, const TileRect& region)
    {
        h.mix(uint64_t(uint32_t(region.left)) << 32 | uint32_t(region.top));
        h.mix(uint64_t(uint32_t(region.right)) << 32 | uint32_t(region.bottom));
        for (int32_t y = 0; y < bits.Height; ++y)
            h.value = lumora::test::Fnv1a(
                h.value, bits.Bits + size_t(y) * size_t(bits.BytesPerLine), size_t((bits.Width + 7) / 8));
    }

    // A click as the Fill window makes it: marked into the marking of the
    // click before the last, written in one undo step, then undone and
    // redone.
    void click(PinHash& h, const FillPinConfig& c, int32_t x, int32_t y, const FillSource& source,
        FillPinWrite write, uint32_t colour, bool pagedOut = false)
    {
        const int next = 1 - last;
        if (pagedOut) {
            ASSERT_TRUE(canvas->Image().PageOutAll());
            ASSERT_TRUE(canvas->LayerMask().PageOutAll());
        }
        TileRect region;
        const bool taken = MarkFillRegion(canvas->Image(), c.layerMask ? &canvas->LayerMask() : nullptr,
            selection, x, y, source, *marking[next], region, &marked[next]);
        h.mix(uint64_t(taken));
        if (!taken)
            return;
        marked[next] = region;
        last = next;
        mixMarking(h, *marking[next], region);
        ASSERT_TRUE(canvas->History->Push(hkImage, TileRect {}));
        DrawCanvas target = canvas->Canvas(c.layerMask);
        const bool eight = c.bpp == 8;
        if (write == FillPinWrite::PenHeldBack) {
            target.MaskArea = 1;
            target.Protect = 1;
        }
        const FillAirbrush air { 3, 2 };
        TMessageCode code = 0;
        if (write == FillPinWrite::Mapped) {
            std::array<uint8_t, 256> map {};
            for (int i = 0; i < 256; ++i)
                map[size_t(i)] = uint8_t(i == 1 ? colour : i == 7 ? colour + 1 : i);
            code = WriteFillMapped(target, *marking[next], region, map);
        } else if (write == FillPinWrite::Pattern) {
            code = WriteFillPattern(
                target, *marking[next], region, pattern(eight, colour), FillPlacement { x - 2, y - 1, 1, 2 });
        } else {
            DrawPen pen;
            pen.Color = eight ? 0x01000000u | (colour & 0xFF) : colour;
            code = WriteFillRegion(
                target, pen, *marking[next], region, write == FillPinWrite::Airbrush ? &air : nullptr);
        }
        EXPECT_EQ(code, 0u);
        mixDesign(h);
        ASSERT_TRUE(canvas->History->Undo(false));
        mixDesign(h);
        ASSERT_TRUE(canvas->History->Redo());
        mixDesign(h);
    }

    // 5 x 3 pixels, two of them see-through.
    static FillPattern pattern(bool eight, uint32_t colour)
    {
        FillPattern p;
        p.Width = 5;
        p.Height = 3;
        p.BytesPerPixel = eight ? 1 : 3;
        for (int i = 0; i < 15; ++i) {
            const uint32_t v = colour + uint32_t(i) * 0x0B0305u;
            p.Pixels.push_back(uint8_t(v));
            if (!eight) {
                p.Pixels.push_back(uint8_t(v >> 8));
                p.Pixels.push_back(uint8_t(v >> 16));
            }
            p.Opaque.push_back(i == 4 || i == 7 ? 0 : 1);
        }
        return p;
    }

    std::unique_ptr<TestCanvas> canvas;
    std::unique_ptr<TSarvikBitmap> selectionMask;
    FillSelection selection;
    std::unique_ptr<VQBitmap> marking[2];
    TileRect marked[2] {};
    int last = 0;
};

TEST_F(FillPins, ClicksOverTileEdgesThroughMasksAndSelections)
{
    const FillPinConfig configs[] = {
        { 8, false, false },
        { 8, true, false },
        { 8, false, true },
        { 8, true, true },
        { 24, false, false },
        { 24, true, false },
        { 24, false, true },
        { 24, true, true },
        // The same selections walked by their regions leave the same.
        { 8, false, true, true },
        { 8, true, true, true },
        { 24, false, true, true },
        { 24, true, true, true },
        { 24, false, true, false, true },
        { 24, true, true, false, true },
    };
    const uint64_t expected[] = {
        0x5f32c038979b2d86ull,
        0x1e8a566da796b46eull,
        0x19352636cb22a3e1ull,
        0x9e50dec6aa04b698ull,
        0x795272f96d47d022ull,
        0xe7ef77f31eb16715ull,
        0xe67eb9eaaec73ae9ull,
        0x6d342f57e3f968afull,
        0x19352636cb22a3e1ull,
        0x9e50dec6aa04b698ull,
        0xe67eb9eaaec73ae9ull,
        0x6d342f57e3f968afull,
        0xe67eb9eaaec73ae9ull,
        0x6d342f57e3f968afull,
    };
    // Tile and design corners and edges, inside an uncovered disc, on a
    // wall, in the selection's bar and outside its bounds, and inside the
    // selection on both sides of the tile edges.
    const QPoint seeds[] = { { 0, 0 }, { 479, 479 }, { 480, 480 }, { 599, 519 }, { 481, 10 }, { 10, 481 },
        { 300, 260 }, { 479, 200 }, { 205, 100 }, { 590, 300 }, { 320, 120 }, { 97, 0 }, { 478, 300 },
        { 482, 330 }, { 300, 478 }, { 250, 482 }, { 150, 300 } };
    FillSource one;
    FillSource chosen;
    chosen.Chosen = true;
    chosen.ChosenIndex[1] = chosen.ChosenIndex[7] = true;
    FillSource all;
    all.AllArea = true;
    FillSource allChosen = chosen;
    allChosen.AllArea = true;
    const FillPinWrite writes[] = { FillPinWrite::Pen, FillPinWrite::PenHeldBack, FillPinWrite::Airbrush,
        FillPinWrite::Mapped, FillPinWrite::Pattern };
    size_t at = 0;
    for (const FillPinConfig& c : configs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer mask " << c.layerMask << ", selection "
                                        << c.selection << ", region " << c.region);
        TSarvikRandom::SetSeed(91);
        PinHash h;
        std::vector<const FillSource*> sources { &one, &all };
        if (c.bpp == 8)
            sources = { &one, &chosen, &all, &allChosen };
        int turn = 0;
        // Each source on the design as made, its clicks one after another.
        for (const FillSource* source : sources) {
            makeDesign(c);
            for (const QPoint& seed : seeds) {
                FillPinWrite write = writes[size_t(turn % 5)];
                if (write == FillPinWrite::Mapped && c.bpp != 8)
                    write = FillPinWrite::Pen;
                // 8 bits: new entries and the design's own 1 and 7 in turn.
                const uint32_t indexes[] = { 11, 7, 12, 1, 13 };
                const uint32_t colour = c.bpp == 8 ? indexes[turn % 5] : 0x102030u * uint32_t(turn + 1);
                click(h, c, seed.x(), seed.y(), *source, write, colour);
                ++turn;
            }
        }
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
    }
}

// A design one tile wide whose lower tiles were never painted (blank, not
// in memory), clicked with every tile paged out before each other click.
TEST_F(FillPins, OneTileWideOverBlankAndPagedOutTiles)
{
    const FillPinConfig configs[] = {
        { 8, false, false },
        { 8, true, false },
        { 8, true, true, true },
        { 24, false, false },
        { 24, true, false },
        { 24, true, true, false, true },
    };
    const uint64_t expected[] = {
        0xc2b6c5cc3c899501ull,
        0xe0f730f7fe91a923ull,
        0x89d6506dd0ac6006ull,
        0x7b4cbdc3af2f8601ull,
        0x9855a30bde2fffeaull,
        0xd154e590df73c9c6ull,
    };
    const QPoint seeds[] = { { 0, 0 }, { 479, 479 }, { 200, 600 }, { 10, 480 }, { 479, 500 }, { 300, 260 },
        { 320, 120 }, { 150, 300 }, { 0, 699 } };
    FillSource one;
    FillSource all;
    all.AllArea = true;
    size_t at = 0;
    for (const FillPinConfig& c : configs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer mask " << c.layerMask << ", selection "
                                        << c.selection);
        TSarvikRandom::SetSeed(17);
        PinHash h;
        int turn = 0;
        for (const FillSource* source : { &one, &all }) {
            makeDesign(c, 480, 700, 470);
            for (const QPoint& seed : seeds) {
                const uint32_t colour = c.bpp == 8 ? uint32_t(11 + turn % 3) : 0x102030u * uint32_t(turn + 1);
                click(h, c, seed.x(), seed.y(), *source, turn % 2 ? FillPinWrite::Pen : FillPinWrite::PenHeldBack,
                    colour, turn % 2 == 0);
                ++turn;
            }
        }
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
    }
}

} // namespace
