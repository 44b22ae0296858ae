// The scaled picture of a rich text while its selection is scaled, with
// DejaVu Sans (fonts-dejavu-core): glyph copies at the scaled sizes,
// measured again, the scaled box, and the translucent glyphs it paints
// where the release will put the text. Also texts along a path following
// the path through a scale or a turn.
#include "VecTestSupport.h"

#include "vector/RichTextLayout.h"
#include "vector/TextEditor.h"
#include "vector/TextScalePreview.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecToolValues.h"
#include "vector/VecTransform.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A text typed at (100, 80) in 20-pixel DejaVu Sans; lines split at '\n'.
struct Typed {
    // The order of these three matters: the editor is bound to pointers to the list and the undo,
    // and members are destroyed in reverse, so the editor goes first while both still exist.
    TVecList list;
    VQVectorUndo undo;
    TTextEditor editor;
    explicit Typed(const QString& typed)
    {
        editor.Panel.Face = QStringLiteral("DejaVu Sans");
        editor.Panel.Size = 20;
        // The face and size are set above, before this, because BeginNew copies its starting font
        // from the panel that is passed to it.
        editor.Bind(&list, &undo, 0, {});
        editor.BeginNew(NewRichText(0, QPoint(100, 80), editor.Panel, true));
        editor.TypeText(typed);
        editor.End();
        // Selected by hand, since TVecTransform's ScaleSelectedBy, which stands for the release
        // further down, works on the selection.
        list[0]->Selected = 1;
    }
    TVecData& text() { return *list[0]; }
};

// Paints the preview on white with a mapping that returns each point unchanged, so a pixel of the
// image has the same coordinates as the document. That is what lets the tests compare inked pixels
// directly with Bounds.
QImage paintPreview(const TVecData& text, const TTextScalePreview& preview)
{
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TVecPaintSettings settings;
    DrawTextScalePreview(painter, settings, text, preview, [](const QPointF& p) { return p; });
    return image;
}

// The box of the pixels that are not white; null when all are.
QRect inked(const QImage& image)
{
    // A default QRect is null, and uniting a null rectangle with another gives the other. The box
    // therefore starts at the first inked pixel, and a white image leaves it null.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(TextScalePreview, GlyphCopiesAreScaledAndMeasuredAgainWhileTheTextStays)
{
    Typed t("Ab\nc");
    TVecData& text = t.text();
    // One glyph is marked selected so that the test can tell the copies, which must come out
    // unselected, from the original, which must keep its mark.
    text.Words->GetChar(0)->GlyphSelected = 1;
    const TileRect box = text.Bounds;
    const QPointF anchor(40, 30);
    // Sizes follow from 20 times the factor: 0.26 gives 5.2 and so 5, while 0.01 gives 0.2 and is
    // held at 1, so a glyph never reaches size 0.
    const struct {
        double s;
        int32_t size;
    } rows[] = { { 2.0, 40 }, { 0.5, 10 }, { 0.26, 5 }, { 0.01, 1 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.s);
        const TTextScalePreview preview = MakeTextScalePreview(text, anchor, row.s);
        // The line break has a glyph record of its own: A, b, the break and c make four, on two
        // lines.
        ASSERT_EQ(preview.Glyphs.size(), 4u);
        ASSERT_EQ(preview.LineHeights.size(), 2u);
        for (size_t i = 0; i < preview.Glyphs.size(); ++i) {
            const GlyphRecord& g = *preview.Glyphs[i];
            EXPECT_EQ(g.GlyphFont.lfHeight, row.size) << i;
            EXPECT_EQ(g.GlyphSelected, 0) << i;
            const auto [width, height] = MeasureGlyph(g);
            EXPECT_EQ(g.CellWidth, width) << i;
            EXPECT_EQ(g.CellHeight, height) << i;
            // The advance is four fifths of the measured width in whole numbers: a width of 13
            // gives 52 / 5 = 10.
            EXPECT_EQ(g.Advance, width * 4 / 5) << i;
        }
        // The break's record counts towards the height of the line it ends, so the first line
        // takes the largest of three cells.
        EXPECT_EQ(preview.LineHeights[0],
            std::max({ preview.Glyphs[0]->CellHeight, preview.Glyphs[1]->CellHeight, preview.Glyphs[2]->CellHeight }));
        EXPECT_EQ(preview.LineHeights[1], preview.Glyphs[3]->CellHeight);
        // Each coordinate moves away from the anchor by the factor. A left edge at 100 with factor
        // 2 would go to 40 + (100 - 40) * 2 = 160.
        EXPECT_DOUBLE_EQ(preview.Origin.x(), 40 + (box.left - 40) * row.s);
        EXPECT_DOUBLE_EQ(preview.Origin.y(), 30 + (box.top - 30) * row.s);
        EXPECT_DOUBLE_EQ(preview.Box[2].x(), 40 + (text.Points[2].x() - 40) * row.s);
        EXPECT_DOUBLE_EQ(preview.Box[2].y(), 30 + (text.Points[2].y() - 30) * row.s);
    }
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfHeight, 20) << "the text keeps its sizes";
    EXPECT_EQ(text.Words->GetChar(0)->GlyphSelected, 1);
    EXPECT_EQ(text.Bounds, box);
}

TEST(TextScalePreview, PaintsTranslucentGlyphsWhereTheReleasePutsTheText)
{
    Typed t("Ab\nc");
    TVecData& text = t.text();
    const TTransformFrame frame { double(text.Bounds.left), double(text.Bounds.top), double(text.Bounds.right),
        double(text.Bounds.bottom) };
    TScalePreviewSave saved = ApplyScalePreview(text, frame, 2.0, 3.0, false);
    ASSERT_NE(saved.Text, nullptr) << "a rich text in a box gets its picture";
    // The picture has to be painted before the restore, which takes over the saved state that
    // holds it. The restore in turn has to come before the real scaling below, which must start
    // from the unscaled text.
    const QImage image = paintPreview(text, *saved.Text);
    RestoreScalePreview(text, std::move(saved));

    // Every glyph pixel is a blend of the preview colour over white.
    int seen = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white)
                continue;
            ++seen;
            // Edge pixels may lie anywhere between the preview colour and white, so only the
            // darkest red, with 2 for rounding, and blue as the strongest channel are checked.
            ASSERT_GE(c.red(), 0x54 - 2);
            ASSERT_LE(c.red(), c.blue());
            ASSERT_LE(c.green(), c.blue());
        }
    // Without this count an empty picture would pass, as the loop above would have checked
    // nothing.
    EXPECT_GT(seen, 300);
    // Taken at factor 1 while the text still has its old size; after the scaling below it would
    // show the enlarged text.
    const QImage unscaled = paintPreview(text, MakeTextScalePreview(text, QPointF(frame.Left, frame.Top), 1));

    // The release scales by the smaller factor: the picture lies in the
    // scaled box (its sizes come from the scaled cells, the picture's from
    // measuring again: a few pixels apart) and spans most of it.
    TVecTransform(t.list, 0, &t.undo).ScaleSelectedBy(frame, 2.0, 3.0, false);
    const TileRect b = text.Bounds;
    const QRect scaled = inked(image);
    EXPECT_GE(scaled.left(), b.left - 2);
    EXPECT_LE(scaled.right(), b.right + 4);
    EXPECT_GE(scaled.top(), b.top - 2);
    EXPECT_LE(scaled.bottom(), b.bottom + 6);
    EXPECT_GT(scaled.width(), (b.right - b.left) * 3 / 4);
    EXPECT_GT(scaled.height(), (b.bottom - b.top) * 2 / 3);
    // This pins the factor to 2, the smaller of 2 and 3. A picture 30 pixels wide must become
    // about 60; factor 3 would make it 90 and miss the tolerance.
    EXPECT_NEAR(inked(unscaled).width() * 2, scaled.width(), 6);
}

TEST(TextScalePreview, OnlyGlyphsWithAnEscapementTurnAboutTheScaledBox)
{
    Typed t("Abc");
    TVecData& text = t.text();
    const QPointF anchor(text.Bounds.left, text.Bounds.top);
    const QRect straight = inked(paintPreview(text, MakeTextScalePreview(text, anchor, 2)));
    // The angle of the text alone must change nothing: the glyph fonts still have escapement 0
    // here.
    text.TextAngle = 90;
    EXPECT_EQ(inked(paintPreview(text, MakeTextScalePreview(text, anchor, 2))), straight)
        << "escapement 0 draws unrotated";
    for (int i = 0; i < 3; ++i)
        text.Words->GetChar(i)->GlyphFont.lfEscapement = 900;
    // An escapement is given in tenths of a degree, so 900 is the same quarter turn as the angle
    // of 90 set on the text.
    const QRect turned = inked(paintPreview(text, MakeTextScalePreview(text, anchor, 2)));
    EXPECT_GT(turned.height(), turned.width()) << "a line of three glyphs stands upright";
    // The centre hardly moves sideways because the turn is about the middle of the scaled box. A
    // turn about the anchor, the top left corner, would shift it.
    EXPECT_NEAR(turned.center().x(), straight.center().x(), 12);
}

TEST(TextScalePreview, NothingIsPaintedForATextWithoutGlyphs)
{
    auto text = NewRichText(0, QPoint(100, 80), TTextPanelFont {}, true);
    const TTextScalePreview preview = MakeTextScalePreview(*text, QPointF(0, 0), 2);
    EXPECT_TRUE(preview.Glyphs.empty());
    EXPECT_TRUE(inked(paintPreview(*text, preview)).isNull());
}

// A path from (20, 100) to (220, 100) carrying "abc".
struct PathWithText : testing::Test {
    // The list owns both objects through pointers, so path and text stay valid when the list
    // grows, but not once their entries are erased.
    TVecList list;
    VQVectorUndo undo;
    TVecData* path = nullptr;
    TVecData* text = nullptr;
    void SetUp() override
    {
        list.push_back(vectest::line({ 20, 100 }, { 220, 100 }));
        path = list[0].get();
        list.push_back(vectest::text({ u"abc" }, path));
        text = list[1].get();
        // The glyph positions read by at() are filled in by this layout, so it has to run before a
        // test looks at them.
        LayoutTextOnPath(*text);
        // Only the path is selected. Any movement of the glyphs in the tests therefore comes from
        // the text following its path.
        path->Selected = 1;
    }
    QPointF at(int i) const
    {
        const GlyphRecord& g = *text->Words->GetChar(i);
        return QPointF(g.PathX, g.PathY);
    }
};

TEST_F(PathWithText, TheTextFollowsItsPathWhenScaledOrTurned)
{
    ASSERT_NEAR(at(0).x(), 24, 0.01);
    ASSERT_NEAR(at(0).y(), 100, 0.01);
    TVecTransform transform(list, 0, &undo);
    const TTransformFrame frame = TTransformFrame { 20, 50, 220, 100 };
    // Heights are measured from the frame's top at 50: the path at y = 100 goes to 50 + (100 - 50)
    // * 3 = 200. The x factor of 1 leaves the glyphs' x alone.
    transform.ScaleSelectedBy(frame, 1, 3, false);
    EXPECT_NEAR(at(0).y(), 200, 0.01) << "scaled about the frame's top";
    EXPECT_NEAR(at(2).y(), 200, 0.01);
    EXPECT_LE(transform.Dirty.top, 100 - 3 * 20) << "the repaint covers where the text was";
    EXPECT_GE(transform.Dirty.bottom, 200 + 3 * 20) << "and where it is";

    // A quarter turn about (120, 100): the path, now at y = 200, runs
    // upward from (220, 200).
    transform.RotateSelected(TTransformFrame { 20, 0, 220, 200 }, 90);
    // The first glyph sits 4 along the path from its start. With the start now at (220, 200) and
    // the path running upward, that is y = 200 - 4 = 196.
    EXPECT_NEAR(at(0).x(), 220, 0.01);
    EXPECT_NEAR(at(0).y(), 196, 0.01);
    EXPECT_NEAR(at(2).x(), 220, 0.01);
}

TEST_F(PathWithText, TheTextMovesWithItsPath)
{
    TVecToolValues tool;
    TVecDocumentState state;
    int32_t groups = 0;
    TVecObjectEditor edit(list, 0, &undo, state, groups, tool);
    // The first glyph was at (24, 100), so the move puts it at (34, 70).
    edit.MoveSelected(10, -30);
    EXPECT_NEAR(at(0).x(), 34, 0.01);
    EXPECT_NEAR(at(0).y(), 70, 0.01);
    EXPECT_LE(edit.Dirty.top, 70 - 3 * 20) << "the repaint covers the text's new place";
    EXPECT_GE(edit.Dirty.bottom, 100 + 3 * 20) << "and the old one";
}

TEST_F(PathWithText, ThePreviewLaysTheTextOnTheScaledPathAndBack)
{
    const QPointF before = at(1);
    TScalePreviewSave saved = ApplyScalePreview(*path, TTransformFrame { 20, 50, 220, 100 }, 1, 3, false);
    // The scaled object is the path itself, a curve, so there is no text picture. Its text is laid
    // out again on the scaled path instead.
    EXPECT_EQ(saved.Text, nullptr);
    EXPECT_NEAR(at(1).y(), 200, 0.01);
    RestoreScalePreview(*path, std::move(saved));
    // Compared exactly, not within a tolerance: repeated previews must not let the glyphs drift.
    EXPECT_EQ(at(1), before);
}

} // namespace
