// The text tool's layouts on a small real canvas with a glyph source that
// draws every character as a 3 x 4 block, counting what it renders.
#include "pens/DrawTestCanvas.h"

#include "imaging/HistoryData.h"
#include "text/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drawtest::TestCanvas;

// Every character a full block 3 wide and 4 high, its top 4 above the base
// line and one to the right of the pen; the pen advances 6. U+FFFF is not in
// the font.
class BlockGlyphs : public IGlyphSource {
public:
    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix& matrix) override
    {
        ++Renders;
        LastMatrix = matrix;
        if (glyph.Character == 0xFFFF)
            return WarnNoGlyphOutline;
        glyph.BlackBoxX = 3;
        glyph.BlackBoxY = 4;
        glyph.OriginX = 1;
        glyph.OriginY = 4;
        glyph.CellIncX = 6;
        glyph.CellIncY = 0;
        glyph.Bitmap.assign(16, 0);
        for (int r = 0; r < 4; ++r)
            glyph.Bitmap[size_t(r) * 4] = 0xE0;
        glyph.Rendered = true;
        return NoError;
    }
    bool IsTrueType() const override { return true; }
    void SetPointSize(int) override {}
    void SetCellHeight(int) override {}
    int Height() const override { return 5; }
    int Descent() const override { return 1; }
    int CharWidth(uint32_t) override { return 6; }
    int Renders = 0;
    TGlyphMatrix LastMatrix;
};

class TextLayoutTest : public ::testing::TestWithParam<int> {
protected:
    TextLayoutTest() : canvas(GetParam(), 80, 60)
    {
        // The layer mask marks every pixel, so the text's clearing shows.
        drawtest::paint(canvas.LayerMask(), [&](int32_t, uint8_t* row) {
            std::memset(row, 0xFF, drawtest::rowBytes(canvas.LayerMask()));
        });
        EXPECT_TRUE(canvas.History->Push(hkImage, TileRect {}));
        THistoryData* entry = canvas.History->CurrentLayerEntry();
        layout.Source = &glyphs;
        layout.Canvas = TTextCanvas {&canvas.Image(), &canvas.LayerMask(), entry->Image, entry->LayerMask};
        layout.Colour = GetParam() == 8 ? 0x01000009u : 0x00336699u;
        ground = canvas.Pixel(0, 0);
    }
    uint32_t ink() const { return GetParam() == 8 ? 9u : 0x336699u; }
    bool masked(int32_t x, int32_t y)
    {
        const drawtest::Bytes all = drawtest::pixels(canvas.LayerMask());
        const size_t row = drawtest::rowBytes(canvas.LayerMask());
        if (GetParam() == 8)
            return all[size_t(y) * row + size_t(x)] != 0;
        return drawtest::bit(all.data() + size_t(y) * row, x);
    }
    // Typing: the text changes and the caret follows it.
    void type(const QString& text, int caret = -1)
    {
        layout.SetCaret(caret < 0 ? int32_t(text.size()) : caret);
        ASSERT_EQ(layout.ViewOblique(text, interval), NoError);
    }
    void expectBlock(int32_t left, int32_t top, bool inked)
    {
        for (int32_t y = top; y < top + 4; ++y)
            for (int32_t x = left; x < left + 3; ++x) {
                EXPECT_EQ(canvas.Pixel(x, y), inked ? ink() : ground) << x << "," << y;
                EXPECT_EQ(masked(x, y), !inked) << x << "," << y;
            }
    }
    TestCanvas canvas;
    BlockGlyphs glyphs;
    TTextLayout layout;
    int32_t interval = 2;
    uint32_t ground = 0;
};

TEST_P(TextLayoutTest, StraightTextLandsAtThePenAndErasingGivesTheImageBack)
{
    const struct {
        QPoint p1, p2;
        QPoint firstTopLeft, secondTopLeft;
    } cases[] = {
        {{10, 20}, {50, 20}, {11, 16}, {19, 16}},  // left to right
        {{10, 20}, {10, 20}, {11, 16}, {19, 16}},  // one point: to the right
        {{30, 50}, {30, 10}, {31, 46}, {31, 38}},  // upwards
    };
    for (const auto& c : cases) {
        layout.P1 = c.p1;
        layout.P2 = c.p2;
        type(QStringLiteral("ab"));
        expectBlock(c.firstTopLeft.x(), c.firstTopLeft.y(), true);
        expectBlock(c.secondTopLeft.x(), c.secondTopLeft.y(), true);
        // Deleting the last character erases its glyph only.
        type(QStringLiteral("a"));
        expectBlock(c.firstTopLeft.x(), c.firstTopLeft.y(), true);
        expectBlock(c.secondTopLeft.x(), c.secondTopLeft.y(), false);
        type(QString());
        expectBlock(c.firstTopLeft.x(), c.firstTopLeft.y(), false);
        EXPECT_TRUE(layout.GlyphList.empty());
    }
}

TEST_P(TextLayoutTest, OnlyChangedGlyphsAreRenderedAndTheCursorFollowsTheCaret)
{
    layout.P1 = {10, 20};
    layout.P2 = {60, 20};
    type(QStringLiteral("a"));
    type(QStringLiteral("ab"));
    type(QStringLiteral("abc"));
    EXPECT_EQ(glyphs.Renders, 3);
    // The cursor stands after the third glyph: pen 10 + 3 x 8, one below the
    // base line up to four above it.
    EXPECT_EQ(layout.CursorStart, QPoint(34, 21));
    EXPECT_EQ(layout.CursorEnd, QPoint(34, 16));

    // The caret moves back one: the glyphs from there are laid again, the
    // cursor moves back one advance plus the interval.
    type(QStringLiteral("abc"), 2);
    EXPECT_EQ(layout.CursorStart, QPoint(26, 21));
    expectBlock(27, 16, true);
    // A character typed there renders only itself; the last glyph moves on.
    const int before = glyphs.Renders;
    type(QStringLiteral("abXc"), 3);
    EXPECT_EQ(glyphs.Renders, before + 1);
    expectBlock(27, 16, true);
    expectBlock(35, 16, true);
    EXPECT_EQ(layout.GlyphList.size(), 4u);
    for (const auto& g : layout.GlyphList)
        EXPECT_TRUE(g->Rendered);
}

TEST_P(TextLayoutTest, TextBeyondTheEdgeIsClippedAndHidesTheCursor)
{
    layout.P1 = {72, 3};
    layout.P2 = {90, 3};
    type(QStringLiteral("abcd"));
    EXPECT_EQ(canvas.Pixel(73, 0), ink());
    EXPECT_EQ(canvas.Pixel(75, 2), ink());
    EXPECT_EQ(canvas.Pixel(76, 2), ground);
    EXPECT_EQ(canvas.Pixel(73, 3), ground);
    EXPECT_FALSE(layout.CursorVisible);
    type(QString());
    EXPECT_EQ(canvas.Pixel(73, 0), ground);
    EXPECT_TRUE(masked(73, 0));
}

TEST_P(TextLayoutTest, AGlyphTheFontLacksStopsTheLayoutAndKeepsTheList)
{
    layout.P1 = {10, 20};
    layout.P2 = {60, 20};
    type(QStringLiteral("ab"));
    layout.SetCaret(3);
    EXPECT_EQ(layout.ViewOblique(QStringLiteral("ab") + QChar(0xFFFF), interval), WarnNoGlyphOutline);
    EXPECT_EQ(layout.GlyphList.size(), 2u);
    // A surrogate pair is one glyph.
    EXPECT_EQ(SplitTextToGlyphs(QString::fromUcs4(U"a\U0001D11Eb")).size(), 3u);
    EXPECT_EQ(SplitTextToGlyphs(QString::fromUcs4(U"a\U0001D11Eb"))[1]->Character, 0x1D11Eu);
    EXPECT_EQ(SplitTextToGlyphs(QString::fromUcs4(U"a\U0001D11Eb"))[2]->Position, 4);
}

TEST_P(TextLayoutTest, CircleTextStopsBeforeItsStart)
{
    // Radius 20: each glyph turns (2 + 6) / 20 rad; 15 x 0.4 < 2 pi < 16 x 0.4.
    layout.P2 = {40, 30};
    layout.P1 = {60, 30};
    // The first glyph stands at the start, turned a quarter clockwise.
    layout.SetCaret(1);
    ASSERT_EQ(layout.ViewCircle(QStringLiteral("o"), interval), NoError);
    EXPECT_EQ(glyphs.LastMatrix.eM11, 0);
    EXPECT_EQ(glyphs.LastMatrix.eM12, -65536);
    expectBlock(61, 26, true);
    const QString text(20, QLatin1Char('o'));
    layout.SetCaret(20);
    ASSERT_EQ(layout.ViewCircle(text, interval), NoError);
    ASSERT_EQ(layout.GlyphList.size(), 20u);
    int drawn = 0;
    for (const auto& g : layout.GlyphList)
        drawn += g->Rendered ? 1 : 0;
    EXPECT_EQ(drawn, 15);
    expectBlock(61, 26, true);
    layout.SetCaret(0);
    ASSERT_EQ(layout.ViewCircle(QString(), interval), NoError);
    expectBlock(61, 26, false);
}

TEST_P(TextLayoutTest, CurveTextFollowsThePath)
{
    // One point writes nothing.
    EXPECT_EQ(layout.CurveTextOut(QStringLiteral("ab"), {{10, 20}}, interval, false), NoError);
    EXPECT_EQ(glyphs.Renders, 0);

    // A straight path to the right: like a straight layout from its start.
    QString shown;
    ASSERT_EQ(layout.CurveTextOut(QStringLiteral("ab"), {{10, 20}, {70, 20}}, interval, false, &shown), NoError);
    EXPECT_EQ(shown, QStringLiteral("ab"));
    // The middle of each block, whichever way the placement rounds.
    EXPECT_EQ(canvas.Pixel(12, 17), ink());
    EXPECT_EQ(canvas.Pixel(20, 17), ink());
    EXPECT_EQ(canvas.Pixel(16, 17), ground);
    EXPECT_EQ(glyphs.LastMatrix.eM11, 65536);

    // Right to left: turned upside down.
    ASSERT_EQ(layout.CurveTextOut(QStringLiteral("a"), {{60, 50}, {20, 50}}, interval, false), NoError);
    EXPECT_EQ(glyphs.LastMatrix.eM11, -65536);

    // Repeat fills the path: 60 px hold 8 glyphs of 8.
    ASSERT_EQ(layout.CurveTextOut(QStringLiteral("xy"), {{0, 40}, {60, 40}}, interval, true, &shown), NoError);
    EXPECT_EQ(shown, QStringLiteral("xyxyxyxyxyx"));  // the 8 that fit, x 1.41
    int written = 0;
    for (int32_t x = 0; x < 80; ++x)
        written += canvas.Pixel(x, 38) == ink() ? 1 : 0;
    EXPECT_EQ(written, 8 * 3);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextLayoutTest, ::testing::Values(8, 24));

TEST(TextPathTest, PointsAnglesAndExtrapolation)
{
    const std::vector<QPoint> path {{0, 0}, {30, 40}, {30, 40}, {60, 40}};
    const struct {
        double s;
        QPoint point;
    } points[] = {
        {0, {0, 0}},
        {25, {15, 20}},
        {50, {30, 40}},
        {65, {45, 40}},
        {80, {60, 40}},
        {90, {70, 40}},  // past the end: along the last segment
    };
    for (const auto& c : points)
        EXPECT_EQ(PathPointAt(path, c.s), c.point) << c.s;
    EXPECT_DOUBLE_EQ(PathLength(path), 80.0);
    EXPECT_EQ(PathPointAt({{7, 8}}, 12), QPoint(7, 8));

    const double pi = 3.141592653589793;
    const struct {
        std::vector<QPoint> path;
        double angle;
    } angles[] = {
        {{{0, 0}, {100, 0}}, 0.0},  // to the right
        {{{0, 100}, {0, 0}}, pi / 2},  // up the screen
        {{{100, 0}, {0, 0}}, pi},
        {{{0, 0}, {0, 100}}, 3 * pi / 2},
        {{{5, 5}}, pi},  // a point: no direction
    };
    for (const auto& c : angles) {
        double a = PathAngleAt(c.path, 0);
        if (a >= 2 * pi)
            a -= 2 * pi;
        EXPECT_NEAR(a, c.angle, 1e-12);
    }
}

} // namespace
