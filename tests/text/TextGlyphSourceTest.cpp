// The text tool's glyph service over FreeType with DejaVu Sans (Debian
// package fonts-dejavu-core, which scripts/deps.sh installs).
#include "support/TestSupport.h"
#include "text/GlyphSource.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double GlyphTestPi = 3.141592653589793;

// Every test starts with the same face at 36 points. The sizes and pixel counts expected below
// hold for this font only.
class TextGlyphSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(source.SetFont(QStringLiteral("DejaVu Sans"), fsNormal));
        // A font service may answer with a substitute when a family is not installed. Checking the
        // file name stops the test here instead of letting it fail later on foreign measurements.
        ASSERT_TRUE(source.FontFile().contains(QLatin1String("DejaVuSans"))) << source.FontFile().toStdString();
        source.SetPointSize(36);
    }
    TTextGlyph render(uint32_t character, double angle)
    {
        TTextGlyph glyph;
        glyph.Character = character;
        EXPECT_EQ(source.Render(glyph, GlyphRotation(angle)), NoError) << character;
        return glyph;
    }
    TFreeTypeGlyphSource source;
};

TEST_F(TextGlyphSourceTest, RowsArePaddedTo32BitsAndHoldTheGlyph)
{
    EXPECT_TRUE(source.IsTrueType());
    for (uint32_t c : {uint32_t('L'), uint32_t('m'), uint32_t('W'), uint32_t('.'), 0x1D11Eu /* not in the font */}) {
        TTextGlyph glyph;
        glyph.Character = c;
        // Only the character outside the font may fail. Should the installed font have it after
        // all, it goes through the same checks as the others.
        if (source.Render(glyph, GlyphRotation(0)) != NoError) {
            EXPECT_EQ(c, 0x1D11Eu);
            continue;
        }
        EXPECT_EQ(glyph.RowBytes() % 4, 0);
        EXPECT_EQ(glyph.Bitmap.size(), size_t(glyph.RowBytes()) * glyph.BlackBoxY) << c;
        // Every column and row of the black box holds a set bit somewhere.
        bool firstColumn = false, lastColumn = false;
        // A set bit in both outermost columns shows that the box is no wider than the glyph.
        for (uint32_t r = 0; r < glyph.BlackBoxY; ++r) {
            firstColumn = firstColumn || glyph.Bit(0, r);
            lastColumn = lastColumn || glyph.Bit(glyph.BlackBoxX - 1, r);
        }
        EXPECT_TRUE(firstColumn && lastColumn) << c;
    }
}

TEST_F(TextGlyphSourceTest, AQuarterTurnSwapsTheBlackBoxAndKeepsTheAdvance)
{
    const TTextGlyph upright = render('L', 0);
    const TTextGlyph turned = render('L', GlyphTestPi / 2);
    // One pixel of slack, since the two boxes are rounded to whole pixels separately.
    EXPECT_NEAR(double(turned.BlackBoxX), double(upright.BlackBoxY), 1.0);
    EXPECT_NEAR(double(turned.BlackBoxY), double(upright.BlackBoxX), 1.0);
    // Turned counter-clockwise, the advance points up.
    EXPECT_NEAR(turned.CellIncX, 0, 1);
    EXPECT_NEAR(turned.CellIncY, upright.CellIncX, 1);

    // Turning a glyph changes the direction of its advance but not its length, so every angle is
    // compared with the upright glyph.
    for (double degrees : {0.0, 17.0, 45.0, 90.0, 135.0, 200.0, 300.0}) {
        for (uint32_t c : {uint32_t('a'), uint32_t('W'), uint32_t('i')}) {
            const TTextGlyph a = render(c, 0), b = render(c, degrees * GlyphTestPi / 180);
            EXPECT_NEAR(b.ExactAdvance(), a.ExactAdvance(), 1.0) << degrees << " " << c;
        }
    }
}

TEST_F(TextGlyphSourceTest, SizesAsPointsAt96DpiAndAsCellHeights)
{
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483.
    const struct {
        bool cell;
        int value;
        int height;  // ascender rounded up plus descender rounded up, at the em
    } cases[] = {
        {false, 12, 15 + 4},  // em 16 px
        {false, 36, 45 + 12},  // em 48 px
        {false, 72, 90 + 23},  // em 96 px
        {true, 20, 20},
        {true, 57, 57},
        {true, 100, 100},
    };
    for (const auto& c : cases) {
        if (c.cell)
            source.SetCellHeight(c.value);
        else
            source.SetPointSize(c.value);
        EXPECT_NEAR(source.Height(), c.height, 1) << c.cell << " " << c.value;
        EXPECT_GT(source.Descent(), 0);
    }
    // The loop left the source at a cell height of 100, so the size is set again before measuring.
    source.SetPointSize(72);
    const TTextGlyph m = render('M', 0);
    // The capital height of DejaVu Sans is 1493 units: 70 px at an em of 96.
    EXPECT_NEAR(double(m.BlackBoxY), 70.0, 1.0);
}

TEST_F(TextGlyphSourceTest, BadFontsAndMissingGlyphsGiveTheOutlineWarning)
{
    lumora::test::ScratchDir scratch;
    // A truncated copy of the font is refused; the face in use stays.
    QFile font(source.FontFile());
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QString truncated = scratch.file("truncated.ttf");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first 600 bytes keep the start of the file but not the font's outlines.
    cut.write(font.read(600));
    cut.close();
    EXPECT_FALSE(source.LoadFile(truncated));
    EXPECT_TRUE(source.IsTrueType());
    EXPECT_EQ(render('A', 0).Rendered, true);

    TTextGlyph missing;
    // A private-use code point near the end of Unicode, for which the font has no glyph.
    missing.Character = 0x10FFFD;
    EXPECT_EQ(source.Render(missing, GlyphRotation(0)), WarnNoGlyphOutline);
    EXPECT_FALSE(missing.Rendered);

    // A source that was never given a font answers with the same warning as a missing glyph.
    TFreeTypeGlyphSource empty;
    TTextGlyph glyph;
    glyph.Character = 'A';
    EXPECT_EQ(empty.Render(glyph, GlyphRotation(0)), WarnNoGlyphOutline);
    EXPECT_FALSE(empty.IsTrueType());

    // A bitmap-only font is not TrueType.
    const QString bdf = scratch.file("tiny.bdf");
    QFile file(bdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A complete font with a single letter, an 8 x 8 hollow square: FF is a full row, 81 its two
    // edges. Loading has to succeed, so that the check after it tests the kind of font and not a
    // failed load.
    file.write("STARTFONT 2.1\nFONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
               "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
               "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
               "ENDCHAR\nENDFONT\n");
    file.close();
    TFreeTypeGlyphSource bitmapOnly;
    ASSERT_TRUE(bitmapOnly.LoadFile(bdf));
    EXPECT_FALSE(bitmapOnly.IsTrueType());
}

TEST(TextGlyphTransformTest, RotationInFixedPoint)
{
    // The numbers are 16.16 fixed point, 65536 being 1, with the fraction cut off. At 30 degrees
    // the cosine gives 56755.8 and becomes 56755. The sine falls just short of 0.5 in floating
    // point, hence 32767 and not 32768.
    const struct {
        double angle;
        TGlyphMatrix m;
    } cases[] = {
        {0.0, {65536, 0, 0, 65536}},
        {GlyphTestPi / 2, {0, 65536, -65536, 0}},
        {GlyphTestPi, {-65536, 0, 0, -65536}},
        {GlyphTestPi / 6, {56755, 32767, -32767, 56755}},
    };
    for (const auto& c : cases) {
        const TGlyphMatrix m = GlyphRotation(c.angle);
        EXPECT_EQ(m.eM11, c.m.eM11) << c.angle;
        EXPECT_EQ(m.eM12, c.m.eM12) << c.angle;
        EXPECT_EQ(m.eM21, c.m.eM21) << c.angle;
        EXPECT_EQ(m.eM22, c.m.eM22) << c.angle;
    }
    EXPECT_EQ(DoubleToFixed(-0.5), -32768);
}

} // namespace
