/*
 * Turns vector objects into SVG text, appending each piece to a string the caller owns. Points
 * pass through IntegerPoints, which moves them to the export area's origin, before WritePolygon or
 * WriteBezier prints them. Rich and path texts are written twice: as spans for a viewer, and as a
 * record in a CDATA section from which SVGText rebuilds the glyphs, so TextRecord and
 * ParseTextRecord must agree field by field. Patterns likewise carry a picture plus a record. The
 * numbers in element ids come from the caller and tie fills and text paths to their targets, so
 * they must differ within one document.
 */
#include "vectorio/Vector2SVG.h"

#include "imaging/SarvikBitmap.h"
#include "platform/kit/KitFile.h"
#include "vector/LineTextBox.h"
#include "vector/LogFont.h"
#include "vector/VecPatternMask.h"
#include "vector/WordList.h"
#include "vectorio/Base64.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/SvgPattern.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int JpegQuality = 2;

QString real(double v) { return SvgReal(v); }
QString integer(int64_t v) { return QString::number(v); }

// Decides which neighbouring glyphs share a tspan. The spacing factors split runs too, although
// writeRuns puts them in no attribute.
bool sameStyle(const GlyphRecord& a, const GlyphRecord& b)
{
    return FaceName(a.GlyphFont) == FaceName(b.GlyphFont)
        && a.GlyphFont.lfHeight == b.GlyphFont.lfHeight && a.GlyphColor == b.GlyphColor
        && a.LineSpacingFactor == b.LineSpacingFactor && a.SpacingFactor == b.SpacingFactor;
}

// The characters of a glyph, as many as its count, a zero as a blank.
QString glyphChars(const GlyphRecord& glyph)
{
    QString text;
    // TextRecord clamps the count it writes in the same way, so the reader steps over as many
    // units as were written here.
    const int count = std::clamp(glyph.GlyphFlag, 1, 2);
    for (int i = 0; i < count; ++i)
        text += glyph.Character[size_t(i)] ? QChar(glyph.Character[size_t(i)]) : QChar(u' ');
    return text;
}

// WriteRichText gives such a glyph no x position and writeRuns writes no character for it; both
// must use this same test, or the positions would slip against the characters.
bool isBlankGlyph(const GlyphRecord& glyph) { return glyph.Character[0] == u' ' && glyph.Character[1] == 0; }

// Empty bytes stand for every failure: no bitmap, no pixels, an encoder error, or a result larger
// than SvgMaxEmbeddedJpeg.
QByteArray jpegOf(TSarvikBitmap* bitmap)
{
    QByteArray bytes;
    if (!bitmap || !HasPixels(*bitmap))
        return bytes;
    if (kit::EncodeJpeg(bitmap->KitHandle, JpegQuality, bytes) != kit::Success || bytes.size() > SvgMaxEmbeddedJpeg)
        bytes.clear();
    return bytes;
}

} // namespace

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again.
QString XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        // No XML document holds a NUL, and the readers stop the text there.
        case 0: break;
        default: out += c;
        }
    }
    return out;
}

// Leaves the svg element open; the caller has to close it after the last object.
void TVector2SVG::WriteHeader(QString& out, const QString& version, int width, int height) const
{
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    out += QStringLiteral("<!-- Generator: Lumora %1, SVG Export Plug-In . SVG Version: 1.2 Build 100 -->\n").arg(version);
    out += QStringLiteral("<!DOCTYPE svg PUBLIC \"-//3C//DTD SVG 1.0//EN//\"\n");
    out += QStringLiteral("\t\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n");
    // Both markers occur twice and arg fills each occurrence, so the viewBox equals the pixel size
    // and one unit is one pixel.
    out += QStringLiteral("<svg width=\"%1px\" height=\"%2px\" viewBox=\"0 0 %1 %2\" version=\"1.1\"\n")
               .arg(real(width), real(height));
    out += QStringLiteral("\txmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "xml:space=\"default\">\n");
}

std::vector<QPoint> TVector2SVG::IntegerPoints(const TVecData& object) const
{
    std::vector<QPoint> points;
    points.reserve(object.Points.size());
    // The area origin goes off before the fraction is cut: 30.7 with the area's left at 20 gives
    // 10.
    for (const QPointF& p : object.Points)
        points.emplace_back(Truncate(p.x() - OffsetX()), Truncate(p.y() - OffsetY()));
    // Makes a closed solid outline end exactly where it starts; a dashed one keeps its own last
    // point.
    if (object.Closed && object.DashStyle == 0 && !points.empty())
        points.back() = points.front();
    return points;
}

// Expects points already moved by IntegerPoints. No closing Z is written, so the outline closes
// only if the last vertex meets the first.
void TVector2SVG::WritePolygon(QString& out, const std::vector<QPoint>& points, const TVecData& object) const
{
    out += QStringLiteral("\t<path d=\"M");
    // A polygon's n + 1 vertices are the first entries of its point array,
    // as it is drawn.
    for (int i = 0; i <= object.Count && size_t(i) < points.size(); ++i) {
        const QPoint& p = points[size_t(i)];
        if (i > 0)
            out += u' ';
        out += real(p.x()) + u' ' + real(p.y());
    }
    out += QStringLiteral("\" ");
    out += object.Filled ? QStringLiteral("fill=\"#%1\"").arg(SvgColor(object.FillColor)) : QStringLiteral("fill=\"none\"");
    out += QStringLiteral(" stroke=\"#%1\" stroke-width=\"%2\" />\n").arg(SvgColor(object.LineColor), real(object.LineWidth));
}

// Writes Count curve segments as one path. A patterned object is wrapped in a group that holds the
// pattern element, the path and the record, in this order.
void TVector2SVG::WriteBezier(QString& out, const std::vector<QPoint>& points, int patternCounter, int id,
    const TVecData& object) const
{
    QString pattern;
    // The pattern goes to a string of its own first, because only its success decides whether the
    // group is opened at all. On failure the path falls through to the plain fill below.
    const bool patterned = object.HasPattern && WritePattern(pattern, patternCounter, object);
    if (patterned)
        out += QStringLiteral("\t<g kind=\"pattern\">\n\t\t") + pattern + QStringLiteral("\n\t\t");
    else
        out += u'\t';
    out += id >= 0 ? QStringLiteral("<path id=\"myPath%1\" ").arg(id) : QStringLiteral("<path ");
    out += QStringLiteral("d=\"M");
    if (!points.empty())
        out += real(points[0].x()) + u' ' + real(points[0].y());
    out += QStringLiteral(" C");
    // One C serves all segments, each with two control points and an end point: a Count of 2 uses
    // the start point and six more.
    for (size_t i = 1; i < points.size() && i <= size_t(object.Count) * 3; ++i)
        out += u' ' + real(points[i].x()) + u' ' + real(points[i].y());
    out += object.Closed ? QStringLiteral("Z\" ") : QStringLiteral("\" ");
    if (patterned)
        out += QStringLiteral("fill=\"url(#pattern_id%1)\"").arg(patternCounter);
    else if (object.Filled)
        out += QStringLiteral("fill=\"#%1\"").arg(SvgColor(object.FillColor))
            + (object.WindingFill ? QString() : QStringLiteral(" fill-rule=\"evenodd\""));
    else
        out += QStringLiteral("fill=\"none\"");
    // A stroke width of 0 paints nothing, so an object with children shows no outline of its own.
    const double w = object.Children.empty() ? object.LineWidth : 0.0;
    out += QStringLiteral(" stroke=\"#%1\" stroke-width=\"%2\"").arg(SvgColor(object.LineColor), real(w));
    if (object.RoundCaps)
        out += QStringLiteral(" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
    // Dashes scale with the stroke: at width 3, styles 1, 3 and 4 give 6 on and 5 off, and style 2
    // gives 1 on and 5 off. Style 5 uses the object's own two lengths; other values stay solid.
    switch (object.DashStyle) {
    case 1:
    case 3:
    case 4:
        out += QStringLiteral(" stroke-dasharray=\"%1, %2\"").arg(real(2 * w), real(2 * w - 1));
        break;
    case 2:
        out += QStringLiteral(" stroke-dasharray=\"1, %1\"").arg(real(2 * w - 1));
        break;
    case 5:
        out += QStringLiteral(" stroke-dasharray=\"%1, %2\"")
                   .arg(real(SvgNumberInReach(object.DashLengths[0])), real(SvgNumberInReach(object.DashLengths[1])));
        break;
    default:
        break;
    }
    out += QStringLiteral("/>\n");
    if (patterned)
        out += QStringLiteral("\t\t<![CDATA[") + PatternRecord(object) + QStringLiteral("]]>\n\t</g>\n");
}

// Eight fields, each closed by '|'. A 64 by 64 tile at angle 0, offsets 0 and scales 100 gives
// 100|0|0|0|100|100|64|64|.
QString TVector2SVG::PatternRecord(const TVecData& object) const
{
    const int tw = object.PatternTile ? object.PatternTile->KitHandle.width : 0;
    const int th = object.PatternTile ? object.PatternTile->KitHandle.height : 0;
    QString r;
    for (const int64_t v : { int64_t(Version), int64_t(object.PatternAngle), int64_t(object.PatternOffsetX),
             int64_t(object.PatternOffsetY), int64_t(object.PatternScaleX), int64_t(object.PatternScaleY), int64_t(tw),
             int64_t(th) })
        r += integer(v) + u'|';
    return r;
}

bool TVector2SVG::WritePattern(QString& out, int patternCounter, const TVecData& object) const
{
    // A read object gets its bitmaps when first painted; a large one may
    // hold only the part a paint showed, an edited one its old outline. The
    // export needs the whole box at the present outline; what it builds for
    // that is let go again, so an export holds one object's box at a time.
    const TileRect whole = PatternArea(object);
    // An image without a mask is not judged stale and is used as it is.
    const bool stale = object.PatternMask && (!(object.PatternBox == whole) || !PatternPicturesCurrent(object));
    const bool build = object.PatternTile && (!object.PatternImage || stale);
    if (build)
        BuildObjectMask(object, whole);
    const QByteArray tile = jpegOf(object.PatternTile.get());
    // Not tried when the tile failed, since nothing is written then.
    QByteArray fill = tile.isEmpty() ? QByteArray() : jpegOf(object.PatternImage.get());
    int fw = 0, fh = 0;
    // The size has to be read here, before the release below may drop the image.
    if (!fill.isEmpty()) {
        fw = object.PatternImage->KitHandle.width;
        fh = object.PatternImage->KitHandle.height;
    }
    // Runs before the early return, so the bitmaps built here are released on failure as well.
    if (build) {
        object.PatternImage.reset();
        object.PatternMask.reset();
    }
    // From here on the tile is known to exist, because jpegOf gives no bytes for a missing bitmap.
    if (tile.isEmpty()) {
        ++lostPatterns_;
        return false;
    }
    // A fill too large for one image element is written as its tile, which
    // the pattern repeats at the pattern's scale; the tile and the record
    // rebuild the whole fill when the file is read.
    const int tw = object.PatternTile->KitHandle.width, th = object.PatternTile->KitHandle.height;
    const bool tiled = fill.isEmpty();
    if (tiled) {
        fill = tile;
        fw = tw;
        fh = th;
    }
    // Neither the percentage nor the result falls below 1: 64 at 150 percent is 96, and 3 at 10
    // percent would be 0 but becomes 1. The product is 64 bits wide so that a large size cannot
    // overflow it.
    const auto scaled = [](int size, int32_t percent) { return std::max<int64_t>(1, int64_t(size) * std::max(percent, 1) / 100); };
    const int64_t pw = tiled ? scaled(tw, object.PatternScaleX) : fw;
    const int64_t ph = tiled ? scaled(th, object.PatternScaleY) : fh;
    // The viewBox is in image pixels and the width and height in drawing units, so a tile is
    // stretched to its scale while a whole fill stays one to one.
    out += QStringLiteral("<pattern x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" patternUnits=\"userSpaceOnUse\" "
                          "id=\"pattern_id%5\" viewBox=\"0 0 %6 %7\">\n")
               .arg(integer(object.Bounds.left - OffsetX()), integer(object.Bounds.top - OffsetY()), integer(pw),
                   integer(ph), integer(patternCounter), integer(fw), integer(fh));
    out += QStringLiteral("\t\t\t<image width=\"%1\" height=\"%2\" xlink:href=\"data:image/jpeg;base64,")
               .arg(integer(fw), integer(fh));
    out += QString::fromLatin1(Base64Encode(fill));
    // The tile goes here in either case, even when the visible image already is the tile.
    out += QStringLiteral("\" \nxlink:sourcehref=\"data:image/jpeg;base64,");
    out += QString::fromLatin1(Base64Encode(tile));
    out += QStringLiteral("\"/>\n\t\t</pattern>");
    return true;
}

void TVector2SVG::WriteText(QString& out, int x, int y, const TVecData& object) const
{
    const LOGFONTW& font = object.Font;
    QString attributes = QStringLiteral(" font-family=\"%1\" font-size=\"%2\" fill=\"#%3\"")
                             .arg(XmlEscaped(FaceText(FaceName(font))), real(font.lfHeight),
                                 SvgColor(object.LineColor));
    if (font.lfItalic)
        attributes += QStringLiteral(" font-style=\"italic\"");
    // Only a weight of exactly 700 counts as bold, the value the span reader sets for it.
    if (font.lfWeight == 700)
        attributes += QStringLiteral(" font-weight=\"bold\"");
    // Both styles use the same attribute, which an element may carry only once, so underline wins
    // over strikeout.
    if (font.lfUnderline)
        attributes += QStringLiteral(" text-decoration=\"underline\"");
    else if (font.lfStrikeOut)
        attributes += QStringLiteral(" text-decoration=\"line-through\"");
    const QString text = XmlEscaped(object.Text);
    if (font.lfEscapement == 0) {
        out += QStringLiteral("\t<text x=\"%1\" y=\"%2\"").arg(real(x), real(y)) + attributes
            + QStringLiteral(">\n\t\t") + text + QStringLiteral("\n\t</text>\n");
        return;
    }
    // Tenths of a degree become whole degrees. LOGFONT turns counterclockwise and SVG's rotate
    // clockwise, so an escapement of 450 is written as rotate(-45).
    int r = (font.lfEscapement / 10) % 360;
    if (font.lfEscapement > 0)
        r = -r;
    // The outer group moves the origin to the text's anchor; the text at 0, 0 then turns about
    // that anchor and not about the drawing's corner.
    out += QStringLiteral("\t<g transform=\"translate(%1, %2)\">\n\t\t<g transform=\"rotate(%3)\">\n")
               .arg(real(x), real(y), integer(r));
    out += QStringLiteral("\t\t\t<text x=\"0\" y=\"0\"") + attributes + QStringLiteral(">\n\t\t\t\t") + text
        + QStringLiteral("\n\t\t\t</text>\n\t\t</g>\n\t</g>\n");
}

// The line and item must exist; nothing is checked here.
bool TVector2SVG::IsRunStart(const TVecData& object, int line, int item)
{
    if (item == 0)
        return true;
    const auto& glyphs = object.Words->Lines[size_t(line)]->Glyphs;
    return !sameStyle(*glyphs[size_t(item)], *glyphs[size_t(item) - 1]);
}

// Counts glyphs, not UTF-16 units, so a surrogate pair is one; the reader takes the length
// attribute in the same sense. With styles A A B, item 0 gives 2 and item 2 gives 1.
int TVector2SVG::RunLength(const TVecData& object, int line, int item)
{
    const auto& glyphs = object.Words->Lines[size_t(line)]->Glyphs;
    int n = 1;
    while (size_t(item + n) < glyphs.size() && sameStyle(*glyphs[size_t(item + n)], *glyphs[size_t(item)]))
        ++n;
    return n;
}

// The caller writes the opening "<tspan" before the call and the last closing tag after it. In
// between, each new run closes the one before, opens its own and completes the attributes.
void TVector2SVG::writeRuns(QString& out, const TVecData& object, int line, bool onPath, const QString& runIndent) const
{
    const auto& glyphs = object.Words->Lines[size_t(line)]->Glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphRecord& g = *glyphs[i];
        if (IsRunStart(object, line, int(i))) {
            if (i > 0)
                out += onPath ? QStringLiteral("</tspan>\n") + runIndent + QStringLiteral("<tspan")
                              : QStringLiteral("</tspan><tspan");
            out += QStringLiteral(" font-family=\"%1\" font-size=\"%2\" fill=\"#%3\"")
                       .arg(XmlEscaped(FaceText(FaceName(g.GlyphFont))), real(g.GlyphFont.lfHeight),
                           SvgColor(g.GlyphColor));
            if (g.GlyphFont.lfItalic)
                out += QStringLiteral(" font-style=\"italic\"");
            if (g.GlyphFont.lfWeight == 700)
                out += QStringLiteral(" font-weight=\"bold\"");
            out += QStringLiteral(" length=\"%1\">").arg(RunLength(object, line, int(i)));
        }
        // Text on a path has no x list, so its blanks must be written to take up room. Elsewhere
        // the x positions already leave the gap.
        if (onPath || !isBlankGlyph(g))
            out += XmlEscaped(glyphChars(g));
    }
}

// Without words this returns true and writes nothing.
bool TVector2SVG::WriteRichText(QString& out, const TVecData& object, int x, int y) const
{
    if (!object.Words)
        return true;
    // All heights are tested before the first output, so a false result leaves out unchanged and
    // the caller can write the object in another way.
    for (const auto& line : object.Words->Lines)
        for (const auto& g : line->Glyphs)
            if (g->GlyphFont.lfHeight > 1000 || g->GlyphFont.lfHeight < 0)
                return false;
    // Only whole degrees turn the drawn text, so 0.7 is written as unrotated; the record keeps the
    // angle with its fraction.
    const int angle = Truncate(object.TextAngle);
    const bool rotated = angle != 0;
    const QString tabs(rotated ? 4 : 2, u'\t');
    const QString runTabs(rotated ? 5 : 3, u'\t');
    float runY = 0;
    if (rotated) {
        // For a positive angle the sign flips, as in WriteText: 45 becomes rotate(-45).
        int r = angle % 360;
        if (angle > 0)
            r = -r;
        out += QStringLiteral("\t<g kind=\"text\">\n\t\t<g transform=\"translate(%1, %2)\">\n\t\t<g transform=\"rotate(%3)\">\n"
                              "\t\t\t<text>\n")
                   .arg(real(x), real(y), integer(r));
    } else {
        out += QStringLiteral("\t<g kind=\"text\">\n\t\t<text>\n");
        runY = float(y);
    }
    for (size_t l = 0; l < object.Words->Lines.size(); ++l) {
        const TLineTextBox& line = *object.Words->Lines[l];
        // The line step below reads the last glyph, so a line needs at least one.
        if (line.Glyphs.empty())
            continue;
        // In a rotated text the translate already holds x and y, so the runs start from 0.
        float runX = rotated ? 0.0f : float(x);
        out += tabs + QStringLiteral("<tspan x=\"");
        // One x for each glyph that is not blank, while blanks still move the pen: "a b" with
        // advances of 10 and a factor of 1, starting at 0, gives 0 and 20.
        for (const auto& g : line.Glyphs) {
            if (!isBlankGlyph(*g))
                out += real(runX) + u' ';
            runX += float(g->Advance) * g->SpacingFactor;
        }
        out += QStringLiteral("\" y=\"%1\">\n").arg(real(runY));
        // Takes effect on the next line, as this one's y is already out. A height of 20 with a
        // last factor of 1 moves down by 16.
        runY += float(line.LineHeight) * 0.8f * line.Glyphs.back()->LineSpacingFactor;
        out += runTabs + QStringLiteral("<tspan");
        writeRuns(out, object, int(l), false, runTabs);
        out += QStringLiteral("</tspan>\n") + tabs + QStringLiteral("</tspan>\n");
    }
    out += rotated ? QStringLiteral("\t\t\t</text>\n\t\t</g>\n\t\t</g>\n") : QStringLiteral("\t\t</text>\n");
    // The record holds each glyph with its character, so the blanks left out of the spans come
    // back on reading.
    out += QStringLiteral("\t\t<![CDATA[") + TextRecord(object, false) + QStringLiteral("]]>\n\t</g>\n");
    return true;
}

// Needs object.Words and its Path. The path is written first, under the id that the textPath then
// names.
void TVector2SVG::WritePathText(QString& out, const TVecData& object, int patternCounter, int index) const
{
    const TVecData& path = *object.Words->Path;
    out += QStringLiteral("\t<g kind=\"text\">\n\t");
    WriteBezier(out, IntegerPoints(path), patternCounter, index, path);
    out += QStringLiteral("\t\t<text>\n\t\t\t<textPath xlink:href=\"#myPath%1\">\n").arg(index);
    const QString indent(3, u'\t');
    // The runs of all lines are direct children of the textPath, the only level at which
    // readTextPath looks for them; it finds the line ends again from the record's glyph counts.
    for (size_t l = 0; l < object.Words->Lines.size(); ++l) {
        if (object.Words->Lines[l]->Glyphs.empty())
            continue;
        out += indent + QStringLiteral("<tspan");
        writeRuns(out, object, int(l), true, indent);
        out += indent + QStringLiteral("</tspan>\n");
    }
    out += QStringLiteral("\t\t\t</textPath>\n\t\t</text>\n\t\t<![CDATA[") + TextRecord(object, true)
        + QStringLiteral("]]>\n\t</g>\n");
}

QString TVector2SVG::TextRecord(const TVecData& object, bool onPath) const
{
    const int ox = OffsetX();
    const int oy = OffsetY();
    // A version above 100 tells the reader to take the characters from the record and not from the
    // spans.
    QString r = QStringLiteral("101|");
    for (const int v : { object.Bounds.left - ox, object.Bounds.top - oy, object.Bounds.right - ox,
             object.Bounds.bottom - oy, object.TextBoxA, object.TextBoxB })
        r += integer(v) + u'|';
    r += real(object.TextAngle) + u'|';
    for (const int v : { object.TextOrigin.x() - ox, object.TextOrigin.y() - oy, object.TextCentre.x() - ox,
             object.TextCentre.y() - oy })
        r += integer(v) + u'|';
    // An object without words still gets a complete header, with a line count of 0.
    const int lines = object.Words ? int(object.Words->Lines.size()) : 0;
    r += integer(object.Count) + u'|' + integer(lines) + QStringLiteral("|\n");
    for (int l = 0; l < lines; ++l) {
        const TLineTextBox& line = *object.Words->Lines[size_t(l)];
        r += integer(int64_t(line.Glyphs.size())) + u'|';
        for (const auto& gp : line.Glyphs) {
            const GlyphRecord& g = *gp;
            // The face goes out as stored, neither mapped by FaceText nor escaped, as this text
            // belongs in a CDATA section. The reader takes it with its blanks kept, so no layout
            // white space may be put before it.
            r += FaceName(g.GlyphFont) + u'|' + integer(g.CellWidth) + u'|' + integer(g.CellHeight) + u'|'
                + integer(std::clamp(g.GlyphFlag, 1, 2)) + u'|' + integer(g.Advance) + u'|'
                + real(g.LineSpacingFactor) + u'|' + real(g.SpacingFactor) + u'|';
            if (onPath) {
                // The leading 1 is the flag that makes the reader expect the seven fields after
                // it; the 0 in the other branch stands alone.
                r += QStringLiteral("1|") + integer(g.OnPath ? 1 : 0) + u'|';
                for (const double v : { g.PathX, g.PathY, g.TangentX, g.TangentY, g.NormalX, g.NormalY })
                    r += real(v) + u'|';
            } else {
                r += QStringLiteral("0|");
            }
            r += glyphChars(g) + u'|';
        }
        r += integer(line.LineHeight) + QStringLiteral("|\n");
    }
    return r;
}

// Ten fields, the fixed 170 first and the number of children last. The centre is relative to the
// export area, like the points.
QString TVector2SVG::MotiveRecord(const TVecData& object) const
{
    return QStringLiteral("170|%1|%2|%3|%4|%5|%6|%7|%8|%9|")
        .arg(integer(object.MotifMode), real(SvgNumberInReach(object.MotifGap)), integer(object.MotifCount), real(object.MotifScale),
            real(object.MotifWidth), real(object.MotifHeight), real(object.MotifCentreX - OffsetX()),
            real(object.MotifCentreY - OffsetY()), integer(int64_t(object.Children.size())));
}

// Knows only exact Korean names, so 돋움 gives Dotum; a name not in the table becomes Batang.
// FaceText comes here only for names that are not plain.
QString TVector2SVG::MapFontName(const QString& face)
{
    static const std::pair<const char16_t*, const char*> names[] = {
        { u"굴림", "Gulim" }, { u"굴림체", "GulimChe" }, { u"궁서", "Gungsuh" }, { u"궁서체", "GungsuhChe" },
        { u"돋움", "Dotum" }, { u"돋움체", "DotumChe" }, { u"바탕", "Batang" }, { u"바탕체", "BatangChe" },
    };
    for (const auto& [local, latin] : names)
        if (face == QString::fromUtf16(local))
            return QString::fromLatin1(latin);
    return QStringLiteral("Batang");
}

// One character above '~' is enough to make a name not plain; an empty name counts as plain and is
// passed on unchanged.
bool TVector2SVG::IsPlainFontName(const QString& face)
{
    // Names in Latin letters are the names every viewer knows the font by.
    for (const QChar c : face)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}
