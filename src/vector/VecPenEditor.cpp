#include "vector/VecPenEditor.h"

#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>
#include <cmath>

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
    const double w = object.LineWidth != 0 ? object.LineWidth : 1;
    object.DashCount = count;
    for (size_t i = 0; i < size_t(count); ++i)
        object.DashLengths[i] = lengths[i] / w;
}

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

template <typename Change> void TVecPenEditor::eachSelected(Change change)
{
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!object.IsOnLayer(layerKey_) || !object.Selected)
            continue;
        record(int32_t(i));
        change(object);
        touch(object, StrokeMargin(object) + 1);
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
    if (index < 0 || size_t(index) >= list_.size())
        return;
    bundleOpen_ = false;
    record(index);
    apply(*list_[size_t(index)]);
    touch(*list_[size_t(index)], StrokeMargin(*list_[size_t(index)]) + 1);
}

void TVecPenEditor::SetLineStyle(int style, const TArrowCap& cap)
{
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
        if (!object.IsOnLayer(layerKey_) || !object.Selected || object.GetArrowFlag(0) != 1 || !object.ArrowCap)
            continue;
        record(int32_t(i));
        // The old heads' area as well as the new.
        touch(object, StrokeMargin(object) + 1);
        *object.ArrowCap = cap;
        object.SetArrowFlag(1, cap.Both ? 1 : 0);
        touch(object, StrokeMargin(object) + 1);
    }
}

void TVecPenEditor::ApplyCustomDash(int count, const std::array<double, 6>& lengths)
{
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
