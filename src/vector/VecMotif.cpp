/*
 * Spreads copies of a motif path's children along that path and hands each one to the painter.
 * LayoutMotif turns the motif settings into a copy count and samples the path into positions and
 * angles, which it caches in the object. forEachCopy takes that layout, lets TMotifCopies place
 * each child at each position and calls the drawing function it was given. Laying out is not
 * read-only: it can change the object's gap, count, scale and width and report values to the tool
 * window.
 */
#include "vector/VecMotif.h"

#include "vector/BezierPointList.h"
#include "vector/VecPainter.h"
#include "vector/VecReach.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

// Holds the single callback shared by the functions here; it is empty until one is set, and
// showEdit then does nothing.
TMotifEditCallback& editCallback()
{
    static TMotifEditCallback callback;
    return callback;
}

void showEdit(TMotifEdit edit, double value)
{
    if (editCallback())
        editCallback()(edit, value);
}

// These settings are divisors in MotifCopyCount, so a zero is replaced by 1 in the object itself
// before the division. The width is corrected without being reported, as there is no edit for it.
void fixZeroSettings(TVecData& object)
{
    if (object.MotifMode == 2 && object.MotifGap == 0) {
        object.MotifGap = 1.0;
        showEdit(TMotifEdit::Gap, 1);
    }
    if (object.MotifMode == 0) {
        if (object.MotifScale == 0) {
            object.MotifScale = 1.0;
            showEdit(TMotifEdit::Scale, 1);
        }
        if (object.MotifWidth == 0)
            object.MotifWidth = 1.0;
    }
}

void fillLayout(TBezierPointList& sampler, TVecData& object, int n, TMotifLayout& layout)
{
    layout.Positions.clear();
    layout.Angles.clear();
    // Leaves the layout empty, which CopyCount reports as 0 copies, so nothing is drawn.
    if (!sampler.DivideBuilt(n) || sampler.Results().empty())
        return;
    // The sampler's results do not include the path's start, so it is put in front as parameter 0
    // of the first segment.
    const TBezierSegment first = SegmentOf(object, 0);
    layout.Positions.push_back(BezierNormalPoint(first, false, 0, 0));
    layout.Angles.push_back(BezierTangentAngle(first, 0));
    for (const TPathSample& result : sampler.Results()) {
        const TBezierSegment segment = SegmentOf(object, result.Segment);
        layout.Positions.push_back(BezierNormalPoint(segment, false, 0, result.Param));
        layout.Angles.push_back(BezierTangentAngle(segment, result.Param));
    }
    // Makes the closing position exactly equal to the first, free of sampling error. No copy
    // stands there, since copies take positions 0 to n - 1.
    if (object.Closed)
        layout.Positions.back() = layout.Positions.front();
}

// Compares the points exactly, so the slightest edit or move of the path makes the cached layout
// stale.
bool samePath(const TMotifPlacement& placement, const TVecData& object)
{
    return placement.Count == object.Count && placement.Closed == object.Closed && placement.Points == object.Points;
}

// Flag 0x20: the object drawn as a black outline, every field put back
// afterwards.
class TOutlineOnly {
public:
    // With on false the pointer stays null, and neither constructor nor destructor touches the
    // object.
    TOutlineOnly(TVecData& object, bool on)
        : object_(on ? &object : nullptr), line_(object.LineColor), fill_(object.FillColor), filled_(object.Filled),
          pattern_(object.HasPattern), gradient_(object.HasGradient)
    {
        if (!object_)
            return;
        object.LineColor = object.FillColor = 0;
        object.Filled = object.HasPattern = object.HasGradient = 0;
    }
    ~TOutlineOnly()
    {
        if (!object_)
            return;
        object_->LineColor = line_;
        object_->FillColor = fill_;
        object_->Filled = filled_;
        object_->HasPattern = pattern_;
        object_->HasGradient = gradient_;
    }
    TOutlineOnly(const TOutlineOnly&) = delete;
    TOutlineOnly& operator=(const TOutlineOnly&) = delete;

private:
    TVecData* object_;
    uint32_t line_, fill_;
    uint8_t filled_, pattern_, gradient_;
};

// Copies closer together on the target than this (target pixels) cannot
// be told apart: only every so many is drawn, each still in its own place.
constexpr double LeastShownCopySpacing = 0.5;

// Every copy, or every step-th where the target shows them closer than
// LeastShownCopySpacing.
template<typename DrawCopy>
void forEachCopy(TVecData& object, int32_t layerKey, TMotifCountRule rule, double targetScale, DrawCopy draw)
{
    const TMotifLayout& layout = LayoutMotif(object, rule);
    const int n = layout.CopyCount();
    if (n < 1)
        return;
    // The distance between neighbouring copies in target pixels. A path of 1000 pixels with 4000
    // copies at scale 1 has a spacing of 0.25, so step is 2 and every second copy is drawn.
    const double spacing = layout.Length / n * targetScale;
    int step = 1;
    // When even the whole row spans no more than LeastShownCopySpacing, step is n and only the
    // first position is drawn. This also keeps a spacing of zero out of the division.
    if (spacing < LeastShownCopySpacing)
        step = spacing > LeastShownCopySpacing / n ? int(std::ceil(LeastShownCopySpacing / spacing)) : n;
    TMotifCopies copies(object);
    for (int k = 0; k < n; k += step)
        for (int i = 0; i < copies.Size(); ++i) {
            TVecData& copy = copies.Placed(i, layout.Positions[size_t(k)], layout.Angles[size_t(k)]);
            if (copy.IsOnLayer(layerKey) && !copy.PathOwner)
                draw(copy);
        }
}

} // namespace

void SetMotifEditCallback(TMotifEditCallback callback)
{
    editCallback() = std::move(callback);
}

// Mode 2 derives the count from the gap, mode 0 from the scaled motif width, and the others take
// the stored count. The result is also written back, so the call changes the object.
int MotifCopyCount(TVecData& object, double length, TMotifCountRule rule)
{
    fixZeroSettings(object);
    int n = 1;
    switch (object.MotifMode) {
    case 2:
        n = MotifCountInReach(length / object.MotifGap);
        break;
    case 0:
        n = MotifCountInReach(length / (object.MotifScale * object.MotifWidth));
        break;
    default:
        // A fixed count; modes this program does not know draw the same way.
        n = MotifCountInReach(object.MotifCount);
        if (object.MotifCount < 1)
            showEdit(TMotifEdit::Count, 1);
        break;
    }
    const bool knownMode = object.MotifMode >= 0 && object.MotifMode <= 2;
    // Printing evens out the gap in every mode: for a length of 100 and 3 copies MotifGap becomes
    // 33.33, while the tool window is shown 33.
    if (rule == TMotifCountRule::Print) {
        object.MotifGap = length / n;
        object.MotifCount = n;
        showEdit(TMotifEdit::Count, n);
        showEdit(TMotifEdit::Gap, std::trunc(object.MotifGap));
        return n;
    }
    // Only derived values are overwritten: mode 2 keeps its gap, mode 1 its count, mode 0 gets
    // both anew, and an unknown mode leaves both alone.
    if (object.MotifMode != 2 && knownMode)
        object.MotifGap = length / n;
    if (object.MotifMode != 1 && knownMode)
        object.MotifCount = n;
    return n;
}

// The returned reference points into the object's own cache, so it holds only as long as that
// placement does, and the next call may refill it.
const TMotifLayout& LayoutMotif(TVecData& object, TMotifCountRule rule)
{
    if (!object.MotifPlacement)
        object.MotifPlacement = std::make_unique<TMotifPlacement>();
    TMotifPlacement& placement = *object.MotifPlacement;
    TMotifLayout& layout = placement.Layout;
    const bool geometryKnown = samePath(placement, object) && !layout.Positions.empty();
    if (geometryKnown) {
        // The copy count may change with the settings alone.
        const int n = MotifCopyCount(object, layout.Length, rule);
        // Same path and same count: the sampling is reused. A changed count samples the path
        // again, because all positions shift.
        if (n == layout.CopyCount())
            return layout;
    }
    TBezierPointList sampler;
    sampler.Build(object);
    layout.Length = sampler.Length();
    placement.Points = object.Points;
    placement.Count = object.Count;
    placement.Closed = object.Closed;
    fillLayout(sampler, object, MotifCopyCount(object, layout.Length, rule), layout);
    return layout;
}

// Scaling is done once here, and the result is kept apart in base_, so that every placement starts
// from the same points and no rounding builds up from copy to copy. The motif object is held by
// reference and must outlive this one.
TMotifCopies::TMotifCopies(const TVecData& object) : object_(object)
{
    const QPointF centre(object.MotifCentreX, object.MotifCentreY);
    copies_.reserve(object.Children.size());
    base_.reserve(object.Children.size());
    for (const auto& child : object.Children) {
        auto copy = std::make_unique<TVecData>(child->LayerKey);
        copy->Assign(*child);
        copy->Selected = child->Selected;
        // A copy that carries a motif of its own draws as its plain path.
        copy->FreeChildren();
        std::vector<QPointF> scaled = copy->Points;
        for (QPointF& p : scaled)
            p = centre + (p - centre) * object.MotifScale;
        base_.push_back(std::move(scaled));
        copies_.push_back(std::move(copy));
    }
}

// Turns the points about the motif centre and puts that centre on the position. With centre (50,
// 50), position (200, 100) and a quarter turn, the point (60, 50) has the offset (10, 0), which
// becomes (0, 10) and lands on (200, 110). The returned copy is reused: the next call with the
// same i overwrites it.
TVecData& TMotifCopies::Placed(int i, const QPointF& position, double angle)
{
    TVecData& copy = *copies_[size_t(i)];
    const std::vector<QPointF>& base = base_[size_t(i)];
    const QPointF centre(object_.MotifCentreX, object_.MotifCentreY);
    const double c = std::cos(angle), s = std::sin(angle);
    for (size_t j = 0; j < base.size(); ++j) {
        const QPointF d = base[j] - centre;
        copy.Points[j] = position + QPointF(c * d.x() - s * d.y(), s * d.x() + c * d.y());
    }
    copy.UpdateBounds();
    return copy;
}

void DrawMotifCopies(TVecPainter& painter, TVecData& object, int32_t layerKey, int flags, TMotifCountRule rule)
{
    // Copies follow their motif path while a selection is moved.
    const uint8_t moved = object.Selected;
    forEachCopy(object, layerKey, rule, painter.TargetScale(), [&](TVecData& copy) {
        const uint8_t own = copy.Selected;
        copy.Selected = moved;
        {
            // The block ends the outline's life right after drawing, so the copy has its colours
            // back before it is placed again.
            TOutlineOnly outline(copy, (flags & VecFlagStripFills) != 0);
            painter.Draw(copy);
        }
        copy.Selected = own;
    });
}

void DrawMotifCopiesMask(TVecPainter& painter, TVecData& object, int32_t layerKey, const QColor& color)
{
    forEachCopy(object, layerKey, TMotifCountRule::Drawing, painter.TargetScale(),
        [&](TVecData& copy) { painter.DrawCoverage(copy, color); });
}

void DrawObjectOrMotif(TVecPainter& painter, TVecData& object, int32_t layerKey, int flags)
{
    if (!object.Children.empty()) {
        DrawMotifCopies(painter, object, layerKey, flags);
        return;
    }
    TOutlineOnly outline(object, (flags & VecFlagStripFills) != 0);
    painter.Draw(object);
}
