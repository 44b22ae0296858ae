/*
 * Tests coordinates, objects and whole lists against one reach, and brings counts, heights and
 * widths down to their limits. The object tests share a recursive walk from an object into its
 * motif children that stops at the first failure. SettleInVecReach lowers the numbers first and
 * tests points afterwards, so a large motif count alone does not refuse an import. TVecReachSpan
 * gathers extremes through Add, and its two move queries answer from those alone.
 */
#include "vector/VecReach.h"

#include "vector/LineTextBox.h"
#include "vector/WordList.h"

#include <algorithm>
#include <cmath>

bool InVecReach(double v)
{
    return std::abs(v) <= MaxVecCoordinate;
}

namespace {

bool inReachFrom(const TVecData& object, const QPointF& corner, int depth)
{
    // Points that the record leaves out must not cause a refusal, so those of other kinds, and of
    // a path text inside a motif, are passed over.
    const bool pointsWritten = object.IsCurve() || (object.Kind == VecPathText && depth == 0);
    if (pointsWritten)
        for (const QPointF& p : object.Points)
            if (!InVecReach(p - corner))
                return false;
    if (!object.MotifPath)
        return true;
    if (object.MotifCount > MaxMotifCopies)
        return false;
    for (const auto& child : object.Children)
        if (!inReachFrom(*child, corner, depth + 1))
            return false;
    return true;
}

} // namespace

bool ObjectInVecReach(const TVecData& object, int depth)
{
    return inReachFrom(object, QPointF(), depth);
}

bool ObjectsInVecReachFrom(const std::vector<const TVecData*>& objects, const QPointF& corner)
{
    return std::all_of(
        objects.begin(), objects.end(), [&corner](const TVecData* o) { return inReachFrom(*o, corner, 0); });
}

bool ListInVecReach(const TVecList& list)
{
    for (const auto& object : list)
        if (!ObjectInVecReach(*object))
            return false;
    return true;
}

int32_t MotifCountInReach(double count)
{
    // The negated test also catches NaN. The limit is compared as a double before the cast, so a
    // count of 1e12 is never converted to int32_t.
    if (!(count >= 1))
        return 1;
    return count < MaxMotifCopies ? int32_t(count) : MaxMotifCopies;
}

int32_t FontHeightInReach(double height)
{
    if (!(height == height))
        return 0;
    return int32_t(std::clamp(std::trunc(height), -MaxVecCoordinate, MaxVecCoordinate));
}

double LineWidthInReach(double width)
{
    if (!(width == width))
        return 1;
    return std::clamp(width, -MaxVecCoordinate, MaxVecCoordinate);
}

bool MotifCopiesInVecReach(const TVecData& path)
{
    const QPointF centre(path.MotifCentreX, path.MotifCentreY);
    // With the centre at 100 and a scale of 3, a point at 110 is tested at 130.
    const auto scaledInReach = [&](const QPointF& p) { return InVecReach(centre + (p - centre) * path.MotifScale); };
    for (const auto& child : path.Children) {
        const TileRect& b = child->Bounds;
        // Two opposite corners are enough, because the other two reuse the same scaled
        // coordinates.
        for (const QPointF& corner : { QPointF(b.left, b.top), QPointF(b.right, b.bottom) })
            if (!scaledInReach(corner))
                return false;
        for (const QPointF& p : child->Points)
            if (!scaledInReach(p))
                return false;
    }
    return true;
}

void TVecReachSpan::Add(const QPointF& p)
{
    Left = std::min(Left, p.x());
    Right = std::max(Right, p.x());
    Top = std::min(Top, p.y());
    Bottom = std::max(Bottom, p.y());
}

namespace {

int heldStep(int d, double least, double most)
{
    // A span with no points still has its least above its most, and then nothing limits the move.
    if (!(least <= most))
        return d;
    // Rounding goes towards zero: with points 5.5 short of the lower limit, a step of -20 is held
    // to -5. Points already past the limit give a positive value, which the 0 caps, so they go no
    // further out but are not forced back.
    const double lo = std::min(std::ceil(-MaxVecCoordinate - least), 0.0);
    const double hi = std::max(std::floor(MaxVecCoordinate - most), 0.0);
    return int(std::clamp(double(d), lo, hi));
}

int stepIntoReach(double least, double most)
{
    if (!(least <= most) || most - least > 2 * MaxVecCoordinate)
        return 0;
    // Rounding goes away from zero here, unlike in heldStep: points 2.5 past the limit need a step
    // of 3.
    if (least < -MaxVecCoordinate)
        return int(std::ceil(-MaxVecCoordinate - least));
    if (most > MaxVecCoordinate)
        return int(std::floor(MaxVecCoordinate - most));
    return 0;
}

} // namespace

QPoint TVecReachSpan::HeldMove(int dx, int dy) const
{
    return QPoint(heldStep(dx, Left, Right), heldStep(dy, Top, Bottom));
}

QPoint TVecReachSpan::IntoReach() const
{
    return QPoint(stepIntoReach(Left, Right), stepIntoReach(Top, Bottom));
}

namespace {

// What the reader brings down, brought down before the drawing is kept: the
// object then reads back as it was imported.
void holdToReaderBounds(TVecData& object)
{
    object.MotifCount = std::min(object.MotifCount, MaxMotifCopies);
    object.LineWidth = LineWidthInReach(object.LineWidth);
    object.Font.lfHeight = FontHeightInReach(object.Font.lfHeight);
    if (object.Words)
        for (const auto& line : object.Words->Lines)
            for (const auto& glyph : line->Glyphs)
                glyph->GlyphFont.lfHeight = FontHeightInReach(glyph->GlyphFont.lfHeight);
    for (auto& child : object.Children)
        holdToReaderBounds(*child);
}

} // namespace

bool SettleInVecReach(TVecList& objects)
{
    for (auto& object : objects) {
        holdToReaderBounds(*object);
        if (!MotifCopiesInVecReach(*object))
            return false;
    }
    return ListInVecReach(objects);
}
