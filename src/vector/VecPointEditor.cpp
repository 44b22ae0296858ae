/*
 * Edits the points of paths and carries straight text boxes. Three predicates choose the objects:
 * takesPoints for paths, straightText for text boxes and movesWhole for a text that a move takes
 * along. Moving, joining and averaging work on the point flags that FlagAnchorsInside can set,
 * while adding, deleting, cutting and converting get their point by position or index. A drag
 * needs RecordSelectedPaths before its first MoveSelectedPoints, which records nothing itself.
 * Operations that record an existing object do so before altering it, so the step meets the old
 * state, and changes widen Dirty.
 */
#include "vector/VecPointEditor.h"

#include "vector/RichTextLayout.h"
#include "vector/VecHitTest.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecPathOps.h"
#include "vector/VecPathPoints.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"
#include "vector/WordList.h"

#include <QPolygonF>
#include <cmath>

namespace {

// True for text on a path it does not own; takesPoints refuses such an object, so its points are
// not edited here.
bool followsPath(const TVecData& object)
{
    return object.Kind == VecPathText && object.Words && !object.Words->OwnedPath && object.Words->Path;
}

std::vector<QPointF> reversed(const std::vector<QPointF>& points, bool reverse)
{
    return reverse ? std::vector<QPointF>(points.rbegin(), points.rend()) : points;
}

} // namespace

TVecPointEditor::TVecPointEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo)
    : list_(list), layerKey_(layerKey), undo_(undo)
{
}

// The five points asked for are the four box corners and one more; moveTextBox shifts all five
// without checking the size again.
bool TVecPointEditor::straightText(const TVecData& object) const
{
    return object.IsOnLayer(layerKey_) && object.Kind == VecPathText && !(object.Words && object.Words->Path)
        && object.Points.size() >= 5;
}

// The whole flag byte is compared, so exactly points 0 and 3 must be flagged: with corner 1
// flagged as well it is 0x0B and the text stays where it is.
bool TVecPointEditor::movesWhole(const TVecData& object) const
{
    return straightText(object) && !object.PointFlags.empty() && object.PointFlags[0] == TextBoxCarryFlags;
}

// A path of Count segments has 3 * Count + 1 points: anchors at multiples of 3, two handles
// between neighbours. Count 2 means 7 points with anchors 0, 3 and 6. The size check lets the
// other methods index up to 3 * Count without testing again.
bool TVecPointEditor::takesPoints(const TVecData& object) const
{
    return object.IsOnLayer(layerKey_) && object.IsCurve() && !object.PathOwner && !followsPath(object)
        && object.Count >= 1 && object.Points.size() == size_t(3 * object.Count + 1);
}

// bundleOpen_ is not cleared again in this class: the first step an editor records opens a bundle,
// and its later steps are passed as belonging to it.
void TVecPointEditor::record(int32_t kind, int32_t index)
{
    if (undo_)
        undo_->Record(kind, index, &list_, 0, !bundleOpen_);
    bundleOpen_ = true;
}

void TVecPointEditor::touch(const TVecData& object, int grow)
{
    UniteArea(Dirty, GrownRect(object.Bounds, StrokeMargin(object) + grow));
}

// Picks objects by the same tests as MoveSelectedPoints, so whatever a drag can move has its step.
// It must run before the first move, or the step would meet points already shifted.
void TVecPointEditor::RecordSelectedPaths()
{
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]->Selected && (takesPoints(*list_[i]) || movesWhole(*list_[i])))
            record(UndoModify, int32_t(i));
}

// The extent is taken before the shift and again after the new layout, so both the old and the new
// place are repainted. Origin, centre, points and bounds must all shift by the same amount to stay
// together.
void TVecPointEditor::moveTextBox(TVecData& text, int dx, int dy)
{
    UniteArea(Dirty, GrownRect(GetObjectExtent(text), 20));
    const QPoint by(dx, dy);
    text.TextOrigin += by;
    text.TextCentre += by;
    for (size_t i = 0; i < 5; ++i)
        text.Points[i] += QPointF(by);
    text.Bounds = { text.Bounds.left + dx, text.Bounds.top + dy, text.Bounds.right + dx, text.Bounds.bottom + dy };
    LayoutTextOnPath(text);
    UniteArea(Dirty, GrownRect(GetObjectExtent(text), 20));
}

// Gives one mark per point rather than a list of moves, so a handle that is flagged itself and
// also carried by its anchor moves only once. A flagged handle moves alone.
std::vector<bool> TVecPointEditor::pointsMoved(const TVecData& object, bool withHandles) const
{
    const int last = 3 * object.Count;
    std::vector<bool> moves(object.Points.size());
    for (int i = 0; i <= last; ++i) {
        if (!IsPointFlagged(object, i))
            continue;
        moves[size_t(i)] = true;
        // Only an anchor carries its handles.
        if (withHandles && i % 3 == 0) {
            if (i > 0)
                moves[size_t(i - 1)] = true;
            if (i < last)
                moves[size_t(i + 1)] = true;
        }
    }
    // The closing anchor of a closed path is the first one too.
    if (object.Closed && (moves[0] || moves[size_t(last)])) {
        // True when either end is flagged, whatever the name suggests. With Count 2 and point 0
        // flagged, points 0 and 6 move, and with handles also 1 and 5; moving one end alone would
        // tear the closed path open.
        const bool both = IsPointFlagged(object, 0) || IsPointFlagged(object, last);
        if (both) {
            moves[0] = moves[size_t(last)] = true;
            if (withHandles) {
                moves[1] = true;
                moves[size_t(last - 1)] = true;
            }
        }
    }
    return moves;
}

// Gathers the points of all objects that would move and limits the move once for them together, so
// the objects keep their places relative to each other. The selection tests must match those of
// MoveSelectedPoints.
QPoint TVecPointEditor::HeldInReach(int dx, int dy, bool withHandles) const
{
    TVecReachSpan span;
    for (const auto& owned : list_) {
        const TVecData& object = *owned;
        if (!object.Selected)
            continue;
        if (movesWhole(object)) {
            for (size_t i = 0; i < 5; ++i)
                span.Add(object.Points[i]);
        } else if (takesPoints(object)) {
            const std::vector<bool> moves = pointsMoved(object, withHandles);
            for (size_t i = 0; i < moves.size(); ++i)
                if (moves[i])
                    span.Add(object.Points[i]);
        }
    }
    return span.HeldMove(dx, dy);
}

void TVecPointEditor::MoveSelectedPoints(int dx, int dy, bool withHandles)
{
    const QPoint held = HeldInReach(dx, dy, withHandles);
    dx = held.x();
    dy = held.y();
    // A move held back to nothing leaves the objects, their patterns and Dirty untouched.
    if (held.isNull())
        return;
    const QPointF by(dx, dy);
    for (auto& owned : list_) {
        TVecData& object = *owned;
        if (object.Selected && movesWhole(object)) {
            moveTextBox(object, dx, dy);
            continue;
        }
        if (!object.Selected || !takesPoints(object))
            continue;
        touch(object);
        const std::vector<bool> moves = pointsMoved(object, withHandles);
        for (size_t i = 0; i < moves.size(); ++i)
            if (moves[i])
                object.Points[i] += by;
        object.UpdateBounds();
        // The pattern stays suspended while the outline is dragged; ResumePatterns has to be
        // called at the end to show it again.
        object.PatternSuspended = 1;
        touch(object);
    }
}

bool TVecPointEditor::JoinEndPoints()
{
    struct End {
        int object;
        bool start;
    };
    // Everything is checked in this first pass, before any change, so a refusal leaves list and
    // undo as they were. Flagged handles are not looked at, only anchors.
    std::vector<End> ends;
    std::vector<int> objects;
    for (size_t i = 0; i < list_.size(); ++i) {
        const TVecData& object = *list_[i];
        if (!object.Selected || !takesPoints(object))
            continue;
        if (object.Closed)
            return false;
        objects.push_back(int(i));
        const int last = 3 * object.Count;
        for (int a = 0; a <= last; a += 3) {
            if (!IsPointFlagged(object, a))
                continue;
            if (a != 0 && a != last)
                return false;
            ends.push_back({ int(i), a == 0 });
        }
    }
    // Two selected paths may still have both flagged ends on one of them; then that path is closed
    // and the other left alone.
    if (objects.size() > 2 || ends.size() != 2)
        return false;
    if (ends[0].object == ends[1].object) {
        TVecData& path = *list_[size_t(ends[0].object)];
        record(UndoModify, ends[0].object);
        ClosePath(path);
        ClearPointFlags(path);
        path.UpdateBounds();
        touch(path, int(2 * path.LineWidth) + 15);
        return true;
    }
    const int a = ends[0].object, b = ends[1].object;
    // Ends were gathered in list order, so a lies below b. The first path is turned if its start
    // is flagged, so that joined finishes at the flagged end; its points and count are copied
    // because the object is erased next.
    std::vector<QPointF> joined = reversed(list_[size_t(a)]->Points, ends[0].start);
    const int32_t countA = list_[size_t(a)]->Count;
    touch(*list_[size_t(a)]);
    record(UndoDelete, a);
    list_.erase(list_.begin() + a);
    // Erasing a moved the second path down one place, to b - 1. This object survives, so the
    // joined path keeps its settings and not those of the first.
    TVecData& path = *list_[size_t(b - 1)];
    record(UndoModify, b - 1);
    touch(path);
    // Turned the other way round from the first path: tail has to begin at its flagged end to
    // continue joined.
    const std::vector<QPointF> tail = reversed(path.Points, !ends[1].start);
    const int32_t count
        = countA + path.Count + AppendPathPoints(joined, tail, WholePoint(joined.back()) == WholePoint(tail.front()));
    path.Points = std::move(joined);
    path.Count = count;
    // One bit per point, rounded up to whole bytes, all cleared because the old flags no longer
    // fit the new numbering. Segments 1 and 2 sharing an end give count 3, so 10 points and 2
    // bytes.
    path.PointFlags.assign((size_t(3 * count + 1) + 7) / 8, 0);
    path.UpdateBounds();
    touch(path, int(2 * path.LineWidth) + 5);
    return true;
}

bool TVecPointEditor::AverageSelectedPoints(bool horizontal, bool vertical)
{
    int counted = 0;
    int sumX = 0, sumY = 0;
    for (const auto& object : list_) {
        if (!object->Selected || !takesPoints(*object))
            continue;
        // The closing anchor of a closed path lies on the first, so it is left out here; otherwise
        // that place would weigh twice in the average.
        const int last = 3 * object->Count - (object->Closed ? 3 : 0);
        for (int a = 0; a <= last; a += 3)
            if (IsAnchorFlagged(*object, a)) {
                ++counted;
                // The sum is cut to a whole number at every step and the division below is a whole
                // one too: x values 1.5 and 2.5 add up to 1, then 3, and average to 1.
                sumX = int(std::trunc(sumX + object->Points[size_t(a)].x()));
                sumY = int(std::trunc(sumY + object->Points[size_t(a)].y()));
            }
    }
    if (counted < 2)
        return false;
    const double ax = sumX / counted, ay = sumY / counted;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!object.Selected || !takesPoints(object))
            continue;
        record(UndoModify, int32_t(i));
        touch(object);
        // The closing anchor of a closed path goes with its first one, so
        // that the path stays closed.
        const int last = 3 * object.Count;
        for (int a = 0; a <= last; a += 3) {
            if (!IsAnchorFlagged(object, a))
                continue;
            const QPointF by(vertical ? ax - object.Points[size_t(a)].x() : 0,
                horizontal ? ay - object.Points[size_t(a)].y() : 0);
            // Each anchor takes the handle on either side, as far as the path has one. The ranges
            // 0 to 1, 2 to 4, 5 to 7 do not overlap, so no point is moved twice.
            for (int j = std::max(0, a - 1); j <= std::min(last, a + 1); ++j)
                object.Points[size_t(j)] += by;
        }
        object.UpdateBounds();
        touch(object);
    }
    return true;
}

int TVecPointEditor::AddPointAt(int x, int y)
{
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!object.Selected || !takesPoints(object))
            continue;
        // Only the first selected path in list order is tried; a miss there ends the search even
        // if another selected path lies under the point.
        if (HitTestPath(object, x, y, 1) == 0)
            return -1;
        // The insertion is tried on a copy, since it can fail and the step must be recorded before
        // the object changes. The copy is equal, so its anchor index holds for the real insertion.
        TVecData trial(layerKey_);
        trial.Assign(object);
        const int anchor = InsertPathPoint(trial, x, y);
        if (anchor < 0)
            return -1;
        record(UndoModify, int32_t(i));
        InsertPathPoint(object, x, y);
        object.UpdateBounds();
        touch(object);
        return anchor;
    }
    return -1;
}

// Searches from the end of the list, where the topmost object is. A handle found on an unselected
// path does not stop the search, and pointIndex is written only on success.
int TVecPointEditor::PathPointAt(const QPointF& at, double reach, int& pointIndex) const
{
    for (int i = int(list_.size()) - 1; i >= 0; --i) {
        const TVecData& object = *list_[size_t(i)];
        if (object.Locked || !takesPoints(object))
            continue;
        // Handles count only on a selected path, where they are shown.
        const int found = PointIndexAt(object, at, reach);
        if (found >= 0 && (found % 3 == 0 || object.Selected)) {
            pointIndex = found;
            return i;
        }
    }
    return -1;
}

int TVecPointEditor::TextCornerAt(const QPointF& at, double reach, int& corner) const
{
    for (int i = int(list_.size()) - 1; i >= 0; --i) {
        const TVecData& object = *list_[size_t(i)];
        if (object.Locked || !straightText(object))
            continue;
        for (int k = 0; k < 4; ++k) {
            const QPointF d = object.Points[size_t(k)] - at;
            // The reach is a square with its edges included: at reach 4 a point 4 off in both
            // directions still hits.
            if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach) {
                corner = k;
                return i;
            }
        }
    }
    return -1;
}

int TVecPointEditor::PathStrokeAt(int x, int y) const
{
    for (int i = int(list_.size()) - 1; i >= 0; --i) {
        const TVecData& object = *list_[size_t(i)];
        if (!object.Locked && takesPoints(object) && HitTestPath(object, x, y, 1) != 0)
            return i;
    }
    return -1;
}

bool TVecPointEditor::DeletePointAt(const QPointF& at)
{
    int point = -1;
    const int index = PathPointAt(at, 4, point);
    if (index < 0 || point % 3 != 0)
        return false;
    TVecData& path = *list_[size_t(index)];
    // The old area has to be marked now, as the object may be erased below.
    touch(path);
    // A single segment cannot lose an anchor and remain a path, so the whole object goes.
    if (path.Count < 2) {
        record(UndoDelete, index);
        list_.erase(list_.begin() + index);
        return true;
    }
    record(UndoModify, index);
    // DeletePathPoint counts anchors, not points: point 6 is anchor 2.
    DeletePathPoint(path, point / 3);
    touch(path);
    return true;
}

bool TVecPointEditor::CutPathAt(int x, int y)
{
    const int index = PathStrokeAt(x, y);
    if (index < 0)
        return false;
    TVecData& path = *list_[size_t(index)];
    // The cut position is found on a copy, so a refused cut changes and records nothing.
    TVecData trial(layerKey_);
    trial.Assign(path);
    const int anchor = InsertPathPoint(trial, x, y);
    // Cutting an open path at its end leaves it as it was.
    if (anchor < 0 || (!path.Closed && (anchor == 0 || anchor >= trial.Count)))
        return false;
    record(UndoModify, index);
    touch(path);
    InsertPathPoint(path, x, y);
    // OpenPathAt takes a point index, hence three times the anchor. It gives back a second part
    // only when the path falls in two.
    auto tail = OpenPathAt(path, 3 * anchor);
    path.UpdateBounds();
    touch(path);
    if (tail) {
        tail->Selected = 0;
        list_.insert(list_.begin() + index + 1, std::move(tail));
        // Recorded after the insertion, when index + 1 already names the new object.
        record(UndoCreate, index + 1);
    }
    return true;
}

// a is a point index, a multiple of 3, and not an anchor number. The parameter record hides the
// method of that name, hence this-> in the call.
void TVecPointEditor::ConvertAnchor(int index, int a, const QPointF& handle, bool record)
{
    TVecData& path = *list_[size_t(index)];
    if (record)
        this->record(UndoModify, index);
    touch(path);
    const int last = 3 * path.Count;
    const QPointF anchor = path.Points[size_t(a)];
    // The other handle mirrors the given one through the anchor: anchor (10, 10) and handle (14,
    // 12) give (6, 8).
    const QPointF after = handle, before = anchor * 2 - handle;
    auto setAround = [&](int at) {
        if (at + 1 <= last)
            path.Points[size_t(at + 1)] = after;
        if (at - 1 >= 0)
            path.Points[size_t(at - 1)] = before;
    };
    setAround(a);
    // The first and the closing anchor are one place, so both handles around it are set whichever
    // end was named; setAround alone reaches only one of them.
    if (path.Closed && (a == 0 || a == last)) {
        path.Points[1] = after;
        path.Points[size_t(last - 1)] = before;
    }
    path.Kind = VecBezier;
    path.UpdateBounds();
    touch(path);
}

// Records no undo step. Locked objects keep their flags and selection, and with add so does an
// object the lasso misses. An empty lasso without add deselects everything else it looks at.
void TVecPointEditor::FlagAnchorsInside(const std::vector<QPointF>& lasso, bool add)
{
    const QPolygonF area(QList<QPointF>(lasso.begin(), lasso.end()));
    for (auto& owned : list_) {
        TVecData& object = *owned;
        const bool text = straightText(object);
        if (object.Locked || !(takesPoints(object) || text))
            continue;
        if (!add)
            ClearPointFlags(object);
        bool any = false;
        // A text's box corners are flagged as a path's anchors are.
        const int last = text ? 3 : 3 * object.Count, step = text ? 1 : 3;
        // Odd-even filling leaves out parts that a self-crossing lasso encloses twice. A closed
        // path's two end anchors share a place and are flagged together.
        for (int a = 0; a <= last; a += step)
            if (area.containsPoint(object.Points[size_t(a)], Qt::OddEvenFill)) {
                SetPointFlag(object, a, true);
                any = true;
            }
        if (any)
            object.Selected = 1;
        else if (!add)
            object.Selected = 0;
        touch(object);
    }
}
