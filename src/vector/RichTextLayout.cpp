/*
 * Measures glyphs, fits a text's box to its lines and places the text, either glyph by glyph along
 * a path or as a rectangle turned about its centre. Glyph advances and line heights must be up to
 * date before FitTextBox computes Bounds, and LayoutTextOnPath comes after it, since it takes the
 * rectangle from Bounds. GetObjectExtent in turn uses the corners stored by the layout. The
 * substitute face is one setting shared by all texts.
 */
#include "vector/RichTextLayout.h"

#include "vector/BezierPointList.h"
#include "vector/LogFont.h"
#include "vector/SaturatedInt.h"
#include "vector/VecData.h"
#include "vector/WordList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString& substitute()
{
    static QString face;
    return face;
}

double step(const GlyphRecord& glyph)
{
    // How far the pen moves: an Advance of 40 with a spacing factor of 1.5 gives 60.
    return double(glyph.Advance) * double(glyph.SpacingFactor);
}

} // namespace

bool IsLineBreak(const GlyphRecord& glyph)
{
    return glyph.GlyphFlag == 1 && glyph.Character[0] == 13;
}

QString GlyphText(const GlyphRecord& glyph, int units)
{
    // Other values of units leave the choice to the glyph, and a GlyphFlag other than 2 counts as
    // 1, so no more than the two units of Character are read.
    if (units != 1 && units != 2)
        units = glyph.GlyphFlag == 2 ? 2 : 1;
    return QString(reinterpret_cast<const QChar*>(glyph.Character.data()), units);
}

const QString& SubstituteFontName()
{
    return substitute();
}

void SetSubstituteFontName(const QString& face)
{
    // Stores the name and no more: glyphs measured earlier keep their sizes until RemeasureGlyph
    // runs on them.
    substitute() = face;
}

gdi::GlyphStyle GlyphStyleOf(const GlyphRecord& glyph, int cellHeight)
{
    gdi::GlyphStyle style;
    style.Face = glyph.UseDefaultFace && !SubstituteFontName().isEmpty() ? SubstituteFontName()
                                                                           : FaceName(glyph.GlyphFont);
    // Zero and negative heights both become 1.
    style.CellHeight = std::max(1, cellHeight);
    style.Bold = glyph.GlyphFont.lfWeight >= 600;
    style.Italic = glyph.GlyphFont.lfItalic != 0;
    return style;
}

std::pair<int, int> MeasureGlyph(const GlyphRecord& glyph, int units)
{
    const gdi::GlyphStyle style = GlyphStyleOf(glyph, glyph.GlyphFont.lfHeight);
    // A break takes no width but keeps its height, so a line holding just a break still gets a
    // height from UpdateLineHeight.
    if (IsLineBreak(glyph))
        return { 0, style.CellHeight };
    return gdi::GlyphCache::Instance().Measure(style, GlyphText(glyph, units));
}

void RemeasureGlyph(GlyphRecord& glyph)
{
    const auto [width, height] = MeasureGlyph(glyph);
    glyph.CellWidth = width;
    glyph.CellHeight = height;
    // Four fifths of the cell width in whole numbers: a width of 33 advances by 26.
    glyph.Advance = width * 4 / 5;
}

TVecData& FitTextBox(TVecData& text)
{
    TileRect& box = text.Bounds;
    const QPoint origin = text.TextOrigin;
    // Collapsing the box onto the origin first lets it shrink as well as grow when the text has
    // changed.
    box.right = origin.x();
    box.bottom = origin.y();
    const TWordList* words = text.Words.get();
    const int lineCount = words ? words->LineCount() : 0;
    const int firstHeight = lineCount > 0 ? words->Lines[0]->LineHeight : 0;
    double penX = origin.x();
    double baseline = origin.y();
    int lastHeight = 0;
    for (int l = 0; l < lineCount; ++l)
        for (const auto& glyph : words->Lines[size_t(l)]->Glyphs) {
            if (!IsLineBreak(*glyph)) {
                penX += step(*glyph);
                continue;
            }
            // The break glyph, not the end of the line record, closes a line: it widens the box to
            // the pen and sends the pen back to the left.
            box.right = std::max(box.right, int32_t(SaturatedInt(penX)));
            const TLineTextBox* next = words->GetLine(l + 1);
            lastHeight = next && l + 1 < lineCount ? next->LineHeight : 0;
            // The distance down depends on the height of the line below and the spacing factor of
            // the break: height 50 and factor 1.5 move the baseline by 60. A break on the last
            // line adds nothing.
            baseline += 0.8 * lastHeight * double(glyph->LineSpacingFactor);
            penX = origin.x();
        }
    if (firstHeight != std::abs(box.top - origin.y()))
        box.top = origin.y() - firstHeight;
    box.right = std::max(box.right, int32_t(SaturatedInt(penX)));
    // The remaining fifth of the last line's height lies below its baseline. A text without breaks
    // has lastHeight 0 and ends at the origin's y.
    const double bottom = std::max(double(box.bottom), baseline) + 0.2 * lastHeight;
    box.bottom = int32_t(SaturatedInt(bottom));
    return text;
}

void LayoutTextOnPath(TVecData& object)
{
    TWordList* words = object.Words.get();
    if (object.Kind == VecPathText && words && words->Path) {
        std::vector<GlyphRecord*> glyphs;
        for (const auto& line : words->Lines)
            for (const auto& glyph : line->Glyphs)
                glyphs.push_back(glyph.get());
        std::vector<double> increments;
        double previous = 0;
        for (const GlyphRecord* glyph : glyphs) {
            if (IsLineBreak(*glyph)) {
                // Breaks keep an entry of their own so that points[k] belongs to glyphs[k]; the 0
                // leaves the distance along the path unchanged.
                increments.push_back(0);
                continue;
            }
            const double own = step(*glyph);
            // Glyphs are placed by their centres, so the increment is half of the previous step
            // plus half of this one: steps 10, 20 and 10 give 5, 15 and 15, hence centres at 5, 20
            // and 35.
            increments.push_back((previous + own) / 2);
            previous = own;
        }
        TBezierPointList path;
        path.Build(*words->Path);
        const std::vector<TPathSample>& points = path.PointsAtDistances(*words->Path, increments);
        for (size_t k = 0; k < glyphs.size(); ++k) {
            GlyphRecord& glyph = *glyphs[k];
            // Results run out where the path ends. The glyphs left over are marked as off the
            // path, and their old coordinates stay in place.
            if (k >= points.size()) {
                glyph.OnPath = 0;
                continue;
            }
            const TPathSample& p = points[k];
            glyph.OnPath = IsLineBreak(glyph) ? 0 : 1;
            glyph.PathX = p.X;
            glyph.PathY = p.Y;
            glyph.TangentX = p.DirX;
            glyph.TangentY = p.DirY;
            glyph.NormalX = p.NormX;
            glyph.NormalY = p.NormY;
        }
        return;
    }
    if (object.Points.size() < 5)
        object.ResizePoints(5);
    const TileRect& b = object.Bounds;
    // Runs from the top left down and around, with the first corner repeated to close the outline.
    const QPointF corners[5] = { { double(b.left), double(b.top) }, { double(b.left), double(b.bottom) },
        { double(b.right), double(b.bottom) }, { double(b.right), double(b.top) }, { double(b.left), double(b.top) } };
    const double a = object.TextAngle * M_PI / 180.0;
    const double cx = object.TextCentre.x(), cy = object.TextCentre.y();
    for (int i = 0; i < 5; ++i) {
        QPointF p = corners[i];
        if (object.TextAngle != 0) {
            // dy is taken upward although y grows downward, so positive angles turn
            // counterclockwise on screen: at 90 degrees a point 10 to the right of the centre
            // moves to 10 above it.
            const double dx = p.x() - cx, dy = cy - p.y();
            p = QPointF(cx + dx * std::cos(a) - dy * std::sin(a), cy - (dx * std::sin(a) + dy * std::cos(a)));
        }
        object.Points[size_t(i)] = p;
    }
}

TileRect GetObjectExtent(const TVecData& object)
{
    const TWordList* words = object.Words.get();
    if (object.Kind == VecPathText && words && words->Path) {
        // Glyphs reach beyond the path's own bounds, so these grow on each side by three times the
        // first line's height, 60 for a height of 20.
        const int grow = words->LineCount() > 0 ? 3 * words->Lines[0]->LineHeight : 0;
        const TileRect& b = words->Path->Bounds;
        return { b.left - grow, b.top - grow, b.right + grow, b.bottom + grow };
    }
    if (object.TextAngle == 0 && !object.Children.empty()) {
        // Starts inside out, so the first child sets all four sides.
        TileRect span { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
            std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() };
        for (const auto& child : object.Children) {
            span.left = std::min(span.left, child->Bounds.left);
            span.top = std::min(span.top, child->Bounds.top);
            span.right = std::max(span.right, child->Bounds.right);
            span.bottom = std::max(span.bottom, child->Bounds.bottom);
        }
        const double hw = span.width() / 2, hh = span.height() / 2;
        // Half the diagonal of the children's span, rounded: 30 by 40 gives 25, and the object's
        // own bounds grow by that on each side.
        const int r = int(std::sqrt(hw * hw + hh * hh) + 0.5);
        const TileRect& b = object.Bounds;
        return { b.left - r, b.top - r, b.right + r, b.bottom + r };
    }
    if (object.TextAngle == 0 || object.Points.size() < 4)
        return object.Bounds;
    TileRect box { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() };
    // For a turned text these are the corners LayoutTextOnPath stored, so it must run again after
    // Bounds or the angle change. The fifth point repeats the first and is not needed.
    for (int i = 0; i < 4; ++i) {
        const int x = int(object.Points[size_t(i)].x()), y = int(object.Points[size_t(i)].y());
        box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y) };
    }
    return box;
}

int LineBaselineY(const TVecData& text, int line, int zoomOut, int zoomIn, int firstBaseline)
{
    const TWordList* words = text.Words.get();
    double y = firstBaseline;
    // Stops at the last line, so a larger line number gives that line's baseline.
    for (int i = 1; words && i <= line && i < words->LineCount(); ++i) {
        const auto& above = words->Lines[size_t(i - 1)]->Glyphs;
        const double gap = above.empty() ? 1.0 : double(above.back()->LineSpacingFactor);
        // Uses the same 0.8 share of the line height as FitTextBox, scaled by the zoom: height 50,
        // gap 1, zoomIn 1 and zoomOut 2 add 20. The sum stays a double until the return, so cut
        // fractions do not pile up over many lines.
        y += words->Lines[size_t(i)]->LineHeight * 0.8 * gap * zoomIn / std::max(1, zoomOut);
    }
    return int(y);
}

void UpdateLineHeight(TLineTextBox& line)
{
    int height = 0;
    for (const auto& glyph : line.Glyphs)
        height = std::max(height, glyph->CellHeight);
    // A line without glyphs keeps the height it had instead of dropping to 0.
    if (!line.Glyphs.empty())
        line.LineHeight = height;
}
