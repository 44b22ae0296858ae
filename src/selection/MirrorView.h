// The mirrored view as the selection tool sees it. While mirror drawing is
// on, view (and work-area) coordinates are those of the mirror area: the
// working half beside its live mirror image. Pixel work reads only the
// working half of the design and hands its result back moved into mirror-area
// coordinates by Offset. The design's mirror object answers through the
// reflection hook; the axis comes from the view and the working side from
// where the view's first pixel maps.
#pragma once

#include <QPoint>
#include <QRect>

class TMainImageForm;
class TReflection;

struct TMirrorView {
    TReflection* Reflection = nullptr;  // none while mirror drawing is off
    int Axis = 0;  // 1 horizontal (top and bottom halves), 2 vertical (left and right)
    int Side = 0;  // the working half: 0 top, 1 left, 2 right, 3 bottom
    QRect Work;  // the working half, design pixels

    bool On() const { return Reflection != nullptr; }
    int HalfW() const { return Work.width(); }
    int HalfH() const { return Work.height(); }
    // Added to a design point of the working half, gives its view point.
    QPoint Offset() const;
    // The working half in view coordinates.
    QRect ViewWorkingHalf() const;
    // A view rectangle (right and bottom excluded) clipped to the working
    // half; false when nothing of it lies there. Off: the rectangle itself.
    bool ClipToWorkingHalf(const QRect& view, QRect& out) const;
    // The design point under a view point; negative coordinates lie in the
    // mirrored half (or past the far edge). Off: the point itself.
    QPoint MirrorPoint(const QPoint& view) const;
};

// The mirrored view of a document window, off when the window has no mirror
// object or its view shows the design plainly.
TMirrorView MirrorViewOf(const TMainImageForm* form);
