/*
 * Moves the selected objects, or copies of them, to the origin so that they can float, and shifts
 * objects by a given distance. The two copying functions gather units with selectedUnits,
 * transform deep copies in a separate list, renumber their groups and only then append them to the
 * object list with undo steps. A path and the text it carries travel as one unit: the text's copy
 * owns the path's copy until appendUnit hands both to the list. MakeFloatingMove works on the
 * objects in place and records each one before shifting it.
 */
#include "vector/VecFloatingCopy.h"

#include "imaging/SarvikBitmap.h"
#include "vector/RichTextLayout.h"
#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"
#include "vector/WordList.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// True only while the path is an object of its own. In a fresh copy the word list still owns the
// path, and this gives false.
bool followsPathOfList(const TVecData& object)
{
    return object.Kind == VecPathText && object.Words && object.Words->Path && !object.Words->OwnedPath;
}

// Points move by the exact distance, while the box, origin and centre of a text move by its whole
// part, so callers pass whole numbers to keep them in step.
void shiftOne(TVecData& object, double dx, double dy)
{
    const QPointF by(dx, dy);
    for (QPointF& p : object.Points)
        p += by;
    object.TextOrigin += QPoint(int(dx), int(dy));
    object.TextCentre += QPoint(int(dx), int(dy));
    if (object.IsCurve())
        object.UpdateBounds();
    else
        object.Bounds = { object.Bounds.left + int(dx), object.Bounds.top + int(dy), object.Bounds.right + int(dx),
            object.Bounds.bottom + int(dy) };
    // The glyphs of a text along a path stand where the path puts them.
    if (object.PathOwner)
        LayoutTextOnPath(*object.PathOwner);
    else if (followsPathOfList(object))
        LayoutTextOnPath(object);
}

// One thing to copy: an object, or a path with the text it carries.
struct TCopyUnit {
    // Position in the list the units were gathered from; it stays right because copies are only
    // appended at the end.
    size_t index;
    TVecData* text;  // the text the path carries, or null
};

// The selected objects of the layer as copy units, in list order: a path
// that carries a text stands for the pair, selected when either is.
std::vector<TCopyUnit> selectedUnits(const TVecList& list, int32_t layerKey, bool pathsOnly)
{
    std::vector<TCopyUnit> units;
    for (size_t i = 0; i < list.size(); ++i) {
        const TVecData& object = *list[i];
        // A text that follows a path in the list is passed over here, since the unit of its path
        // brings it along; taking both would copy the pair twice.
        if (!object.IsOnLayer(layerKey) || followsPathOfList(object))
            continue;
        TVecData* text = object.PathOwner;
        if (!object.Selected && !(text && text->Selected))
            continue;
        if (pathsOnly && !object.IsCurve())
            continue;
        units.push_back({ i, text });
    }
    return units;
}

// A copy of the unit: the object, or (for a pair) the text with its own
// copy of the path; path names the copy whose points are transformed.
std::unique_ptr<TVecData> copyOfUnit(const TVecList& list, const TCopyUnit& unit, int32_t layerKey, TVecData*& path)
{
    // Copying the text is enough for a pair, because Assign gives it a path copy of its own. That
    // path, not the text, is handed out for the transformation, as the glyphs are laid out from it
    // afterwards.
    auto copy = CopyOf(unit.text ? *unit.text : *list[unit.index], layerKey);
    path = unit.text ? copy->Words->Path : copy.get();
    return copy;
}

// Puts a unit's copy into the list: a pair as its path followed by its text
// (one text-create step takes both back), others with a create step.
void appendUnit(TVecList& list, std::unique_ptr<TVecData> copy, VQAbstractUndo* undo, bool& open)
{
    // Has to be worked out before TakeOwnedPath, which ends the ownership it tests for. The
    // recorded index is that of the text, with its path directly before it.
    const bool pair = copy->Kind == VecPathText && copy->Words && copy->Words->OwnedPath;
    if (pair)
        list.push_back(copy->Words->TakeOwnedPath());
    list.push_back(std::move(copy));
    // The last argument is true for the first unit of a command only; open then stays set for the
    // units that follow.
    if (undo)
        undo->Record(pair ? UndoTextCreate : UndoCreate, int32_t(list.size() - 1), &list, 0, !open);
    open = true;
}

// Children of a motif path flipped top to bottom about the middle of their
// points' y range; a text child keeps reading, its box moves.
void flipMotifTopToBottom(TVecData& object)
{
    double low = 2147483647.0, high = 0;
    for (const auto& child : object.Children)
        for (const QPointF& p : child->Points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    // Still true only if no child has a point, so there is nothing to flip.
    if (low > high)
        return;
    // Subtracting from the sum mirrors about the middle: with y from 10 to 30 the sum is 40, and
    // 12 becomes 28.
    const double sum = low + high;
    for (auto& child : object.Children) {
        if (child->IsCurve()) {
            for (QPointF& p : child->Points)
                p.setY(sum - p.y());
            child->UpdateBounds();
        } else if (!child->Points.empty()) {
            const double middle = (child->Bounds.top + child->Bounds.bottom) / 2.0;
            // The box's middle goes to sum - middle, a shift of sum - 2 * middle: with sum 40 and
            // middle 14 it moves by 12 to 26.
            shiftOne(*child, 0, std::trunc(sum - middle - middle));
        }
    }
}

} // namespace

void FlipMotifChildren(TVecData& object)
{
    flipMotifTopToBottom(object);
}

// Copies whose codes share a base (the code without its SetsOf part) get one new common code, so
// groups stay together but apart from their originals; the SetsOf part is dropped. Base 0 stays 0
// yet still uses up a number. With the counter at 5 steps and bases A, 0, B in that order, A gets
// 6 steps, B gets 8, and the counter ends at 8.
void RenumberGroups(const std::vector<TVecData*>& copies, int32_t& groupCounter)
{
    std::vector<int32_t> bases;
    for (TVecData* copy : copies) {
        const int32_t base = copy->GroupCode - SetsOf(copy->GroupCode);
        auto found = std::find(bases.begin(), bases.end(), base);
        const int32_t k = int32_t(found - bases.begin());
        if (found == bases.end())
            bases.push_back(base);
        copy->GroupCode = base == 0 ? 0 : k * GroupStep + groupCounter + GroupStep;
    }
    groupCounter += int32_t(bases.size()) * GroupStep;
}

bool MakeFloatingCopy(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter, int flip,
    TileRect& frame)
{
    const std::vector<TCopyUnit> units = selectedUnits(list, layerKey, false);
    if (units.empty())
        return false;
    double minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    auto take = [&](double x, double y) {
        minX = std::min(minX, std::trunc(x));
        minY = std::min(minY, std::trunc(y));
        maxX = std::max(maxX, std::trunc(x));
        maxY = std::max(maxY, std::trunc(y));
    };
    for (const TCopyUnit& unit : units) {
        const TVecData& object = *list[unit.index];
        // Objects without points are measured by their box. For a pair only the path counts, not
        // the text.
        if (object.Points.empty()) {
            take(object.Bounds.left, object.Bounds.top);
            take(object.Bounds.right, object.Bounds.bottom);
        }
        for (const QPointF& p : object.Points)
            take(p.x(), p.y());
    }
    const int hw = int(maxX - minX) / 2, hh = int(maxY - minY) / 2;
    // Twice the mirror axis. With x from 10 to 30, hw is 10 and cx is 40, so x = 10 lands on 40 -
    // 10 - 10 = 20 and x = 30 on 0: the flipped copy again starts at the origin. An odd width puts
    // the result one pixel further on.
    const double cx = 2 * maxX - 2 * hw, cy = 2 * maxY - 2 * hh;
    std::vector<TVecData*> copies;
    TVecList made;
    for (const TCopyUnit& unit : units) {
        TVecData& source = *list[unit.index];
        TVecData* object = nullptr;
        auto copy = copyOfUnit(list, unit, layerKey, object);
        source.Selected = 0;
        if (unit.text)
            unit.text->Selected = 0;
        // Of a pair only the path is selected: shifting it lays out its text again, so the text
        // needs no shift of its own.
        object->Selected = 1;
        if (object->IsCurve()) {
            for (QPointF& p : object->Points)
                p = QPointF((flip & 1) ? cx - p.x() - minX : p.x() - minX,
                    (flip & 2) ? cy - p.y() - minY : p.y() - minY);
            // Motif children are turned over for a left-right flip alone; flips 2 and 3 leave them
            // as they are.
            if (flip == 1)
                flipMotifTopToBottom(*object);
            object->UpdateBounds();
            if (unit.text)
                LayoutTextOnPath(*copy);
        } else {
            // A text box is not mirrored: it moves whole, its centre going
            // where the flip puts it, so the text still reads.
            const TileRect& b = object->Bounds;
            const double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
            // The new centre minus the old one gives the distance. With cx 40, minX 10 and a box
            // from 10 to 14, the centre 12 goes to 18, a shift of 6.
            shiftOne(*object, ((flip & 1) ? cx - x - minX : x - minX) - x,
                ((flip & 2) ? cy - y - minY : y - minY) - y);
        }
        // These plain pointers stay valid when the copies move from one list to another, because
        // only the owning pointers move.
        if (unit.text)
            copies.push_back(object);
        copies.push_back(copy.get());
        made.push_back(std::move(copy));
    }
    RenumberGroups(copies, groupCounter);
    frame = { INT_MAX, INT_MAX, 0, 0 };
    bool open = false;
    for (auto& copy : made) {
        // The box must be read before appendUnit takes the copy and, for a pair, its path.
        UniteArea(frame, copy->Words && copy->Words->OwnedPath ? copy->Words->Path->Bounds : copy->Bounds);
        appendUnit(list, std::move(copy), undo, open);
    }
    return true;
}

// Uses the same selection test as ReverseCopySelected, so it tells beforehand whether that call
// will find anything to copy.
bool HasPathToReverseCopy(const TVecList& list, int32_t layerKey)
{
    return !selectedUnits(list, layerKey, true).empty();
}

bool ReverseCopySelected(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter,
    TileRect& frame, int32_t& margin)
{
    const std::vector<TCopyUnit> units = selectedUnits(list, layerKey, true);
    if (units.empty())
        return false;
    // The box is the union of the path boxes, each widened by two line widths; margin becomes the
    // largest line width, truncated.
    TileRect box { 50000, 50000, 0, 0 };
    margin = 0;
    for (const TCopyUnit& unit : units) {
        const TVecData& path = *list[unit.index];
        const double width = path.LineWidth;
        margin = int32_t(std::trunc(std::max(double(margin), width)));
        const TileRect& b = path.Bounds;
        box.left = std::min(box.left, int32_t(std::trunc(std::min(b.left, b.right) - 2 * width)));
        box.top = std::min(box.top, int32_t(std::trunc(std::min(b.top, b.bottom) - 2 * width)));
        box.right = std::max(box.right, int32_t(std::trunc(std::max(b.left, b.right) + 2 * width)));
        box.bottom = std::max(box.bottom, int32_t(std::trunc(std::max(b.top, b.bottom) + 2 * width)));
    }
    const int32_t mid = (box.left + box.right) / 2;
    std::vector<TVecData*> copies;
    TVecList made;
    for (const TCopyUnit& unit : units) {
        TVecData* path = nullptr;
        auto copy = copyOfUnit(list, unit, layerKey, path);
        // Mirrors left to right about mid and moves the box's corner to the origin. A path from
        // 100 to 200 with line width 5 gives a box from 90 to 210 and mid 150, so x = 100 goes to
        // 110 and x = 200 to 10, leaving 10 on either side of the 120 wide frame.
        for (QPointF& p : path->Points)
            p = QPointF(2.0 * mid - p.x() - box.left, p.y() - box.top);
        flipMotifTopToBottom(*path);
        path->UpdateBounds();
        if (path->HasPattern) {
            // Mirroring reverses the sense of rotation, so 30 becomes 330. The tile turned below
            // is the copy's own; the source keeps its pattern.
            path->PatternAngle = 360 - path->PatternAngle;
            if (path->PatternTile)
                path->PatternTile->Reverse();
            // The picture made from the unmirrored tile is stale.
            path->PatternImage.reset();
            path->PatternMask.reset();
        }
        if (unit.text)
            LayoutTextOnPath(*copy);
        path->Selected = 1;
        if (unit.text)
            copies.push_back(path);
        copies.push_back(copy.get());
        made.push_back(std::move(copy));
    }
    // Clears the whole layer, not just the copied units. The new copies are not in the list yet,
    // so they keep their selection.
    for (auto& object : list)
        if (object->IsOnLayer(layerKey))
            object->Selected = 0;
    RenumberGroups(copies, groupCounter);
    bool open = false;
    for (auto& copy : made)
        appendUnit(list, std::move(copy), undo, open);
    frame = { 0, 0, box.right - box.left, box.bottom - box.top };
    return true;
}

// Nothing is copied: the selected objects themselves go to the origin, and origin returns the
// corner they came from, so a shift by it takes them back. Returns false, with nothing changed, if
// none is selected.
bool MakeFloatingMove(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, TileRect& frame, QPoint& origin)
{
    double minX = INT_MAX, minY = INT_MAX;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < list.size(); ++i) {
        const TVecData& object = *list[i];
        if (!object.IsOnLayer(layerKey) || !object.Selected)
            continue;
        chosen.push_back(i);
        if (object.Points.empty()) {
            minX = std::min(minX, double(object.Bounds.left));
            minY = std::min(minY, double(object.Bounds.top));
        }
        for (const QPointF& p : object.Points) {
            minX = std::min(minX, std::trunc(p.x()));
            minY = std::min(minY, std::trunc(p.y()));
        }
    }
    if (chosen.empty())
        return false;
    origin = QPoint(int(minX), int(minY));
    frame = { INT_MAX, INT_MAX, 0, 0 };
    bool open = false;
    for (size_t i : chosen) {
        TVecData& object = *list[i];
        const bool followsPath = object.Kind == VecPathText && object.Words && object.Words->Path;
        // Recorded before the shift, while the object still stands at its old place.
        if (undo)
            undo->Record(followsPath ? UndoTextModify : UndoModify, int32_t(i), &list, 0, !open);
        open = true;
        shiftOne(object, -minX, -minY);
        UniteArea(frame, object.Bounds);
    }
    return true;
}

void ShiftObject(TVecData& object, int dx, int dy)
{
    shiftOne(object, dx, dy);
}

// Records no undo step. A selected text that follows a path in the list is laid out on that path
// again, so its glyphs move only if the path does.
void ShiftSelected(TVecList& list, int32_t layerKey, int dx, int dy)
{
    for (auto& object : list)
        if (object->IsOnLayer(layerKey) && object->Selected)
            shiftOne(*object, dx, dy);
}
