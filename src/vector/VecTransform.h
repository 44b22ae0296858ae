// Scaling and turning the selected objects of the current layer as a whole:
// the transform frame about them, scaling by factors anchored at the
// frame's top-left corner, and turning about the frame's centre. Each
// operation records one undo bundle of modify steps, none when it changes
// nothing (factors of 1, an angle of 0, no object it takes); the area to
// repaint grows in Dirty. Rich texts (kind 5) scale their glyphs and box and turn
// their box by the text angle they are given; laying the glyphs out again
// is the text layout's part.
#pragma once

#include "imaging/TileRect.h"
#include "vector/TextScalePreview.h"
#include "vector/VecData.h"

#include <QPointF>
#include <climits>
#include <memory>
#include <cstdint>
#include <vector>

class VQAbstractUndo;

struct TTransformFrame {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Margin = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    QPointF Centre() const;
};

// A point turned about c by a radians, counter-clockwise on the screen
// (y counted upward).
QPointF RotatedPoint(const QPointF& p, const QPointF& c, double a);

// The direction of p seen from c in radians, y counted upward.
double DirectionFrom(const QPointF& c, const QPointF& p);

// What ApplyScalePreview changed on an object, for RestoreScalePreview.
struct TScalePreviewSave {
    TileRect Bounds;
    std::vector<QPointF> Points;
    int32_t FontHeight = 0;
    // A rich text in a box: its scaled picture, drawn instead of the text.
    std::unique_ptr<TTextScalePreview> Text;
};

// A drag that scales the selection: factors (X, Y) about the frame's
// top-left corner.
struct TScaleDrag {
    TTransformFrame Frame;
    double X = 1;
    double Y = 1;
};

// Scales one object in place by the preview factors about the frame's
// top-left corner (both by the smaller when keep), as ScaleSelectedBy will,
// so that it can be drawn so; RestoreScalePreview puts it back. A path's
// text is laid out along it both times; a rich text in a box gets its
// scaled picture in Text.
TScalePreviewSave ApplyScalePreview(TVecData& object, const TTransformFrame& frame, double sx, double sy, bool keep);
void RestoreScalePreview(TVecData& object, TScalePreviewSave&& saved);

// The scale factors that make the selection's extent the given lengths
// (pixels); a direction of no extent keeps factor 1.
QPointF ScaleForLengths(const TVecList& list, int32_t layerKey, double xPixels, double yPixels);

class TVecTransform {
public:
    TVecTransform(TVecList& list, int32_t layerKey, VQAbstractUndo* undo);

    // The frame of the selection: the bounds of paths and boxes (a plain
    // text widened by its turned height), the widest pen as the margin. A
    // side of exactly 0 counts as not yet set.
    TTransformFrame ComputeSelectionFrame() const;
    // Scales about the frame's top-left corner; keep scales both ways by
    // the smaller factor. False, and nothing changed, when a point would
    // lie beyond what a design holds.
    bool ScaleSelectedBy(const TTransformFrame& frame, double sx, double sy, bool keep);
    // Turns the paths about the frame's centre by degrees (counter-clockwise
    // on the screen); plain texts keep their place. A rich text's box turns
    // by degrees too while its textAngle grows by textDegrees (each caller
    // passes its own; the tool window its angle box).
    // False, and nothing turned, when a point would lie beyond reach.
    bool RotateSelected(const TTransformFrame& frame, double degrees, double textDegrees);
    bool RotateSelected(const TTransformFrame& frame, double degrees) { return RotateSelected(frame, degrees, degrees); }

    // Whether the last operation changed an object (and recorded its step).
    bool Changed() const { return changed_; }

    TileRect Dirty { INT_MAX, INT_MAX, 0, 0 };

private:
    template <typename Takes, typename Change> void eachSelected(Takes takes, Change change);
    // Whether every point the change would move stays within reach; a rich
    // text's box, made again from its turned corners, keeps a dot or two of room.
    template <typename Takes, typename Map> bool mapsInReach(Takes takes, Map map) const;

    TVecList& list_;
    int32_t layerKey_;
    VQAbstractUndo* undo_;
    bool changed_ = false;
};
