// Glyphs written into a canvas of several tiles: a live text typed character
// by character gives the pixels of the same text laid at once and of an
// independent per-bit reckoning, across tile edges and the image's edge,
// with glyphs that overlap their neighbours.
#include "pens/DrawTestCanvas.h"

#include "imaging/HistoryData.h"
#include "text/TextLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using drawtest::TestCanvas;

// Each glyph inks columns 1 to 13 from its pen and the next pen is 9 further on, so at interval 0
// the last four columns share their place with the next glyph.
constexpr int32_t PatternWidth = 13, PatternHeight = 11, PatternOriginX = 1, PatternOriginY = 9, PatternAdvance = 9;

// A fixed function of character, column and row that sets about two bits in three. The glyph
// source and the reckoning both ask it, so they agree on the shape without sharing any code that
// places pixels.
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
        // Counted before the test for the missing character, so a failed attempt counts as well.
        ++Renders;
        if (glyph.Character == 0xFFFF)
            return WarnNoGlyphOutline;
        glyph.BlackBoxX = PatternWidth;
        glyph.BlackBoxY = PatternHeight;
        glyph.OriginX = PatternOriginX;
        glyph.OriginY = PatternOriginY;
        glyph.CellIncX = PatternAdvance;
        glyph.CellIncY = 0;
        // Asked only after the black box is set, since the length of a row follows from its width.
        const size_t rowBytes = size_t(glyph.RowBytes());
        glyph.Bitmap.assign(rowBytes * PatternHeight, 0);
        // The leftmost column is the highest bit of a byte: column 10 is bit 0x20 of the row's
        // second byte.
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
    // The tile corner lies at (480, 480), which leaves a strip 220 wide at the right and 40 high
    // at the bottom. The layout points at the canvas and glyphs beside it, so the object must stay
    // where it was built.
    explicit TiledTextCanvas(int bpp) : canvas(bpp, 700, 520)
    {
        // All mask bits set means nothing is drawn yet. Inked pixels clear theirs.
        drawtest::paint(canvas.LayerMask(), [&](int32_t, uint8_t* row) {
            std::memset(row, 0xFF, drawtest::rowBytes(canvas.LayerMask()));
        });
        // The history entry has to exist before the layout is set up: its image and mask are the
        // before-state from which erased glyphs are restored.
        EXPECT_TRUE(canvas.History->Push(hkImage, TileRect {}));
        THistoryData* entry = canvas.History->CurrentLayerEntry();
        layout.Source = &glyphs;
        layout.Canvas = TTextCanvas {&canvas.Image(), &canvas.LayerMask(), entry->Image, entry->LayerMask};
        // At 8 bits the low byte, 9, is the index expected in the image. At 24 bits the expected
        // bytes of a pixel are 33, 66, 99 in that order.
        layout.Colour = bpp == 8 ? 0x01000009u : 0x00336699u;
    }
    TestCanvas canvas;
    PatternGlyphs glyphs;
    TTextLayout layout;
};

struct TextPixels {
    drawtest::Bytes image, mask;
};

// Copies the pixels out, so a snapshot stays as it is while the canvas is drawn on.
TextPixels textPixels(TestCanvas& canvas)
{
    return {drawtest::pixels(canvas.Image()), drawtest::pixels(canvas.LayerMask())};
}

// Sets the glyphs of a straight left-to-right text from its character at
// from on, bit by bit from the glyph pattern, into out.
void reckonOnto(TextPixels& out, TestCanvas& canvas, const QString& text, QPoint pen, int32_t interval, qsizetype from = 0)
{
    const size_t imageRow = drawtest::rowBytes(canvas.Image()), maskRow = drawtest::rowBytes(canvas.LayerMask());
    const bool eightBit = canvas.Bpp == 8;
    // Skipped characters are counted at the new interval, not at the one they were laid with. From
    // 3 at interval 3 starts 3 * (3 + 9) = 36 pixels after the pen.
    int32_t x = pen.x() + int32_t(from) * (interval + PatternAdvance);
    for (const QChar c : text.mid(from)) {
        for (int32_t r = 0; r < PatternHeight; ++r)
            for (int32_t col = 0; col < PatternWidth; ++col) {
                // OriginY counts upwards from the base line to the glyph's top row: a pen at y =
                // 484 inks rows 475 to 485, across the tile edge at 480.
                const int32_t px = x + PatternOriginX + col, py = pen.y() - PatternOriginY + r;
                if (!patternBit(c.unicode(), col, r) || px < 0 || py < 0 || px >= canvas.Width || py >= canvas.Height)
                    continue;
                // The mask holds a byte for each pixel at 8 bits and a single bit at 24, highest
                // bit first. Pixel 10 is then bit 0x20 of byte 1, and only that bit may be
                // cleared.
                if (eightBit) {
                    out.image[size_t(py) * imageRow + size_t(px)] = 9;
                    out.mask[size_t(py) * maskRow + size_t(px)] = 0;
                } else {
                    uint8_t* p = out.image.data() + size_t(py) * imageRow + size_t(px) * 3;
                    p[0] = 0x33, p[1] = 0x66, p[2] = 0x99;
                    out.mask[size_t(py) * maskRow + size_t(px >> 3)] &= uint8_t(~(0x80u >> (px & 7)));
                }
            }
        // The pen moves on for clipped glyphs too, or a text that starts left of the image would
        // come in at the wrong place.
        x += interval + PatternAdvance;
    }
}

// The image and mask a straight left-to-right text gives on the blank canvas.
TextPixels reckonedPixels(TestCanvas& canvas, const QString& text, QPoint pen, int32_t interval)
{
    // Works on a copy and leaves the canvas blank, so one fresh canvas can serve several
    // reckonings.
    TextPixels out = textPixels(canvas);
    reckonOnto(out, canvas, text, pen, interval);
    return out;
}

// The parameter is the canvas's bits per pixel.
class TextGlyphWriteTest : public ::testing::TestWithParam<int> {};

TEST_P(TextGlyphWriteTest, TypingRendersOneGlyphEachAndGivesTheWholeTextsPixels)
{
    const QString text = QStringLiteral("Tiles meet here, edges too");
    // Each case cuts the text differently. At y = 525 the glyphs cover rows 516 to 526 of an image
    // 520 high, so four rows show. At y = 5 they start at row -4 and lose their first four. From x
    // = 640 with interval -1 the pens are 8 apart, and the ninth glyph begins at column 705, past
    // the edge at 700.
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
            t->layout.P1 = c.pen;
            // Gives the direction only: the text is longer than these 100 pixels and is still
            // expected in full.
            t->layout.P2 = c.pen + QPoint(100, 0);
        }
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const int before = typed.glyphs.Renders;
            // The caret is set for the new text before the text is laid. The same order holds in
            // every test here.
            typed.layout.SetCaret(int32_t(n));
            ASSERT_EQ(typed.layout.ViewOblique(text.left(n), c.interval), NoError) << c.where;
            // Each key may render the new glyph only. Laying the whole text again would raise the
            // count by n.
            EXPECT_EQ(typed.glyphs.Renders, before + 1) << c.where << " at " << n;
        }
        whole.layout.SetCaret(int32_t(text.size()));
        ASSERT_EQ(whole.layout.ViewOblique(text, c.interval), NoError) << c.where;
        EXPECT_EQ(whole.glyphs.Renders, int(text.size())) << c.where;

        const TextPixels typedPixels = textPixels(typed.canvas), wholePixels = textPixels(whole.canvas);
        EXPECT_TRUE(typedPixels.image == wholePixels.image) << c.where;
        EXPECT_TRUE(typedPixels.mask == wholePixels.mask) << c.where;
        TiledTextCanvas fresh(GetParam());
        // The reckoning shares no layout code with the other two, so it catches a fault that
        // typing and laying at once have in common.
        const TextPixels expected = reckonedPixels(fresh.canvas, text, c.pen, c.interval);
        EXPECT_TRUE(wholePixels.image == expected.image) << c.where;
        EXPECT_TRUE(wholePixels.mask == expected.mask) << c.where;
        // Guards against all the comparisons above passing because nothing was drawn.
        EXPECT_FALSE(wholePixels.image == blank.image) << c.where;

        // Taking characters back erases them from the before-state; the
        // glyph left last is whole again where its erased neighbour
        // overlapped it.
        for (const qsizetype n : {qsizetype(20), qsizetype(7), qsizetype(0)}) {
            // Cut to 20, to 7 and then to nothing, on the same canvas. The last round must bring
            // back the blank image and mask.
            typed.layout.SetCaret(int32_t(n));
            ASSERT_EQ(typed.layout.ViewOblique(text.left(n), c.interval), NoError) << c.where;
            TiledTextCanvas shorter(GetParam());
            const TextPixels expectedShorter = reckonedPixels(shorter.canvas, text.left(n), c.pen, c.interval);
            const TextPixels now = textPixels(typed.canvas);
            EXPECT_TRUE(now.image == expectedShorter.image) << c.where << " cut to " << n;
            EXPECT_TRUE(now.mask == expectedShorter.mask) << c.where << " cut to " << n;
        }
    }
}

TEST_P(TextGlyphWriteTest, TypingGoesOnAfterAGlyphTheFontLacks)
{
    const QPoint pen(470, 484);
    TiledTextCanvas typed(GetParam());
    typed.layout.P1 = pen;
    typed.layout.P2 = pen + QPoint(100, 0);
    for (const QString& text : {QStringLiteral("a"), QStringLiteral("ab")}) {
        typed.layout.SetCaret(int32_t(text.size()));
        ASSERT_EQ(typed.layout.ViewOblique(text, 0), NoError);
    }
    typed.layout.SetCaret(3);
    // The warning concerns the new character alone: the two glyphs already laid must stay in the
    // list, rendered.
    EXPECT_EQ(typed.layout.ViewOblique(QStringLiteral("ab") + QChar(0xFFFF), 0), WarnNoGlyphOutline);
    ASSERT_EQ(typed.layout.GlyphList.size(), 2u);
    for (const auto& glyph : typed.layout.GlyphList) {
        ASSERT_TRUE(glyph);
        EXPECT_TRUE(glyph->Rendered);
    }
    // The failed character is replaced by one the font has, then taken back.
    typed.layout.SetCaret(3);
    ASSERT_EQ(typed.layout.ViewOblique(QStringLiteral("abc"), 0), NoError);
    TiledTextCanvas fresh(GetParam());
    // The failed attempt must leave no trace, so the result equals "abc" laid on a blank canvas.
    const TextPixels expected = reckonedPixels(fresh.canvas, QStringLiteral("abc"), pen, 0);
    TextPixels now = textPixels(typed.canvas);
    EXPECT_TRUE(now.image == expected.image);
    EXPECT_TRUE(now.mask == expected.mask);
    // Taking back two characters at once shows that the list still matches the pixels after the
    // failure.
    typed.layout.SetCaret(1);
    ASSERT_EQ(typed.layout.ViewOblique(QStringLiteral("a"), 0), NoError);
    now = textPixels(typed.canvas);
    const TextPixels expectedShorter = reckonedPixels(fresh.canvas, QStringLiteral("a"), pen, 0);
    EXPECT_TRUE(now.image == expectedShorter.image);
    EXPECT_TRUE(now.mask == expectedShorter.mask);
}

// The interval changed between two keys: the glyphs laid stay, the next one
// stands where the new interval puts it.
TEST_P(TextGlyphWriteTest, AChangedIntervalTakesEffectAtTheNextCharacter)
{
    const QPoint pen(440, 484);
    TiledTextCanvas typed(GetParam());
    typed.layout.P1 = pen;
    typed.layout.P2 = pen + QPoint(100, 0);
    // Positions follow the interval of the key that laid the glyph. "d", the fourth, stands at 440
    // + 3 * 12 = 476 where interval 0 would give 467, and "f" at 440 + 5 * 10 = 490, only two
    // pixels after "e" at 488.
    const struct {
        const char* text;
        int32_t interval;
    } keys[] = {{"a", 0}, {"ab", 0}, {"abc", 0}, {"abcd", 3}, {"abcde", 3}, {"abcdef", 1}};
    for (const auto& key : keys) {
        typed.layout.SetCaret(int32_t(std::strlen(key.text)));
        ASSERT_EQ(typed.layout.ViewOblique(QString::fromLatin1(key.text), key.interval), NoError) << key.text;
    }
    TiledTextCanvas fresh(GetParam());
    TextPixels expected = reckonedPixels(fresh.canvas, QStringLiteral("abc"), pen, 0);
    reckonOnto(expected, fresh.canvas, QStringLiteral("abcde"), pen, 3, 3);
    reckonOnto(expected, fresh.canvas, QStringLiteral("abcdef"), pen, 1, 5);
    const TextPixels now = textPixels(typed.canvas);
    EXPECT_TRUE(now.image == expected.image);
    EXPECT_TRUE(now.mask == expected.mask);
    // The cursor stands after the sixth glyph: six advances and intervals of 1.
    EXPECT_EQ(typed.layout.CursorStart, QPoint(pen.x() + 6 * (PatternAdvance + 1), pen.y() + 2));
}

// Edits of a live text along slanted base lines (the pens are not whole
// pixels) end in the pixels and the cursor of the final text laid at once.
TEST_P(TextGlyphWriteTest, EditsAlongASlantedLineGiveTheWholeTextsPixelsAndCursor)
{
    // One edit as the state it leaves: the whole text, the caret and the interval. Two steps with
    // the same text are a move of the caret or a change of interval.
    struct Step {
        const char* text;
        int32_t caret;
        int32_t interval;
    };
    // The line goes 240 right and 170 up over a length of 294, so an advance of 9 moves the pen
    // 7.3 right and 5.2 up. Rounding such pens differently in an edit and in a full layout would
    // show as a shifted glyph.
    const QPoint crossing(400, 520), crossingEnd(640, 350);
    const struct {
        const char* what;
        QPoint p1, p2;
        std::vector<Step> steps;
    } cases[] = {
        {"typed across the tiles", crossing, crossingEnd,
            {{"S", 1, 1}, {"Sl", 2, 1}, {"Sla", 3, 1}, {"Slan", 4, 1}, {"Slant", 5, 1}, {"Slante", 6, 1},
                {"Slanted", 7, 1}}},
        {"a character put in the middle, then typing on and taking back", crossing, crossingEnd,
            {{"a", 1, 0}, {"ab", 2, 0}, {"abc", 3, 0}, {"abcd", 4, 0}, {"abcd", 2, 0}, {"abXcd", 3, 0},
                {"abXcd", 5, 0}, {"abXcde", 6, 0}, {"abXcdef", 7, 0}, {"abXcde", 6, 0}, {"abXcdeg", 7, 0}}},
        {"a selected character typed over, the caret staying after it", crossing, crossingEnd,
            {{"a", 1, 0}, {"ab", 2, 0}, {"abc", 3, 0}, {"abcd", 4, 0}, {"abcd", 2, 0}, {"aXcd", 2, 0},
                {"aXcde", 5, 0}}},
        {"the interval changed and the text laid again", crossing, crossingEnd,
            {{"a", 1, 0}, {"ab", 2, 0}, {"abc", 3, 0}, {"abc", 0, 3}, {"abc", 3, 3}, {"abcd", 4, 3},
                {"abcde", 5, 3}}},
        {"a character the font lacks, replaced", crossing, crossingEnd,
            {{"a", 1, 2}, {"ab", 2, 2}, {"ab\xEF\xBF\xBF", 3, 2}, {"abc", 3, 2}, {"abcd", 4, 2}}},
        {"running out of the image at the right", {640, 40}, {700, 10},
            {{"r", 1, 1}, {"ru", 2, 1}, {"run", 3, 1}, {"runs", 4, 1}, {"runs ", 5, 1}, {"runs o", 6, 1},
                {"runs ou", 7, 1}, {"runs out", 8, 1}, {"runs ou", 7, 1}, {"runs out", 8, 1}}},
        {"upwards from the bottom edge", {470, 515}, {475, 300},
            {{"u", 1, 0}, {"up", 2, 0}, {"upw", 3, 0}, {"upwa", 4, 0}, {"upwar", 5, 0}, {"upwa", 4, 0},
                {"upwar", 5, 0}, {"upward", 6, 0}}},
    };
    for (const auto& c : cases) {
        TiledTextCanvas typed(GetParam());
        // All steps of a case go to one layout, so each edit works on what the earlier ones left,
        // including a failed one.
        for (const Step& step : c.steps) {
            const QString text = QString::fromUtf8(step.text);
            typed.layout.P1 = c.p1;
            typed.layout.P2 = c.p2;
            typed.layout.SetCaret(step.caret);
            const TMessageCode code = typed.layout.ViewOblique(text, step.interval);
            // The bytes EF BF BF are U+FFFF in UTF-8, the character PatternGlyphs refuses. Only
            // steps that hold it may give the warning.
            EXPECT_EQ(code, text.contains(QChar(0xFFFF)) ? WarnNoGlyphOutline : NoError) << c.what << ": " << step.text;
        }
        const Step& last = c.steps.back();
        TiledTextCanvas whole(GetParam());
        whole.layout.P1 = c.p1;
        whole.layout.P2 = c.p2;
        // The caret has to match the last step, as the cursor is compared below and not just the
        // pixels.
        whole.layout.SetCaret(last.caret);
        ASSERT_EQ(whole.layout.ViewOblique(QString::fromUtf8(last.text), last.interval), NoError) << c.what;

        const TextPixels typedPixels = textPixels(typed.canvas), wholePixels = textPixels(whole.canvas);
        EXPECT_TRUE(typedPixels.image == wholePixels.image) << c.what;
        EXPECT_TRUE(typedPixels.mask == wholePixels.mask) << c.what;
        EXPECT_EQ(typed.layout.CursorStart, whole.layout.CursorStart) << c.what;
        EXPECT_EQ(typed.layout.CursorEnd, whole.layout.CursorEnd) << c.what;
        EXPECT_EQ(typed.layout.CursorVisible, whole.layout.CursorVisible) << c.what;
    }
}

TEST_P(TextGlyphWriteTest, CircleTypingRendersOneGlyphEachAndGivesTheWholeTextsPixels)
{
    const QString text = QStringLiteral("Round the corner");
    TiledTextCanvas typed(GetParam());
    TiledTextCanvas whole(GetParam());
    for (TiledTextCanvas* t : {&typed, &whole}) {
        // The two points lie on either side of the tile edge at x = 480, 60 pixels apart.
        t->layout.P2 = {470, 470};
        t->layout.P1 = {530, 470};
    }
    for (qsizetype n = 1; n <= text.size(); ++n) {
        const int before = typed.glyphs.Renders;
        typed.layout.SetCaret(int32_t(n));
        ASSERT_EQ(typed.layout.ViewCircle(text.left(n), 1), NoError);
        // As on a straight line, a new character must not cause the earlier ones to be rendered
        // again.
        EXPECT_EQ(typed.glyphs.Renders, before + 1) << n;
    }
    whole.layout.SetCaret(int32_t(text.size()));
    ASSERT_EQ(whole.layout.ViewCircle(text, 1), NoError);
    TextPixels typedPixels = textPixels(typed.canvas), wholePixels = textPixels(whole.canvas);
    EXPECT_TRUE(typedPixels.image == wholePixels.image);
    EXPECT_TRUE(typedPixels.mask == wholePixels.mask);

    // The fifth character selected and typed over: the caret stays after it.
    QString changed = text;
    changed[4] = QLatin1Char('X');
    // The text is laid once more unchanged with the caret at 5, as selecting the character would
    // do. The next call then has the same length and the same caret, so the changed character
    // itself is the only sign of the edit.
    typed.layout.SetCaret(5);
    ASSERT_EQ(typed.layout.ViewCircle(text, 1), NoError);
    typed.layout.SetCaret(5);
    ASSERT_EQ(typed.layout.ViewCircle(changed, 1), NoError);
    TiledTextCanvas replaced(GetParam());
    replaced.layout.P2 = {470, 470};
    replaced.layout.P1 = {530, 470};
    replaced.layout.SetCaret(5);
    ASSERT_EQ(replaced.layout.ViewCircle(changed, 1), NoError);
    // From here wholePixels holds the changed text laid at once on a canvas of its own.
    typedPixels = textPixels(typed.canvas), wholePixels = textPixels(replaced.canvas);
    EXPECT_TRUE(typedPixels.image == wholePixels.image);
    EXPECT_TRUE(typedPixels.mask == wholePixels.mask);
}

// Runs every test at both depths. reckonOnto() knows just these two layouts and treats any depth
// but 8 as 24, so another value here needs a branch there.
INSTANTIATE_TEST_SUITE_P(Depths, TextGlyphWriteTest, ::testing::Values(8, 24));

} // namespace
