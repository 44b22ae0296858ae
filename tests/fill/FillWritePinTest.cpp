// Pins of the Fill click's write alone: hand-made markings written into a
// design of 3 x 2 tiles (a short last column and row) by every writer (the
// pen plain, held back by the mask area, by protected entries or both,
// through the airbrush, several colours to several, a pattern), 8 and 24
// bits, with and without the layer's mask. Each write hashes the image and
// the layer's mask, which of their tiles the undo step captured, and the
// pixels after the undo and after the redo. The markings put spans across
// tile edges, spans that end on them, single pixels at tile corners, a
// dither of many spans a row, and groups far apart in the same rows that
// leave the tiles between them alone.
#include "fill/FillPattern.h"
#include "fill/FillRegion.h"

#include "imaging/SarvikRandom.h"
#include "imaging/VQBitmap.h"
#include "pens/DrawTestCanvas.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using drawtest::TestCanvas;
using lumora::test::PinHash;

// Tile edges fall at 480 and 960, which leaves a last column 40 pixels wide and a last row 120
// high.
constexpr int32_t WritePinWidth = 1000;
constexpr int32_t WritePinHeight = 600;

// A name ending in HeldBack switches on the mask area and the protected entries together;
// PenMaskArea and PenProtect switch on one of them.
enum class WritePinWriter {
    Pen,
    PenMaskArea,
    PenProtect,
    PenHeldBack,
    Airbrush,
    AirbrushHeldBack,
    Mapped,
    MappedHeldBack,
    Pattern,
    PatternHeldBack
};

struct WritePinMarking {
    const char* name;
    std::function<bool(int32_t x, int32_t y)> marked;
};

// The first test wins where both stripes meet: (0, 0) fits both and gets 9, (29, 0) gets 7 because
// 29 / 13 = 2 fails the first test, and (6, 0) gets 1. The mapped writer replaces just these three
// values.
uint8_t writePinIndex(int32_t x, int32_t y)
{
    if ((x / 13 + y / 11) % 7 == 0 && x % 13 < 6)
        return 9;  // protected
    if ((x + 3 * y) % 29 < 4)
        return 7;
    return 1;
}

class FillWritePins : public ::testing::Test {
protected:
    // Replaces the canvas, so earlier writes and their history go with the old one. Both masks are
    // painted in either case; layerMask decides whether the layer's mask holds any set pixels.
    void makeDesign(int bpp, bool layerMask)
    {
        canvas = std::make_unique<TestCanvas>(bpp, WritePinWidth, WritePinHeight);
        canvas->Palette.GetColorData(9).SetProtect(true);
        const bool eight = bpp == 8;
        drawtest::paint(canvas->Image(), [&](int32_t y, uint8_t* row) {
            for (int32_t x = 0; x < WritePinWidth; ++x) {
                const uint8_t v = writePinIndex(x, y);
                if (eight) {
                    row[x] = v;
                } else {
                    row[3 * x] = uint8_t(v * 20);
                    row[3 * x + 1] = uint8_t(255 - v);
                    // The sum wraps at 256, so this byte changes from pixel to pixel and shows a
                    // write or an undo that lands one pixel off.
                    row[3 * x + 2] = uint8_t(x + y);
                }
            }
        });
        // Uncovered: a block over the tile corner at (480, 480) and a few
        // columns across the second tile edge.
        drawtest::paint(canvas->LayerMask(), [&](int32_t y, uint8_t* row) {
            // Cleared before the early return, so a design without the layer's mask has an empty
            // mask and not leftover bytes.
            std::memset(row, 0, drawtest::rowBytes(canvas->LayerMask()));
            if (!layerMask)
                return;
            for (int32_t x = 0; x < WritePinWidth; ++x)
                if ((x >= 440 && x < 530 && y >= 450 && y < 520) || (x >= 955 && x < 966)) {
                    // At 8 bits the mask has a byte per pixel, otherwise a bit per pixel with the
                    // leftmost in the high bit: x = 10 sets 0x20 in byte 1.
                    if (eight)
                        row[x] = 255;
                    else
                        row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                }
        });
        // The view's mask: bands across the tile edges.
        drawtest::paint(canvas->ViewMask(), [&](int32_t y, uint8_t* row) {
            std::memset(row, 0, drawtest::rowBytes(canvas->ViewMask()));
            // The bands are seven rows high and cross the edges at x = 480 and 960; the one-pixel
            // diagonals also cross the edge at y = 480.
            for (int32_t x = 0; x < WritePinWidth; ++x)
                if (y % 50 < 7 || (x + y) % 61 == 0) {
                    if (eight)
                        row[x] = 15;
                    else
                        row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                }
        });
    }

    // The marking of the pixels marked() takes, and the box around them.
    static TileRect makeMarking(VQBitmap& marking, const WritePinMarking& m)
    {
        // The ASSERT macros return without a value, so a function that returns the box has to use
        // EXPECT.
        EXPECT_TRUE(marking.Create(WritePinWidth, WritePinHeight, 1) && marking.Lock());
        // The box starts inside out, so the first marked pixel sets all four sides. Right and
        // bottom are exclusive: the two far groups give 10, 470, 1000, 495, a box that also spans
        // the unmarked tiles between them.
        TileRect box {WritePinWidth, WritePinHeight, 0, 0};
        for (int32_t y = 0; y < WritePinHeight; ++y) {
            uint8_t* row = marking.Bits + size_t(y) * size_t(marking.BytesPerLine);
            for (int32_t x = 0; x < WritePinWidth; ++x)
                if (m.marked(x, y)) {
                    row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        }
        return box;
    }

    // ReadLine is called only between BeginLineAccess and EndLineAccess. A failed ASSERT leaves
    // just this helper; the caller goes on and ends with a different hash.
    static void mixBitmap(PinHash& h, TUnionBitmap& bitmap)
    {
        ASSERT_TRUE(bitmap.BeginLineAccess());
        const size_t bytes = drawtest::rowBytes(bitmap);
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            const uint8_t* row = bitmap.ReadLine(y);
            h.mixWords(row, bytes);
        }
        bitmap.EndLineAccess();
    }

    // Packs one bit per tile, so captured tiles 0 and 3 give 9. One word has room for 64 tiles; a
    // design with more would shift past its width, which is undefined.
    static void mixCaptured(PinHash& h, const TUnionBitmap& bitmap)
    {
        uint64_t bits = 0;
        for (size_t t = 0; t < bitmap.TileStates[0].size(); ++t)
            bits |= uint64_t(bitmap.TileStates[0][t].Captured != 0) << t;
        h.mix(bits);
    }

    // The view's mask is left out, so a write that changed it would not alter the hash directly.
    void mixDesign(PinHash& h)
    {
        mixBitmap(h, canvas->Image());
        mixBitmap(h, canvas->LayerMask());
    }

    // Each pixel differs from the one before by 0x0B0305, stored low byte first; at 8 bits only
    // the low byte stays, so colour 20 runs 20, 25, 30. Every fifth pixel from index 2 is not
    // opaque, and as the width of 7 is no multiple of 5, these holes shift from row to row.
    static FillPattern pattern(bool eight, uint32_t colour)
    {
        FillPattern p;
        p.Width = 7;
        p.Height = 4;
        p.BytesPerPixel = eight ? 1 : 3;
        for (int i = 0; i < p.Width * p.Height; ++i) {
            const uint32_t v = colour + uint32_t(i) * 0x0B0305u;
            p.Pixels.push_back(uint8_t(v));
            if (!eight) {
                p.Pixels.push_back(uint8_t(v >> 8));
                p.Pixels.push_back(uint8_t(v >> 16));
            }
            p.Opaque.push_back(i % 5 == 2 ? 0 : 1);
        }
        return p;
    }

    // Runs one writer as one undo step. The redo at the end leaves the write in place, so the next
    // writer starts from this result and a difference in one write carries into the later hashes.
    void write(PinHash& h, bool layerMask, const VQBitmap& marking, const TileRect& rect, WritePinWriter writer,
        uint32_t colour)
    {
        // The step has to exist before the write, as the tiles it captures are hashed afterwards.
        ASSERT_TRUE(canvas->History->Push(hkImage, TileRect {}));
        DrawCanvas target = canvas->Canvas(layerMask);
        const bool eight = canvas->Bpp == 8;
        const bool maskArea = writer == WritePinWriter::PenMaskArea || writer == WritePinWriter::PenHeldBack
            || writer == WritePinWriter::AirbrushHeldBack || writer == WritePinWriter::MappedHeldBack
            || writer == WritePinWriter::PatternHeldBack;
        const bool protect = writer == WritePinWriter::PenProtect || writer == WritePinWriter::PenHeldBack
            || writer == WritePinWriter::AirbrushHeldBack || writer == WritePinWriter::MappedHeldBack
            || writer == WritePinWriter::PatternHeldBack;
        target.MaskArea = maskArea ? 1 : 0;
        target.Protect = protect ? 1 : 0;
        const FillAirbrush air {2, 3};
        // The cast lets the const marking be passed to the writers. The same marking serves the
        // next writer too, so a writer that changed it would alter the later results.
        VQBitmap& bits = const_cast<VQBitmap&>(marking);
        TMessageCode code = 0;
        if (writer == WritePinWriter::Mapped || writer == WritePinWriter::MappedHeldBack) {
            std::array<uint8_t, 256> map {};
            // Entries other than 1, 7 and 9 map to themselves. In the first mapped write the
            // colour is 26, so 1 becomes 26, 7 becomes 27 and 9 becomes 28.
            for (int i = 0; i < 256; ++i)
                map[size_t(i)] = uint8_t(i == 1 ? colour : i == 7 ? colour + 1 : i == 9 ? colour + 2 : i);
            code = WriteFillMapped(target, bits, rect, map);
        } else if (writer == WritePinWriter::Pattern || writer == WritePinWriter::PatternHeldBack) {
            // The first two placement values follow the marking's box: 13 and 468 for the far
            // groups, and 3 and -2 for a box at the image's corner, which covers a negative start.
            code = WriteFillPattern(
                target, bits, rect, pattern(eight, colour), FillPlacement {rect.left + 3, rect.top - 2, 1, 2});
        } else {
            DrawPen pen;
            // At 8 bits the palette index sits in the low byte below a set 0x01000000, so index 20
            // becomes 0x01000014.
            pen.Color = eight ? 0x01000000u | (colour & 0xFF) : colour;
            const bool airbrush = writer == WritePinWriter::Airbrush || writer == WritePinWriter::AirbrushHeldBack;
            code = WriteFillRegion(target, pen, bits, rect, airbrush ? &air : nullptr);
        }
        EXPECT_EQ(code, 0u);
        mixDesign(h);
        // The captured tiles are read before the undo, while they still describe the write alone.
        mixCaptured(h, canvas->Image());
        mixCaptured(h, canvas->LayerMask());
        ASSERT_TRUE(canvas->History->Undo(false));
        mixDesign(h);
        ASSERT_TRUE(canvas->History->Redo());
        mixDesign(h);
    }

    std::unique_ptr<TestCanvas> canvas;
};

TEST_F(FillWritePins, EveryWriterOverTileEdgesCornersAndGaps)
{
    // The predicates are asked only for pixels inside the design, so shapes may reach beyond it:
    // the disc would run down to y = 799 but is cut at 599, and its box is 151, 141, 810, 600.
    const WritePinMarking markings[] = {
        {"disc over the tile corner",
            [](int32_t x, int32_t y) { return (x - 480) * (x - 480) + (y - 470) * (y - 470) < 330 * 330; }},
        {"groups far apart in the same rows",
            [](int32_t x, int32_t y) { return y >= 470 && y < 495 && ((x >= 10 && x < 40) || x >= 975); }},
        {"dither across both edges",
            [](int32_t x, int32_t y) { return x >= 400 && x < 1000 && y >= 440 && y < 540 && (x + y) % 2 == 0; }},
        {"single pixels at tile corners",
            [](int32_t x, int32_t y) {
                // The box is the whole image, yet the five pixels touch four of the six tiles; the
                // top middle and bottom left ones hold no marked pixel.
                return (x == 479 && y == 479) || (x == 480 && y == 480) || (x == 0 && y == 0)
                    || (x == 999 && y == 599) || (x == 960 && y == 2);
            }},
        {"spans ending on tile edges",
            [](int32_t x, int32_t y) {
                // Rows take turns: the outer two columns of tiles filled to their edges, then two
                // pixels astride the edge at 480, then exactly the middle column.
                if (y % 3 == 0)
                    return x < 480 || (x >= 960 && x < 1000);
                if (y % 3 == 1)
                    return x >= 479 && x <= 480;
                return x >= 480 && x < 960;
            }},
        {"everything", [](int32_t, int32_t) { return true; }},
    };
    const WritePinWriter writers[] = {WritePinWriter::Pen, WritePinWriter::PenMaskArea, WritePinWriter::PenProtect,
        WritePinWriter::PenHeldBack, WritePinWriter::Airbrush, WritePinWriter::AirbrushHeldBack,
        WritePinWriter::Mapped, WritePinWriter::MappedHeldBack, WritePinWriter::Pattern,
        WritePinWriter::PatternHeldBack};
    struct Config {
        int bpp;
        bool layerMask;
    };
    const Config configs[] = {{8, false}, {8, true}, {24, false}, {24, true}};
    // One hash for each entry of configs, in the same order. Reordering or adding markings or
    // writers changes them all, because hash, colours and pixels build up over the whole run.
    const uint64_t expected[] = {
        0x4335be653e314a28ull,
        0x11335788df5c3cd1ull,
        0xb34dbeae34478d73ull,
        0xfffa7dbce03db626ull,
    };
    size_t at = 0;
    for (const Config& c : configs) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, layer mask " << c.layerMask);
        // Seeding again for each configuration keeps its hash independent of how many random
        // numbers the one before it drew.
        TSarvikRandom::SetSeed(29);
        PinHash h;
        makeDesign(c.bpp, c.layerMask);
        int turn = 0;
        for (const WritePinMarking& m : markings) {
            SCOPED_TRACE(m.name);
            VQBitmap marking;
            const TileRect rect = makeMarking(marking, m);
            for (WritePinWriter writer : writers) {
                // The map is indexed by a byte, so it is used at 8 bits only. The skipped writers
                // do not advance turn, which gives 60 writes at 8 bits and 48 at 24.
                if (c.bpp != 8 && (writer == WritePinWriter::Mapped || writer == WritePinWriter::MappedHeldBack))
                    continue;
                // At 8 bits the colours cycle through 20 to 28; at 24 bits they start 0x0A1B2C,
                // 0x143658. Neighbouring writes thus differ in colour, and a second write over the
                // same marking still shows.
                const uint32_t colour = c.bpp == 8 ? uint32_t(20 + turn % 9) : 0x0A1B2Cu * uint32_t(turn + 1);
                write(h, c.layerMask, marking, rect, writer, colour);
                ++turn;
            }
        }
        // On a mismatch the message prints the hash obtained, in the form used by the expected
        // table.
        EXPECT_EQ(h.value, expected[at]) << std::hex << "0x" << h.value;
        ++at;
    }
}

} // namespace
