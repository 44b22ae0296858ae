/*
 * Changes the stroke settings of vector objects and computes stepped pen widths. The operations on
 * the selection pass a small change function to eachSelected, which hands the layer's selected
 * objects to changePen; SetArrowCapParams and the single-object form of SetPenWidth call changePen
 * themselves. There the change is tried, compared with the old pen and taken back, and only a real
 * difference is recorded and applied. An operation clears bundleOpen_ before its first object, so
 * the first recorded step opens an undo bundle and the rest join it. Dirty keeps growing across
 * operations.
 */
#include "vector/VecPenEditor.h"

#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

// The table is matched by exact value, so 0.6 counts as off it: up gives 1.6, down gives -0.4 and
// therefore 0.25.
double StepPenWidth(double width, bool up)
{
    constexpr double quarters[] = { 0.25, 0.5, 0.75, 1 };
    const auto at = std::find(std::begin(quarters), std::end(quarters), width);
    if (at != std::end(quarters)) {
        if (up)
            return at + 1 == std::end(quarters) ? 2 : *(at + 1);
        return at == std::begin(quarters) ? 0.25 : *(at - 1);
    }
    // Below 1 off the table a whole step down would leave no pen.
    const double stepped = up ? width + 1 : width - 1;
    return stepped < 0 ? 0.25 : stepped;
}

double StepWidthBox(double width, bool up)
{
    if (up) {
        if (width >= 1)
            return width + 1;
        if (width == 0.75)
            return 1;
        if (width == 0.5)
            return 0.75;
        return width == 0.25 ? 0.5 : 0.25;
    }
    if (width > 1)
        return width - 1;
    if (width == 1)
        return 0.75;
    return width == 0.75 ? 0.5 : 0.25;
}

void SetCustomDash(TVecData& object, int count, const std::array<double, 6>& lengths)
{
    object.DashStyle = 5;
    if (count != 2 && count != 4 && count != 6)
        return;
    // 6 pixels at width 3 are stored as 2, so the dash grows with the pen: at width 5 the same
    // entry covers 10 pixels. Entries from count on keep their old values.
    const double w = object.LineWidth != 0 ? object.LineWidth : 1;
    object.DashCount = count;
    for (size_t i = 0; i < size_t(count); ++i)
        object.DashLengths[i] = lengths[i] / w;
}

namespace {

// What the pen editor may change of an object.
struct TPenState {
    std::array<int32_t, 2> ArrowFlags;
    uint8_t DashStyle;
    double DashCount;
    std::array<double, 6> DashLengths;
    double LineWidth;
    uint8_t AntiAlias;
    uint8_t RoundCaps;
    std::optional<TArrowCap> Cap;
};

TPenState PenStateOf(const TVecData& object)
{
    return { object.ArrowFlags, object.DashStyle, object.DashCount, object.DashLengths, object.LineWidth,
        object.AntiAlias, object.RoundCaps,
        object.ArrowCap ? std::optional<TArrowCap>(*object.ArrowCap) : std::nullopt };
}

void RestorePenState(TVecData& object, const TPenState& pen)
{
    object.ArrowFlags = pen.ArrowFlags;
    object.DashStyle = pen.DashStyle;
    object.DashCount = pen.DashCount;
    object.DashLengths = pen.DashLengths;
    object.LineWidth = pen.LineWidth;
    object.AntiAlias = pen.AntiAlias;
    object.RoundCaps = pen.RoundCaps;
    // The cap is copied by value both ways, so a restore puts a new object behind ArrowCap; no
    // pointer to the old one may be kept across changePen.
    if (pen.Cap)
        object.ArrowCap = std::make_unique<TArrowCap>(*pen.Cap);
    else
        object.ArrowCap.reset();
}

// Dash lengths are stored in pen widths: a length typed again comes back
// through a multiplication and a division and may differ in its last bit.
bool SameLength(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({ 1.0, std::abs(a), std::abs(b) });
}

// All six dash lengths are compared, also those past DashCount; the other fields must match
// exactly.
bool SamePen(const TPenState& a, const TPenState& b)
{
    for (size_t i = 0; i < a.DashLengths.size(); ++i)
        if (!SameLength(a.DashLengths[i], b.DashLengths[i]))
            return false;
    return a.ArrowFlags == b.ArrowFlags && a.DashStyle == b.DashStyle && a.DashCount == b.DashCount
        && a.LineWidth == b.LineWidth && a.AntiAlias == b.AntiAlias && a.RoundCaps == b.RoundCaps && a.Cap == b.Cap;
}

} // namespace

TVecPenEditor::TVecPenEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo)
    : list_(list), layerKey_(layerKey), undo_(undo)
{
}

void TVecPenEditor::record(int32_t index)
{
    if (undo_)
        undo_->Record(UndoModify, index, &list_, 0, !bundleOpen_);
    bundleOpen_ = true;
}

void TVecPenEditor::touch(const TVecData& object, int by)
{
    UniteArea(Dirty, GrownRect(object.Bounds, by));
}

// change runs twice when it has an effect, so it must give the same result from the same pen. It
// may alter only what TPenState holds: anything else would escape both the comparison and the
// rollback.
template <typename Change> void TVecPenEditor::changePen(int32_t index, Change change)
{
    TVecData& object = *list_[size_t(index)];
    const TPenState before = PenStateOf(object);
    change(object);
    if (SamePen(PenStateOf(object), before)) {
        // Lengths that differ only within the tolerance count as equal, so the old values go back
        // instead of drifting a little with each repeat.
        RestorePenState(object, before);
        return;
    }
    // The undo step has to be recorded while the object has its old pen, and the second run has to
    // start from it: a step up from 1 would otherwise end at 3, not 2.
    RestorePenState(object, before);
    record(index);
    // The old stroke's area as well as the new.
    touch(object, StrokeMargin(object) + 1);
    change(object);
    touch(object, StrokeMargin(object) + 1);
}

template <typename Change> void TVecPenEditor::eachSelected(Change change)
{
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (object.IsOnLayer(layerKey_) && object.Selected)
            changePen(int32_t(i), change);
    }
}

void TVecPenEditor::SetPenWidth(bool allSelected, double width, int index)
{
    const auto apply = [width](TVecData& object) {
        double w = width;
        if (width == PenWidthStepDown || width == PenWidthStepUp)
            w = StepPenWidth(object.LineWidth, width == PenWidthStepUp);
        object.LineWidth = w == 0 ? 1 : w;
    };
    if (allSelected) {
        eachSelected(apply);
        return;
    }
    // The single object is taken by index alone; neither its selection nor its layer is looked at.
    if (index < 0 || size_t(index) >= list_.size())
        return;
    bundleOpen_ = false;
    changePen(index, apply);
}

void TVecPenEditor::SetLineStyle(int style, const TArrowCap& cap)
{
    // 5 means the arrow line here, whereas 5 in DashStyle is the custom dash that SetCustomDash
    // sets.
    if (style < 0 || style > PenStyleArrow)
        return;
    eachSelected([&](TVecData& object) {
        if (style != PenStyleArrow) {
            object.DashStyle = uint8_t(style);
            object.SetArrowFlag(0, 0);
            object.SetArrowFlag(1, 0);
            return;
        }
        object.SetArrowFlag(0, 1);
        // Cleared first, so that an earlier second head goes when the new cap has Both off.
        object.SetArrowFlag(1, 0);
        object.DashStyle = 0;
        *object.ArrowCap = cap;
        if (cap.Both)
            object.SetArrowFlag(1, 1);
    });
}

void TVecPenEditor::SetArrowCapParams(const TArrowCap& cap)
{
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        // eachSelected would also reach objects without heads, whose ArrowCap may be null; they
        // are passed over here before anything is written through it.
        if (!object.IsOnLayer(layerKey_) || !object.Selected || object.GetArrowFlag(0) != 1 || !object.ArrowCap)
            continue;
        changePen(int32_t(i), [&cap](TVecData& headed) {
            *headed.ArrowCap = cap;
            headed.SetArrowFlag(1, cap.Both ? 1 : 0);
        });
    }
}

void TVecPenEditor::ApplyCustomDash(int count, const std::array<double, 6>& lengths)
{
    // Each object divides the lengths by its own width, so pens of different widths show the same
    // dash in pixels while storing different values.
    eachSelected([&](TVecData& object) { SetCustomDash(object, count, lengths); });
}

void TVecPenEditor::SetLineCapsRound(bool round)
{
    eachSelected([round](TVecData& object) { object.RoundCaps = round ? 1 : 0; });
}

void TVecPenEditor::ApplySmoothingToSelection(bool smooth)
{
    eachSelected([smooth](TVecData& object) { object.AntiAlias = smooth ? 1 : 0; });
}
