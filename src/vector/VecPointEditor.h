// The point tools' operations on the paths of a document's current layer:
// moving the flagged points, joining paths at their flagged ends, lining
// flagged anchors up, adding, deleting and converting anchors and cutting a
// path open at a point. Each operation but the point move records one undo
// bundle; the area to repaint grows in Dirty.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QPoint>
#include <QPointF>
#include <climits>
#include <cstdint>
#include <vector>

class VQAbstractUndo;

// The flag byte of a straight text whose box points 0 and 3 (the top
// corners) are flagged: the point tools then carry the whole box.
constexpr uint8_t TextBoxCarryFlags = 0x09;

class TVecPointEditor {
public:
    TVecPointEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo);

    // Moves the flagged points of the selected paths; withHandles takes
    // the handles of a flagged anchor along. A selected straight text with
    // both top corners flagged moves whole. Records nothing: the caller
    // records the paths before a drag (RecordSelectedPaths). The move is
    // held as HeldInReach holds it.
    void MoveSelectedPoints(int dx, int dy, bool withHandles);
    // The move that keeps every point it takes along within what the
    // design's reader takes back.
    QPoint HeldInReach(int dx, int dy, bool withHandles) const;
    // A modify step for every selected path (and text a move carries),
    // opening one bundle.
    void RecordSelectedPaths();
    // Closes one path at its two flagged end points or joins two paths at
    // theirs. False, changing nothing, for any other selection.
    bool JoinEndPoints();
    // Gives the flagged anchors their average y (horizontal) and/or x
    // (vertical), their handles moving with them. False, changing nothing,
    // with fewer than two flagged anchors.
    bool AverageSelectedPoints(bool horizontal, bool vertical);
    // Inserts an anchor on the first selected path where the point lies on
    // its stroke; the anchor index or -1 (nothing changed).
    int AddPointAt(int x, int y);

    // The topmost path of the layer (not locked, no text on it) with an
    // anchor or handle within reach of the point; its list index, the
    // point index in pointIndex; -1 for none.
    int PathPointAt(const QPointF& at, double reach, int& pointIndex) const;
    // The topmost straight text of the layer (not locked) with a box corner
    // (points 0 .. 3) within reach of the point; its list index, the corner
    // in corner; -1 for none.
    int TextCornerAt(const QPointF& at, double reach, int& corner) const;
    // The topmost path of the layer whose stroke the point is on, or -1.
    int PathStrokeAt(int x, int y) const;
    // Removes the anchor at the point; a path left with no segment goes.
    bool DeletePointAt(const QPointF& at);
    // Opens the path under the point there: a closed path becomes open, an
    // open one is split in two (the new part right above it in the list).
    bool CutPathAt(int x, int y);
    // Pulls symmetric handles out of anchor a of object index to the point
    // (the path becomes a Bezier); a point on the anchor puts both handles
    // on it (a corner). Records a modify step when record is set.
    void ConvertAnchor(int index, int a, const QPointF& handle, bool record);
    // Flags the anchors of the layer's paths (and the box corners of its
    // straight texts) inside the polygon and selects their objects; without
    // add the other flags and objects are cleared.
    void FlagAnchorsInside(const std::vector<QPointF>& lasso, bool add);

    TileRect Dirty { INT_MAX, INT_MAX, 0, 0 };

private:
    bool takesPoints(const TVecData& object) const;
    bool straightText(const TVecData& object) const;
    bool movesWhole(const TVecData& object) const;
    // Which points a move of the flagged ones takes along.
    std::vector<bool> pointsMoved(const TVecData& object, bool withHandles) const;
    void moveTextBox(TVecData& text, int dx, int dy);
    void record(int32_t kind, int32_t index);
    void touch(const TVecData& object, int grow = 5);

    TVecList& list_;
    int32_t layerKey_;
    VQAbstractUndo* undo_;
    bool bundleOpen_ = false;
};
