/*
 * Cuts or merges two selected closed paths of a layer by splitting copies of their outlines at the
 * crossings and joining chosen pieces into new paths. CutObjects finds the pair and its crossings,
 * SplitAndAssemble sorts the pieces into inside, outside and shared and assembles results, and
 * applyCutResult closes these and edits the list. The list stays untouched until applyCutResult,
 * so a failure before it leaves the objects as they were. Positions passed along are list indexes
 * and hold only until an erase or insert shifts them. Undo steps share one bundle, and Dirty
 * gathers the areas of old and new objects.
 */
#include "vector/VecCutter.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecPathOps.h"
#include "vector/VecPathPoints.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <cmath>

namespace {

bool carriesText(const TVecData& object)
{
    return object.PathOwner != nullptr;
}

bool qualifies(const TVecData& object, int32_t layerKey)
{
    return object.IsOnLayer(layerKey) && object.Selected && object.IsCurve() && !carriesText(object);
}

const QPointF& pieceStart(const TVecData& path)
{
    return path.Points.front();
}

const QPointF& pieceEnd(const TVecData& path)
{
    return path.Points.back();
}

// The first piece of the list with an end within 2 px of the point.
int touchingPiece(const TVecList& pieces, const QPointF& point)
{
    for (size_t i = 0; i < pieces.size(); ++i)
        if (TouchesPathEnd(point, *pieces[i]))
            return int(i);
    return -1;
}

std::unique_ptr<TVecData> takeAt(TVecList& list, int index)
{
    auto taken = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    return taken;
}

// Inserts every crossing as an anchor into both copies; each closed copy is
// opened at the first crossing. False when a crossing is off a copy.
bool insertIntersectionPoints(TVecData& c1, TVecData& c2, std::vector<int>& i1, std::vector<int>& i2,
    const TMeetingPoints& points)
{
    for (size_t k = 0; k < points.size(); ++k) {
        const QPointF& p = points[k];
        for (auto [copy, index] : { std::pair { &c1, &i1 }, std::pair { &c2, &i2 } }) {
            // Kept to tell a new anchor from one that was already there. If crossings sit at
            // anchors 2 and 5 and a new one goes in at 3, the 5 becomes 6 and the 2 stays; if
            // Count did not grow, nothing moves.
            const int before = copy->Count;
            const int d = InsertPathPoint(*copy, p.x(), p.y());
            if (d < 0)
                return false;
            (*index)[k] = d;
            // Opening a closed copy renumbers its anchors, so it has to happen before the other
            // crossings are inserted; their indexes then refer to the opened path, whose two ends
            // lie at the first crossing.
            if (k == 0) {
                if (copy->Closed)
                    OpenPathAt(*copy, 3 * d);
                continue;
            }
            const int last = 3 * copy->Count;
            auto& pts = copy->Points;
            // The anchor is set to the exact crossing, the same in both copies, so pieces of the
            // two outlines meet there. Its two handles go along only when they share one spot; the
            // range test spares an end anchor, which lacks a handle on one side.
            const size_t a = size_t(3 * d);
            if (3 * d - 1 >= 0 && 3 * d + 1 <= last && pts[a - 1] == pts[a + 1])
                pts[a - 1] = pts[a + 1] = p;
            pts[a] = p;
            // Only an anchor really inserted moves the later ones up.
            if (copy->Count > before)
                for (size_t j = 0; j < k; ++j)
                    if ((*index)[j] >= d)
                        ++(*index)[j];
        }
    }
    return true;
}

// Cuts the copy at its crossings from the last to the first; the pieces in
// path order from the end, the copy's own first part last.
bool splitPieces(std::unique_ptr<TVecData> copy, std::vector<int> index, size_t start, TVecList& pieces)
{
    // Cutting from the highest anchor down keeps the smaller indexes valid, as only the tail comes
    // off. For crossings at 2, 5 and 3 on 7 segments the pieces come out as 5-7, 3-5, 2-3 and last
    // 0-2. A used index is marked -1.
    for (size_t round = start; round < index.size(); ++round) {
        int at = -1;
        for (size_t j = start; j < index.size(); ++j)
            if (index[j] >= 0 && (at < 0 || index[j] > index[size_t(at)]))
                at = int(j);
        if (at < 0)
            return false;
        const int m = index[size_t(at)];
        index[size_t(at)] = -1;
        if (m >= copy->Count)
            return false;
        auto tail = OpenPathAt(*copy, 3 * m);
        if (!tail)
            return false;
        pieces.push_back(std::move(tail));
    }
    pieces.push_back(std::move(copy));
    return true;
}

bool nearBoth(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) < 1 && std::fabs(a.y() - b.y()) < 1;
}

bool sameEnds(const TVecData& a, const TVecData& b)
{
    return (nearBoth(pieceStart(a), pieceStart(b)) && nearBoth(pieceEnd(a), pieceEnd(b)))
        || (nearBoth(pieceStart(a), pieceEnd(b)) && nearBoth(pieceEnd(a), pieceStart(b)));
}

// Compares all four control points forward and reversed, since the two outlines may run along the
// edge in opposite directions. The differences are truncated, so an offset of 2.9 on an axis still
// agrees and 3.0 does not.
bool sameSegment(const TVecData& a, const TVecData& b)
{
    if (a.Count != 1 || b.Count != 1)
        return false;
    auto agree = [&](bool reverse) {
        for (int i = 0; i < 4; ++i) {
            const QPointF d = a.Points[size_t(i)] - b.Points[size_t(reverse ? 3 - i : i)];
            if (std::abs(std::trunc(d.x())) > 2 || std::abs(std::trunc(d.y())) > 2)
                return false;
        }
        return true;
    };
    return agree(false) || agree(true);
}

// The sum of the distances between consecutive anchors, truncated as it
// grows.
int anchorLength(const TVecData& path)
{
    // Truncating after each addition loses more than once: two distances of 1.6 give 1, then
    // trunc(2.6) = 2, not 3. The value serves only to compare results by size.
    int sum = 0;
    for (int k = 0; k < path.Count; ++k)
        sum = int(std::trunc(sum + PointDistance(path.Points[size_t(3 * k)], path.Points[size_t(3 * k + 3)])));
    return sum;
}

void closeWhenEndsMeet(TVecData& path, double within, bool snap)
{
    if (path.Closed || path.Points.empty())
        return;
    // The axes are tested separately and strictly: a gap of 1.5 closes with within 2 but not with
    // 1. snap also puts the last point on the first, so that no gap is left.
    const QPointF d = pieceStart(path) - pieceEnd(path);
    if (std::fabs(d.x()) < within && std::fabs(d.y()) < within) {
        path.Closed = 1;
        if (snap)
            path.Points.back() = path.Points.front();
    }
}

} // namespace

TVecCutter::TVecCutter(TVecList& list, int32_t layerKey, VQAbstractUndo* undo)
    : list_(list), layerKey_(layerKey), undo_(undo)
{
}

// The first step passes true and opens the undo bundle; later ones pass false and join it. Deletes
// and reorders are recorded before the list changes, creates after the insertion.
void TVecCutter::record(int32_t kind, int32_t index, int32_t target)
{
    if (undo_)
        undo_->Record(kind, index, &list_, target, !bundleOpen_);
    bundleOpen_ = true;
}

TCutResult TVecCutter::CutObjects(TCutCode code)
{
    std::vector<int> found;
    for (size_t i = 0; i < list_.size(); ++i)
        if (qualifies(*list_[i], layerKey_))
            found.push_back(int(i));
    if (found.size() != 2 || !list_[size_t(found[0])]->Closed || !list_[size_t(found[1])]->Closed)
        return TCutResult::NeedTwoClosedPaths;
    // found follows list order, so the lower object comes first and topPos is greater than
    // bottomPos; the order of erases in applyCutResult relies on that.
    const int bottomPos = found[0], topPos = found[1];
    const TVecData& bottom = *list_[size_t(bottomPos)];
    const TVecData& top = *list_[size_t(topPos)];
    for (const TVecData* o : { &bottom, &top })
        UniteArea(Dirty, GrownRect(o->Bounds, int(std::trunc(2 * o->LineWidth))));
    TMeetingPoints points;
    FindIntersections(bottom, top, points);
    if (points.size() < 2)
        return TCutResult::TooFewCrossings;
    bool failed = false;
    TVecList results = SplitAndAssemble(points, code, top, bottom, &failed);
    if (failed || results.empty())
        return TCutResult::Failed;
    applyCutResult(results, code, topPos, bottomPos);
    return TCutResult::Done;
}

TVecList TVecCutter::SplitAndAssemble(const TMeetingPoints& points, TCutCode code, const TVecData& top,
    const TVecData& bottom, bool* failed) const
{
    // failed is only ever set to true, so the caller has to start it at false. mergeResults passes
    // none and takes the empty list as the sign that nothing could be merged.
    auto fail = [failed] {
        if (failed)
            *failed = true;
        return TVecList {};
    };
    auto c1 = CopyOf(bottom, layerKey_), c2 = CopyOf(top, layerKey_);
    std::vector<int> i1(points.size()), i2(points.size());
    if (points.empty() || !insertIntersectionPoints(*c1, *c2, i1, i2, points))
        return fail();
    const QRegion common = MakePathRegion(*c1).intersected(MakePathRegion(*c2));
    Pieces pieces;
    TVecList firstPieces, secondPieces;
    // The regions are of the copies before they are cut.
    const QRegion areaBottom = MakePathRegion(*c1), areaTop = MakePathRegion(*c2);
    // The start is 1 for a closed path because its first crossing already became the two ends when
    // it was opened; an open path still has to be cut there.
    if (!splitPieces(std::move(c1), i1, bottom.Closed ? 1 : 0, firstPieces)
        || !splitPieces(std::move(c2), i2, top.Closed ? 1 : 0, secondPieces))
        return fail();
    // Edges both outlines run along.
    if (!common.isEmpty())
        for (size_t a = 0; a < firstPieces.size();) {
            const double lengthA = ApproxPathLength(*firstPieces[a], 5 * firstPieces[a]->Count);
            bool shared = false;
            for (size_t b = 0; b < secondPieces.size() && !shared; ++b) {
                const TVecData& A = *firstPieces[a];
                const TVecData& B = *secondPieces[b];
                const double lengthB = ApproxPathLength(B, 5 * B.Count);
                if (!sameEnds(A, B) || std::fabs(lengthA - lengthB) >= 1)
                    continue;
                if ((IsPieceInRegion(A, common) && IsPieceInRegion(B, common)) || sameSegment(A, B)) {
                    pieces.shared.push_back(takeAt(secondPieces, int(b)));
                    firstPieces.erase(firstPieces.begin() + long(a));
                    shared = true;
                }
            }
            if (!shared)
                ++a;
        }
    for (auto& piece : firstPieces)
        (IsPieceInRegion(*piece, areaTop) ? pieces.bottomIn : pieces.bottomOut).push_back(std::move(piece));
    for (auto& piece : secondPieces)
        (IsPieceInRegion(*piece, areaBottom) ? pieces.topIn : pieces.topOut).push_back(std::move(piece));
    // Shared edges that meet become one.
    for (size_t d = 0; d < pieces.shared.size(); ++d) {
        const QPointF s = pieceStart(*pieces.shared[d]), e = pieceEnd(*pieces.shared[d]);
        for (size_t t = d + 1; t < pieces.shared.size();) {
            TVecData& D = *pieces.shared[d];
            const TVecData& T = *pieces.shared[t];
            const bool joined = (TouchesPathEnd(s, T) && JoinPaths(D, T, s.x(), s.y()))
                || (TouchesPathEnd(e, T) && JoinPaths(D, T, e.x(), e.y()));
            if (joined)
                pieces.shared.erase(pieces.shared.begin() + long(t));
            else
                ++t;
        }
    }
    TVecList results;
    // Each code picks the pieces that bound its result: a merge takes both outsides, an
    // intersection both insides, and a cut the outside of the object being cut plus the part of
    // the other outline that lies within it. Shared edges only fill gaps that remain.
    switch (code) {
    case TCutCode::Merge:
        assembleResult(results, points, code, pieces.shared, pieces.topOut, pieces.bottomOut);
        break;
    case TCutCode::CutBottom:
        assembleResult(results, points, code, pieces.shared, pieces.topIn, pieces.bottomOut);
        break;
    case TCutCode::CutFront:
        assembleResult(results, points, code, pieces.shared, pieces.bottomIn, pieces.topOut);
        break;
    case TCutCode::Intersection:
        assembleResult(results, points, code, pieces.shared, pieces.bottomIn, pieces.topIn);
        break;
    }
    return results;
}

// Goes crossing by crossing: a piece touching the crossing is first offered to the open results,
// and only when none takes it does it start a new one, together with the piece of the second list
// if that joins. Used pieces leave their list, so none ends up in two results.
void TVecCutter::assembleResult(TVecList& results, const TMeetingPoints& points, TCutCode code, TVecList& shared,
    TVecList& second, TVecList& first) const
{
    for (const QPointF& c : points) {
        const int x = touchingPiece(first, c), y = touchingPiece(second, c);
        if (x < 0 && y < 0)
            continue;
        bool taken = false;
        for (auto& r : results) {
            if (r->Closed)
                continue;
            if (x >= 0) {
                TVecData& X = *first[size_t(x)];
                for (const QPointF end : { pieceStart(X), pieceEnd(X) })
                    if (!taken && TouchesPathEnd(end, *r) && JoinPaths(X, *r, end.x(), end.y())) {
                        r = takeAt(first, x);
                        taken = true;
                    }
            } else {
                const TVecData& Y = *second[size_t(y)];
                for (const QPointF end : { pieceStart(Y), pieceEnd(Y) })
                    if (!taken && TouchesPathEnd(end, *r) && JoinPaths(*r, Y, end.x(), end.y())) {
                        second.erase(second.begin() + y);
                        taken = true;
                    }
            }
            if (taken)
                break;
        }
        if (taken)
            continue;
        if (x >= 0) {
            auto made = takeAt(first, x);
            if (y >= 0 && JoinPaths(*made, *second[size_t(y)], c.x(), c.y()))
                second.erase(second.begin() + y);
            results.push_back(std::move(made));
        } else
            results.push_back(takeAt(second, y));
    }
    if (shared.empty() || results.empty())
        return;
    for (auto& r : results) {
        if (r->Closed)
            continue;
        for (size_t d = 0; d < shared.size();) {
            const TVecData& D = *shared[d];
            bool joined = false;
            for (const QPointF end : { pieceStart(D), pieceEnd(D) })
                if (!joined && TouchesPathEnd(end, *r))
                    joined = JoinPaths(*r, D, end.x(), end.y());
            if (joined)
                shared.erase(shared.begin() + long(d));
            else
                ++d;
            if (joined && code == TCutCode::Merge)
                break;
        }
        // A merge closes at a truncated gap of at most 1, so below 2 px per axis, and snaps the
        // end; the other codes need a gap below 1 and keep the points as they are.
        if (code == TCutCode::Merge) {
            if (!r->Closed && std::abs(std::trunc(pieceStart(*r).x() - pieceEnd(*r).x())) <= 1
                && std::abs(std::trunc(pieceStart(*r).y() - pieceEnd(*r).y())) <= 1) {
                r->Closed = 1;
                r->Points.back() = r->Points.front();
            }
        } else
            closeWhenEndsMeet(*r, 1, false);
    }
}

void TVecCutter::mergeResults(TVecList& results) const
{
    if (results.size() < 2)
        return;
    size_t largest = 0;
    for (size_t i = 1; i < results.size(); ++i)
        if (anchorLength(*results[i]) > anchorLength(*results[largest]))
            largest = i;
    // Walking down keeps the unvisited indexes valid, and largest drops by one when an entry
    // before it goes. Paths inside the largest do not survive a merge.
    for (size_t i = results.size(); i-- > 0;)
        if (i != largest && IsPathInside(*results[largest], *results[i])) {
            results.erase(results.begin() + long(i));
            if (i < largest)
                --largest;
        }
    // The pieces left outside the largest are merged pair by pair where
    // they cross.
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = results.size(); j-- > 0;) {
            if (j == i || i >= results.size())
                continue;
            TMeetingPoints points;
            FindCrossingPoints(*results[i], *results[j], points);
            if (points.empty())
                continue;
            TVecList sub = SplitAndAssemble(points, TCutCode::Merge, *results[j], *results[i]);
            if (sub.empty())
                continue;
            // The merged path takes the lower slot and is then compared with all others afresh.
            // Each merge removes one entry, so the restarts come to an end.
            const size_t at = std::min(i, j);
            results.erase(results.begin() + long(std::max(i, j)));
            results[at] = std::move(sub.front());
            i = at;
            j = results.size();
        }
}

void TVecCutter::insertResults(TVecList& results, int at)
{
    // Inserting from last to first at one fixed index keeps the order: with results A and B and at
    // 4, B goes in at 4 and A then pushes it to 5. Bounds and Dirty are handled before the move,
    // which leaves results[i] null.
    for (size_t i = results.size(); i-- > 0;) {
        results[i]->UpdateBounds();
        results[i]->Selected = 1;
        ClearPointFlags(*results[i]);
        UniteArea(Dirty, GrownRect(results[i]->Bounds, StrokeMargin(*results[i]) + 5));
        list_.insert(list_.begin() + at, std::move(results[i]));
        record(UndoCreate, at);
    }
    results.clear();
}

void TVecCutter::applyCutResult(TVecList& results, TCutCode code, int topPos, int bottomPos)
{
    for (size_t r = 0; r < results.size(); ++r) {
        if (results[r]->Closed)
            continue;
        for (size_t t = results.size(); t-- > 0;) {
            if (t == r || results[t]->Closed)
                continue;
            TVecData& R = *results[r];
            bool joined = false;
            for (const QPointF end : { pieceStart(R), pieceEnd(R) })
                if (!joined && TouchesPathEnd(end, *results[t]))
                    joined = JoinPaths(R, *results[t], end.x(), end.y());
            if (joined) {
                results.erase(results.begin() + long(t));
                if (t < r)
                    --r;
            }
        }
        closeWhenEndsMeet(*results[r], 2, true);
    }
    int at = bottomPos;
    switch (code) {
    case TCutCode::Merge:
        // The upper object goes first; erasing the lower one before it would shift topPos.
        record(UndoDelete, topPos);
        list_.erase(list_.begin() + topPos);
        record(UndoDelete, bottomPos);
        list_.erase(list_.begin() + bottomPos);
        mergeResults(results);
        break;
    case TCutCode::CutBottom:
        record(UndoDelete, bottomPos);
        list_.erase(list_.begin() + bottomPos);
        break;
    case TCutCode::CutFront:
        record(UndoDelete, topPos);
        list_.erase(list_.begin() + topPos);
        at = topPos;
        break;
    case TCutCode::Intersection: {
        // The two exchange places; the steps carry their target positions
        // as they are, the first one included.
        record(UndoOrderBack, topPos, bottomPos);
        auto top = takeAt(list_, topPos);
        list_.insert(list_.begin() + bottomPos, std::move(top));
        // For positions 2 and 5 the top has gone from 5 to 2 and the bottom now sits at 3, from
        // where it moves to 5; the results then go in at 6, above both. Neighbours have already
        // changed places with the first move.
        if (bottomPos + 1 != topPos) {
            record(UndoOrderForward, bottomPos + 1, topPos);
            auto bottom = takeAt(list_, bottomPos + 1);
            list_.insert(list_.begin() + topPos, std::move(bottom));
        }
        at = topPos + 1;
        break;
    }
    }
    // Clears the originals that stay as well, so that after insertResults only the new paths of
    // the layer are selected.
    for (auto& o : list_)
        if (o->IsOnLayer(layerKey_))
            o->Selected = 0;
    insertResults(results, at);
}
