// Glyphs written into a canvas of several tiles: a live text typed character
// by character gives the pixels of the same text laid at once and of an
// independent per-bit reckoning, across tile edges and the image's edge,
// with glyphs that overlap their neighbours.
#include "DrawTestCanvas.h"

#include "imaging/HistoryData.h"
#include "pens/TextLayout.h"

#include <gtest/gtest.h>

namespace {

using drawtest::TestCanvas;

// Checks glyph writing by getting the same text's pixels in up to three ways and comparing image
// and mask byte for byte. PatternGlyphs stands in as the font, and TiledTextCanvas ties it to a
// layout, a canvas and a history entry. One canvas gets the text a character at a time, another
// gets it in one call, and reckonedPixels works out straight text from patternBit without using
// the layout. The glyph source also counts its renders, so a layout that draws old glyphs again
// fails even when its pixels are right.
constexpr int32_t PatternWidth = 13, PatternHeight = 11, PatternOriginX = 1, PatternOriginY = 9, PatternAdvance = 9;

// A repeatable hash of character and cell, so the font and the reckoning agree without sharing a
// bitmap. The arithmetic is unsigned and may wrap. The remainder by 3 leaves roughly two thirds of
// the cells set, with gaps through which an overlapped neighbour shows.
bool patternBit(uint32_t character, int32_t column, int32_t row)
{
    const uint32_t h = (character * 2654435761u) ^ uint32_t(column * 73 + row * 151) * 40503u;
    return ((h >> 7) % 3) != 0;
}

// Every character a 13 x 11 block of its own bit pattern, four columns wider
// than its advance, so neighbours overlap. U+FFFF is not in the font.
class PatternGlyphs : public IGlyphSource {
public:
    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix&) override
    {
        // Counted before the missing-glyph return, so a failed attempt counts as a render too.
        ++Renders;
        if (glyph.Character == 0xFFFF)
            return WarnNoGlyphOutline;
        glyph.BlackBoxX = PatternWidth;
        glyph.BlackBoxY = PatternHeight;
        glyph.OriginX = PatternOriginX;
        glyph.OriginY = PatternOriginY;
        glyph.CellIncX = PatternAdvance;
        glyph.CellIncY = 0;
        const size_t rowBytes = size_t(glyph.RowBytes());
        glyph.Bitmap.assign(rowBytes * PatternHeight, 0);
        // Rows are packed with the leftmost pixel in the highest bit: column 10 goes to byte 1 as
        // 0x80 >> 2 = 0x20. The bitmap starts zeroed because bits are only ever ORed in.
        for (int32_t r = 0; r < PatternHeight; ++r)
            for (int32_t c = 0; c < PatternWidth; ++c)
                if (patternBit(glyph.Character, c, r))
                    glyph.Bitmap[size_t(r) * rowBytes + size_t(c / 8)] |= uint8_t(0x80u >> (c % 8));
        glyph.Rendered = true;
        return NoError;
    }
    bool IsTrueType() const override { return true; }
    void SetPointSize(int) override {}
    void SetCellHeight(int) override {}
    int Height() const override { return 12; }
    int Descent() const override { return 2; }
    int CharWidth(uint32_t) override { return PatternAdvance; }
    int Renders = 0;
};

// Two tiles across and two down (tiles are 480 square).
struct TiledTextCanvas {
    explicit TiledTextCanvas(int bpp) : canvas(bpp, 700, 520)
    {
        // Set mask bits mean untouched here; the reckoning clears them wherever a glyph has ink.
        // The fill comes before the history push so that the pushed state belongs to the filled
        // mask.
        drawtest::paint(canvas.LayerMask(), [&](int32_t, uint8_t* row) {
            std::memset(row, 0xFF, drawtest::rowBytes(canvas.LayerMask()));
        });
        EXPECT_TRUE(canvas.History->Push(hkImage, TileRect {}));
        THistoryData* entry = canvas.History->CurrentLayerEntry();
        // The layout keeps pointers to this object's own glyphs and canvas, so a copied
        // TiledTextCanvas would still refer to the original's members.
        layout.Source = &glyphs;
        layout.Canvas = TTextCanvas {&canvas.Image(), &canvas.LayerMask(), entry->Image, entry->LayerMask};
        // These values are tied to reckonedPixels, which expects index 9 at 8 bits and the bytes
        // 0x33, 0x66, 0x99 in that order at 24 bits. Change both together.
        layout.Colour = bpp == 8 ? 0x01000009u : 0x00336699u;
    }
    TestCanvas canvas;
    PatternGlyphs glyphs;
    TTextLayout layout;
};

struct TextPixels {
    drawtest::Bytes image, mask;
};

TextPixels textPixels(TestCanvas& canvas)
{
    return {drawtest::pixels(canvas.Image()), drawtest::pixels(canvas.LayerMask())};
}

// The image and mask a straight left-to-right text gives on the blank
// canvas, bit by bit from the glyph pattern.
TextPixels reckonedPixels(TestCanvas& canvas, const QString& text, QPoint pen, int32_t interval)
{
    // Starts from a copy of the canvas's present pixels, so the canvas must still be blank; it is
    // only read and can serve several reckonings.
    TextPixels out = textPixels(canvas);
    const size_t imageRow = drawtest::rowBytes(canvas.Image()), maskRow = drawtest::rowBytes(canvas.LayerMask());
    const bool eightBit = canvas.Bpp == 8;
    int32_t x = pen.x();
    for (const QChar c : text) {
        for (int32_t r = 0; r < PatternHeight; ++r)
            for (int32_t col = 0; col < PatternWidth; ++col) {
                // With the pen at (440, 484) and interval 0, the first glyph covers x 441 to 453
                // and y 475 to 485, across the tile edge at y 480. The fifth starts from x 476 and
                // covers 477 to 489, across the edge at x 480 as well.
                const int32_t px = x + PatternOriginX + col, py = pen.y() - PatternOriginY + r;
                // Clear pattern bits write nothing, so overlapping glyphs add up and their order
                // does not matter.
                if (!patternBit(c.unicode(), col, r) || px < 0 || py < 0 || px >= canvas.Width || py >= canvas.Height)
                    continue;
                if (eightBit) {
                    out.image[size_t(py) * imageRow + size_t(px)] = 9;
                    out.mask[size_t(py) * maskRow + size_t(px)] = 0;
                } else {
                    uint8_t* p = out.image.data() + size_t(py) * imageRow + size_t(px) * 3;
                    p[0] = 0x33, p[1] = 0x66, p[2] = 0x99;
                    // The mask has one bit per pixel at this depth: px 477 clears 0x04 in byte 59
                    // of its row.
                    out.mask[size_t(py) * maskRow + size_t(px >> 3)] &= uint8_t(~(0x80u >> (px & 7)));
                }
            }
        x += interval + PatternAdvance;
    }
    return out;
}

// The parameter is the canvas's bits per pixel, which selects both the text colour and the mask
// layout being reckoned.
class TextGlyphWriteTest : public ::testing::TestWithParam<int> {};

// The 26 characters must cost 26 renders when typed; laying every prefix afresh would cost 351.
// Spaces count too, since this font gives them a pattern.
TEST_P(TextGlyphWriteTest, TypingRendersOneGlyphEachAndGivesTheWholeTextsPixels)
{
    const QString text = QStringLiteral("Tiles meet here, edges too");
    const struct {
        QPoint pen;
        int32_t interval;
        const char* where;
    } cases[] = {
        {{440, 484}, 0, "across the tile corner"},
        {{640, 484}, -1, "off the right edge"},
        {{-20, 5}, 1, "off the left and top edges"},
        {{300, 525}, 0, "below the bottom edge but its top rows"},
    };
    for (const auto& c : cases) {
        TiledTextCanvas typed(GetParam());
        TiledTextCanvas whole(GetParam());
        const TextPixels blank = textPixels(whole.canvas);
        for (TiledTextCanvas* t : {&typed, &whole}) {
            // P2 lies level with P1, which makes the text horizontal, the one direction
            // reckonedPixels handles.
            t->layout.P1 = c.pen;
            t->layout.P2 = c.pen + QPoint(100, 0);
        }
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const int before = typed.glyphs.Renders;
            typed.layout.SetCaret(int32_t(n));
            ASSERT_EQ(typed.layout.ViewOblique(text.left(n), c.interval), NoError) << c.where;
            EXPECT_EQ(typed.glyphs.Renders, before + 1) << c.where << " at " << n;
        }
        whole.layout.SetCaret(int32_t(text.size()));
        ASSERT_EQ(whole.layout.ViewOblique(text, c.interval), NoError) << c.where;
        EXPECT_EQ(whole.glyphs.Renders, int(text.size())) << c.where;

        const TextPixels typedPixels = textPixels(typed.canvas), wholePixels = textPixels(whole.canvas);
        EXPECT_TRUE(typedPixels.image == wholePixels.image) << c.where;
        EXPECT_TRUE(typedPixels.mask == wholePixels.mask) << c.where;
        TiledTextCanvas fresh(GetParam());
        const TextPixels expected = reckonedPixels(fresh.canvas, text, c.pen, c.interval);
        EXPECT_TRUE(wholePixels.image == expected.image) << c.where;
        EXPECT_TRUE(wholePixels.mask == expected.mask) << c.where;
        // Without this check, a pen position that put no ink on the canvas would let all the
        // comparisons pass.
        EXPECT_FALSE(wholePixels.image == blank.image) << c.where;

        // Taking characters back erases them from the before-state; the
        // glyph left last is whole again where its erased neighbour
        // overlapped it.
        for (const qsizetype n : {qsizetype(20), qsizetype(7), qsizetype(0)}) {
            typed.layout.SetCaret(int32_t(n));
            ASSERT_EQ(typed.layout.ViewOblique(text.left(n), c.interval), NoError) << c.where;
            TiledTextCanvas shorter(GetParam());
            // At n = 0 the reckoning adds no glyph, so the canvas must be back to its blank image
            // and full mask.
            const TextPixels expectedShorter = reckonedPixels(shorter.canvas, text.left(n), c.pen, c.interval);
            const TextPixels now = textPixels(typed.canvas);
            EXPECT_TRUE(now.image == expectedShorter.image) << c.where << " cut to " << n;
            EXPECT_TRUE(now.mask == expectedShorter.mask) << c.where << " cut to " << n;
        }
    }
}

TEST_P(TextGlyphWriteTest, TypingGoesOnAfterAGlyphTheFontLacks)
{
    // Glyph a covers x 471 to 483 and b 480 to 492, so both the tile edge and the overlap fall
    // within a.
    const QPoint pen(470, 484);
    TiledTextCanvas typed(GetParam());
    typed.layout.P1 = pen;
    typed.layout.P2 = pen + QPoint(100, 0);
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("ab")}) {
        typed.layout.SetCaret(int32_t(text.size()));
        ASSERT_EQ(typed.layout.ViewOblique(text, 0), NoError);
    }
    typed.layout.SetCaret(3);
    EXPECT_EQ(typed.layout.ViewOblique(QStringLiteral("ab") + QChar(0xFFFF), 0), WarnNoGlyphOutline);
    // The failed character must leave no entry behind, while the two glyphs before it stay
    // rendered and usable for the next call.
    ASSERT_EQ(typed.layout.GlyphList.size(), 2u);
    for (const auto& glyph : typed.layout.GlyphList) {
        ASSERT_TRUE(glyph);
        EXPECT_TRUE(glyph->Rendered);
    }
    // The failed character is replaced by one the font has, then taken back.
    typed.layout.SetCaret(3);
    ASSERT_EQ(typed.layout.ViewOblique(QStringLiteral("abc"), 0), NoError);
    TiledTextCanvas fresh(GetParam());
    const TextPixels expected = reckonedPixels(fresh.canvas, QStringLiteral("abc"), pen, 0);
    TextPixels now = textPixels(typed.canvas);
    EXPECT_TRUE(now.image == expected.image);
    EXPECT_TRUE(now.mask == expected.mask);
    // Dropping b and c together must restore a in columns 480 to 483, which b had shared.
    typed.layout.SetCaret(1);
    ASSERT_EQ(typed.layout.ViewOblique(QStringLiteral("a"), 0), NoError);
    now = textPixels(typed.canvas);
    const TextPixels expectedShorter = reckonedPixels(fresh.canvas, QStringLiteral("a"), pen, 0);
    EXPECT_TRUE(now.image == expectedShorter.image);
    EXPECT_TRUE(now.mask == expectedShorter.mask);
}

// Only typed and whole are compared here, because the reckoning advances along x alone and cannot
// follow a circle.
TEST_P(TextGlyphWriteTest, CircleTypingRendersOneGlyphEachAndGivesTheWholeTextsPixels)
{
    const QString text = QStringLiteral("Round the corner");
    TiledTextCanvas typed(GetParam());
    TiledTextCanvas whole(GetParam());
    for (TiledTextCanvas* t : {&typed, &whole}) {
        t->layout.P2 = {470, 470};
        t->layout.P1 = {530, 470};
    }
    for (qsizetype n = 1; n <= text.size(); ++n) {
        const int before = typed.glyphs.Renders;
        typed.layout.SetCaret(int32_t(n));
        ASSERT_EQ(typed.layout.ViewCircle(text.left(n), 1), NoError);
        EXPECT_EQ(typed.glyphs.Renders, before + 1) << n;
    }
    whole.layout.SetCaret(int32_t(text.size()));
    ASSERT_EQ(whole.layout.ViewCircle(text, 1), NoError);
    const TextPixels typedPixels = textPixels(typed.canvas), wholePixels = textPixels(whole.canvas);
    EXPECT_TRUE(typedPixels.image == wholePixels.image);
    EXPECT_TRUE(typedPixels.mask == wholePixels.mask);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextGlyphWriteTest, ::testing::Values(8, 24));

} // namespace
