// Layout and painting of rich texts with DejaVu Sans (fonts-dejavu-core):
// the box, the baselines, glyphs along a path, the repaint extent and the
// glyphs on a picture.
#include "vector/RichTextLayout.h"
#include "vector/RichTextPainter.h"
#include "vector/TextEditor.h"
#include "vector/VecPainter.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A text typed at (100, 200) in 20-pixel DejaVu Sans; lines split at '\n'.
struct TypedText {
    // The editor is bound to the addresses of the list and the undo, so they are declared before
    // it and outlive it when the members are destroyed in reverse order.
    TVecList list;
    VQVectorUndo undo;
    TTextEditor editor;
    explicit TypedText(const QString& typed, int size = 20)
    {
        // The panel must be filled before BeginNew, because the new text is made from the panel's
        // face and size.
        editor.Panel.Face = QStringLiteral("DejaVu Sans");
        editor.Panel.Size = size;
        editor.Bind(&list, &undo, 0, {});
        editor.BeginNew(NewRichText(0, QPoint(100, 200), editor.Panel, true));
        editor.TypeText(typed);
    }
    TVecData& text() { return *editor.Current(); }
};

TEST(RichTextLayout, GlyphsMeasureWithTheirOwnFace)
{
    TypedText t("Wi");
    const GlyphRecord& w = *t.text().Words->GetChar(0);
    const GlyphRecord& i = *t.text().Words->GetChar(1);
    EXPECT_EQ(w.CellHeight, 20);
    EXPECT_GT(w.CellWidth, i.CellWidth);
    EXPECT_EQ(w.Advance, w.CellWidth * 4 / 5);
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483; "W"
    // advances 2025 units.
    const double em = 20.0 * 2048 / (1901 + 483);
    // The size sets the cell height, ascender plus descender, and not the em. For size 20 the em
    // is about 17.18 pixels, so "W" measures 16.99 and rounds to 17.
    EXPECT_EQ(w.CellWidth, int(2025 * em / 2048 + 0.5));
}

TEST(RichTextLayout, BoxOfEmptyOneLineAndSeveralLineTexts)
{
    TypedText empty("");
    // With no glyph to measure, the box is still one line height tall above the baseline but has
    // no width to the right of the typing point.
    const TileRect e = FitTextBox(empty.text()).Bounds;
    EXPECT_EQ(e.top, 200 - 20);
    EXPECT_EQ(e.right, 100);
    EXPECT_EQ(e.bottom, 200);

    TypedText one("ab");
    const auto& g = one.text().Words->Lines[0]->Glyphs;
    const TileRect o = one.text().Bounds;
    EXPECT_EQ(o.bottom, 200) << "one line ends at its baseline";
    // The right edge comes from the sum of the advances, not of the wider cell widths.
    EXPECT_EQ(o.right, int(100 + g[0]->Advance + g[1]->Advance));
    EXPECT_EQ(o.left, 100);

    TypedText two("ab\ncd\nef");
    TWordList& words = *two.text().Words;
    ASSERT_EQ(words.LineCount(), 3);
    // A line break is a glyph of its own and counts: 2 + 1 + 2 + 1 + 2 = 8.
    EXPECT_EQ(words.CharCount(), 8);
    EXPECT_EQ(two.text().Count, 8);
    // Baselines 200, 216, 232 (0.8 x 20 apart); 0.2 x 20 below the last.
    EXPECT_EQ(two.text().Bounds.bottom, 232 + 4);
    EXPECT_EQ(LineBaselineY(two.text(), 2, 1, 1, 200), 232);
    // Zoom scales only the distance between lines; the first baseline is taken as given. Two lines
    // down that is 200 + 2 x 16 x 2 = 264.
    EXPECT_EQ(LineBaselineY(two.text(), 2, 1, 2, 200), 264) << "zoomed in twice";
    for (int l = 0; l < 2; ++l)
        EXPECT_TRUE(IsLineBreak(*words.Lines[size_t(l)]->Glyphs.back())) << l;
    // A break is stored as the last glyph of the line it ends, so the last line has none.
    EXPECT_FALSE(IsLineBreak(*words.Lines[2]->Glyphs.back()));
}

TEST(RichTextLayout, PathTextStopsWhereThePathEnds)
{
    TypedText t("abc\ndefghij");
    TVecData path(0);
    path.Kind = VecBezier;
    path.Count = 1;
    path.ResizePoints(4);
    // A straight path of 40 pixels: room for a few glyphs only.
    path.Points = { { 0, 50 }, { 10, 50 }, { 30, 50 }, { 40, 50 } };
    // The extent checked below is taken from the path's bounds, so they have to match the new
    // points first.
    path.UpdateBounds();
    t.text().Words->Path = &path;
    LayoutTextOnPath(t.text());
    TWordList& words = *t.text().Words;
    const GlyphRecord& a = *words.GetChar(0);
    EXPECT_EQ(a.OnPath, 1);
    EXPECT_NEAR(a.PathX, a.Advance / 2.0, 0.5) << "half an advance into the path";
    EXPECT_NEAR(a.PathY, 50, 1e-6);
    EXPECT_NEAR(a.TangentX, 1, 1e-6);
    EXPECT_EQ(words.GetChar(3)->OnPath, 0) << "a line break is never placed";
    EXPECT_EQ(words.GetChar(10)->OnPath, 0) << "past the end of the path";
    // Glyphs that found room must advance strictly along the path and stay within its 40 pixels;
    // those marked as not on the path are skipped, since their positions mean nothing here.
    double x = 0;
    for (int i = 0; i < words.CharCount(); ++i) {
        const GlyphRecord& g = *words.GetChar(i);
        if (!g.OnPath)
            continue;
        EXPECT_GT(g.PathX, x) << i;
        EXPECT_LE(g.PathX, 40.0) << i;
        x = g.PathX;
    }
    // The repaint extent of a text on a path is the path's box widened by 60 pixels, not the
    // text's own box.
    const TileRect extent = GetObjectExtent(t.text());
    EXPECT_EQ(extent.left, path.Bounds.left - 60);
    EXPECT_EQ(extent.bottom, path.Bounds.bottom + 60);
    // The text holds a plain pointer to a local path that is destroyed before the text is, so the
    // link is cut here.
    t.text().Words->Path = nullptr;
}

TEST(RichTextLayout, RotatedBoxTurnsAboutTheCentre)
{
    TypedText t("ab");
    TVecData& text = t.text();
    text.Bounds = { 100, 180, 140, 200 };
    // The pivot is the box's lower left corner here, not its middle. Point 2, the lower right
    // corner (140, 200), turns to (100, 160), and point 0, the upper left corner (100, 180), turns
    // to (80, 200).
    text.TextCentre = QPoint(100, 200);
    text.TextAngle = 90;
    LayoutTextOnPath(text);
    // Counter-clockwise on the screen: the right edge goes up.
    EXPECT_NEAR(text.Points[2].x(), 100, 1e-9);
    EXPECT_NEAR(text.Points[2].y(), 160, 1e-9);
    EXPECT_NEAR(text.Points[0].x(), 80, 1e-9);
    // The extent encloses the turned corners: the box 40 wide and 20 high now stands 20 wide and
    // 40 high.
    const TileRect extent = GetObjectExtent(text);
    EXPECT_EQ(extent.left, 80);
    EXPECT_EQ(extent.top, 160);
    EXPECT_EQ(extent.bottom, 200);
}

TEST(RichTextLayout, SurrogatePairsStayOneGlyph)
{
    // The four UTF-8 bytes become two UTF-16 units. The literal is split before "b" because a hex
    // escape would otherwise take the b as another digit.
    const QString smile = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
    TypedText t(smile);
    TWordList& words = *t.text().Words;
    ASSERT_EQ(words.CharCount(), 3);
    // The flag is 2 for a glyph made of two units, and both units come back as its text.
    EXPECT_EQ(words.GetChar(1)->GlyphFlag, 2);
    EXPECT_EQ(GlyphText(*words.GetChar(1)), smile.mid(1, 2));
    // A pair whose first unit were 13 is still no line break.
    GlyphRecord pair;
    pair.GlyphFlag = 2;
    pair.Character = { 13, 0xDC00 };
    EXPECT_FALSE(IsLineBreak(pair));
    EXPECT_EQ(words.LineCount(), 1);
}

QImage paint(const TVecData& text, int zoomIn = 1, int zoomOut = 1)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TVecPaintSettings settings;
    settings.ZoomIn = zoomIn;
    settings.ZoomOut = zoomOut;
    TVecPainter(painter, settings).Draw(text);
    return image;
}

// Counts exact matches only. Blended edge pixels would be missed, which is why the painting tests
// switch smoothing off.
int count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(RichTextPainter, GlyphsPaintInTheirColourInsideTheBox)
{
    TypedText t("Ab");
    for (int i = 0; i < 2; ++i)
        t.text().Words->GetChar(i)->GlyphColor = 0x0000FF;  // red
    t.text().AntiAlias = 0;
    const QImage image = paint(t.text());
    // The glyph colour keeps red in its lowest byte while a QRgb keeps it in the third, so the two
    // constants differ for the same red.
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_GT(count(image, red), 40);
    const TileRect b = t.text().Bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == red) {
                // One pixel of slack on each side allows for rounding when the outlines are
                // filled.
                ASSERT_GE(x, b.left - 1);
                ASSERT_LE(x, b.right + 1);
                ASSERT_GE(y, b.top - 1);
                ASSERT_LE(y, b.bottom + 1);
            }
}

TEST(RichTextPainter, SelectedGlyphsShowWhiteOnBlack)
{
    TypedText t("Ab");
    t.text().AntiAlias = 0;
    t.editor.SelectRange(0, 1);
    const QImage image = paint(t.text());
    EXPECT_GT(count(image, qRgb(0, 0, 0)), 100);
    // The line height is 20 and the baseline 200, so the black box starts at 200 - 16 = 184: row
    // 186 is inside it and row 182 is above.
    EXPECT_EQ(image.pixel(101, 186), qRgb(0, 0, 0)) << "the box reaches up 0.8 line heights";
    EXPECT_EQ(image.pixel(101, 182), qRgb(255, 255, 255));
}

TEST(RichTextPainter, OnlyGlyphsWithAnEscapementTurn)
{
    TypedText t("Ab");
    t.text().AntiAlias = 0;
    const QImage straight = paint(t.text());
    t.text().TextAngle = 90;
    EXPECT_EQ(paint(t.text()), straight) << "escapement 0 draws unrotated";
    // Escapements are in tenths of a degree, so 900 matches the text angle of 90. The painter
    // turns a glyph by this value, not by the text's angle.
    for (int i = 0; i < 2; ++i)
        t.text().Words->GetChar(i)->GlyphFont.lfEscapement = 900;
    EXPECT_NE(paint(t.text()), straight);
}

} // namespace
