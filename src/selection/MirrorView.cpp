/*
 * Converts between design pixels and the coordinates of a mirrored view. MirrorViewOf records the
 * axis, the working half and its side once; the methods then compute from that record, and only
 * MirrorPoint asks the reflection hook again. With no Reflection set, points and rectangles passed
 * in come back unchanged and the offset is zero.
 */
#include "selection/MirrorView.h"

#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>

QPoint TMirrorView::Offset() const
{
    if (!On())
        return QPoint(0, 0);
    // For a right half starting at design x 300 and 100 wide, the offset is -300 + 100 = -200, so
    // design x 310 lies at view x 110.
    if (Axis == 2)
        return QPoint(-Work.left() + (Side == 2 ? HalfW() : 0), -Work.top());
    return QPoint(-Work.left(), -Work.top() + (Side == 3 ? HalfH() : 0));
}

QRect TMirrorView::ViewWorkingHalf() const
{
    return QRect(Work.topLeft() + Offset(), Work.size());
}

bool TMirrorView::ClipToWorkingHalf(const QRect& view, QRect& out) const
{
    if (!On()) {
        out = view;
        return true;
    }
    // Right and bottom excluded, as the caller passes them.
    const int left = view.left(), top = view.top();
    const int right = left + view.width(), bottom = top + view.height();
    const int halfW = HalfW(), halfH = HalfH();
    auto make = [&out](int l, int t, int r, int b) {
        out = QRect(l, t, r - l, b - t);
        return true;
    };
    // Only the edge at the centre line is cut. With halfW 100, a span from 80 to 130 becomes 80 to
    // 100 in the left half, or 100 to 130 in the right.
    if (Axis == 2 && Side == 1)
        return left >= halfW ? false : make(left, top, std::min(right, halfW), bottom);
    if (Axis == 2 && Side == 2)
        return right < halfW ? false : make(std::max(left, halfW), top, right, bottom);
    if (Axis == 1 && Side == 0)
        return top >= halfH ? false : make(left, top, right, std::min(bottom, halfH));
    if (Axis == 1 && Side == 3)
        return bottom < halfH ? false : make(left, std::max(top, halfH), right, bottom);
    return true;
}

QPoint TMirrorView::MirrorPoint(const QPoint& view) const
{
    if (!On())
        return view;
    return Hooks::Reflections().MirrorPoint(Reflection, view.x(), view.y());
}

TMirrorView MirrorViewOf(const TMainImageForm* form)
{
    TMirrorView mirror;
    if (!form || !form->Reflection || !form->iMainImage || !form->iMainImage->Reflection)
        return mirror;
    TReflectionHook& hook = Hooks::Reflections();
    mirror.Reflection = form->Reflection;
    // Any kind but 1 counts as vertical, and Side is chosen below to match, so one of the clip
    // cases applies.
    mirror.Axis = form->iMainImage->ReflectionKind == 1 ? 1 : 2;
    mirror.Work = hook.RangeRect(form->Reflection);
    // The view's first pixel lies in the mirrored half exactly when the
    // working half is the right (bottom) one.
    const QPoint first = hook.MirrorPoint(form->Reflection, 0, 0);
    if (mirror.Axis == 2)
        mirror.Side = first.x() < 0 ? 2 : 1;
    else
        mirror.Side = first.y() < 0 ? 3 : 0;
    return mirror;
}
