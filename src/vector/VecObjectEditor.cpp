/*
 * Carries out commands on a document's object list, where a later position means nearer the top. A
 * typical command clears bundleOpen_, walks the list, records a step for each object on the layer
 * that it changes, and adds the object's area to Dirty. The selection lives in the objects
 * themselves, with a summary in the shared document state that CountSelected brings up to date. A
 * text following a path and that path refer to each other, so ordering, moving and deleting treat
 * them as one unit. The free functions at the end work on plain lists without undo.
 */
#include "vector/VecObjectEditor.h"

#include "imaging/SarvikBitmap.h"
#include "vector/LineTextBox.h"
#include "vector/RichTextLayout.h"
#include "vector/VecArea.h"
#include "vector/VecHitTest.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool hitsObject(const TVecData& object, int x, int y)
{
    if (object.IsCurve()) {
        // The outline is tested first, so an unfilled path can still be hit on its stroke. The
        // bounds test then spares the fill test for points that lie clearly outside.
        if (HitTestPath(object, x, y) > 0)
            return true;
        const TileRect& b = object.Bounds;
        return object.Filled && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom
            && IsPointInFill(object, QPointF(x, y));
    }
    const TileRect& b = object.Bounds;
    return x >= std::min(b.left, b.right) && x <= std::max(b.left, b.right) && y >= std::min(b.top, b.bottom)
        && y <= std::max(b.top, b.bottom);
}

TVecData* textPathOf(const TVecData& object)
{
    // Gives null for a text that owns its path, so a result means the path is a separate object
    // that the text merely points to.
    return object.Kind == VecPathText && object.Words && !object.Words->OwnedPath ? object.Words->Path : nullptr;
}

void setBit(TStyleFlags& flags, int bit)
{
    // Numbers outside the 256 bits are ignored rather than written past the array. Bit 10, for
    // instance, is mask 4 in byte 1.
    if (bit >= 0 && bit < 256)
        flags[size_t(bit / 8)] |= uint8_t(1 << (bit % 8));
}

int indexOf(const TVecList& list, const TVecData* object)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return int(i);
    return -1;
}

} // namespace

void UniteArea(TileRect& area, const TileRect& more)
{
    // The corners of more may come swapped, but those of area may not. Starting from (INT_MAX,
    // INT_MAX, 0, 0), adding (40, 10, 20, 30) gives (20, 10, 40, 30).
    area.left = std::min({ area.left, more.left, more.right });
    area.top = std::min({ area.top, more.top, more.bottom });
    area.right = std::max({ area.right, more.left, more.right });
    area.bottom = std::max({ area.bottom, more.top, more.bottom });
}

TileRect GrownRect(const TileRect& r, int by)
{
    return { r.left - by, r.top - by, r.right + by, r.bottom + by };
}

int StrokeMargin(const TVecData& object)
{
    // An arrow head may reach further than the pen: width 4, scale 1 and a cap width of 5 give 4 *
    // 1 * 6 * 0.5 = 12, against 8 without a cap.
    if (object.ArrowCap)
        return int(std::trunc(object.LineWidth * object.ArrowCap->WidthScale * (object.ArrowCap->Width + 1) * 0.5));
    return int(std::trunc(object.LineWidth * 2));
}

// The list, state, group counter and tool values are kept by reference, so they must outlive the
// editor. A null undo is allowed; changes then go unrecorded.
TVecObjectEditor::TVecObjectEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, TVecDocumentState& state,
    int32_t& groupCounter, TVecToolValues& tool)
    : list_(list), layerKey_(layerKey), undo_(undo), state_(state), groupCounter_(groupCounter), tool_(tool)
{
}

bool TVecObjectEditor::followsPath(const TVecData& object) const
{
    return textPathOf(object) != nullptr;
}

void TVecObjectEditor::record(int32_t kind, int32_t index, int32_t target)
{
    // The last argument marks the first step of a bundle. A command has to clear bundleOpen_
    // before its first call, or its steps would join the bundle of the command before.
    if (undo_)
        undo_->Record(kind, index, &list_, target, !bundleOpen_);
    bundleOpen_ = true;
}

void TVecObjectEditor::touch(const TVecData& object, int grow)
{
    // A font height can be negative, hence the absolute value; a plain text takes its margin from
    // the font instead of the pen.
    const int by = object.Kind == VecPlainText ? std::abs(object.Font.lfHeight) : StrokeMargin(object);
    UniteArea(Dirty, GrownRect(object.Bounds, by + grow));
}

// ---- selection ----------------------------------------------------------------

int TVecObjectEditor::CountSelected()
{
    int count = 0;
    for (size_t i = 0; i < list_.size(); ++i)
        if (onLayer(*list_[i]) && list_[i]->Selected) {
            ++count;
            // Ends up at the topmost selected object, since later ones overwrite it. With nothing
            // selected the former index stays.
            state_.CurrentObjectIndex = int32_t(i);
        }
    state_.HasSelection = count > 0;
    return count;
}

void TVecObjectEditor::SelectAll()
{
    // A text on a separate path is passed over because commands reach it through the path's
    // PathOwner.
    for (auto& object : list_)
        if (onLayer(*object) && !followsPath(*object))
            object->Selected = 1;
    state_.HasSelection = !list_.empty();
}

void TVecObjectEditor::DeselectAll()
{
    // Leaves the state's HasSelection as it was; callers that go on to select something refresh it
    // through CountSelected.
    for (auto& object : list_)
        if (onLayer(*object))
            object->Selected = 0;
}

bool TVecObjectEditor::IsSelected(int index) const
{
    return index >= 0 && size_t(index) < list_.size() && list_[size_t(index)]->Selected;
}

TileRect TVecObjectEditor::GetSelectionBounds() const
{
    TileRect area { INT_MAX, INT_MAX, 0, 0 };
    double widest = 0;
    // The widest pen of the whole selection is applied to every side, whichever object forms that
    // side.
    for (const auto& object : list_)
        if (onLayer(*object) && object->Selected) {
            UniteArea(area, object->Bounds);
            widest = std::max(widest, object->LineWidth);
        }
    return area.left == INT_MAX ? area : GrownRect(area, int(std::trunc(widest)));
}

int TVecObjectEditor::ObjectAt(int x, int y) const
{
    // Runs from the end of the list so that the topmost object wins. Locked objects are passed
    // over, which lets a click reach what lies beneath them.
    for (int i = int(list_.size()) - 1; i >= 0; --i) {
        const TVecData& object = *list_[size_t(i)];
        if (onLayer(object) && !object.Locked && hitsObject(object, x, y))
            return i;
    }
    return -1;
}

void TVecObjectEditor::selectGroupOf(int index, uint8_t value)
{
    // Group 0 means ungrouped, so it must not match other objects; otherwise one loose object
    // would bring in all the loose ones. Comparing group numbers instead of whole codes lets
    // members belong to different quick sets: 20005 and 20001 are both group 2.
    const int32_t group = GroupOf(list_[size_t(index)]->GroupCode);
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (int(i) == index || (group != 0 && onLayer(object) && GroupOf(object.GroupCode) == group))
            object.Selected = value;
    }
}

bool TVecObjectEditor::ClickSelect(int x, int y, bool add, bool single)
{
    const int hit = ObjectAt(x, y);
    if (hit < 0) {
        if (add)
            return false;
        DeselectAll();
        CountSelected();
        return true;
    }
    // With add, the clicked object's state decides for its whole group: if it was selected, every
    // member is deselected, even where the members differed before.
    const uint8_t value = add ? uint8_t(!list_[size_t(hit)]->Selected) : 1;
    if (!add)
        DeselectAll();
    if (single)
        list_[size_t(hit)]->Selected = value;
    else
        selectGroupOf(hit, value);
    CountSelected();
    return true;
}

void TVecObjectEditor::SelectInRect(const TileRect& frame, int flags, bool add)
{
    if (!add)
        DeselectAll();
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        // One member that meets the frame is enough to select its whole group, including members
        // outside the frame.
        if (onLayer(object) && !object.Locked && !followsPath(object) && IsObjectInRect(frame, object, true, flags))
            selectGroupOf(int(i), 1);
    }
    CountSelected();
}

void TVecObjectEditor::StoreSelectionSet(int set)
{
    if (set < 0 || set > 8)
        return;
    // The sets are saved with the design: storing one is a change.
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!onLayer(object))
            continue;
        const int32_t code = object.Selected ? object.GroupCode | (1 << set) : object.GroupCode & ~(1 << set);
        // An object whose code would stay the same gets no step, so it adds nothing to the undo.
        if (code == object.GroupCode)
            continue;
        record(UndoModify, int32_t(i));
        object.GroupCode = code;
    }
}

void TVecObjectEditor::RecallSelectionSet(int set)
{
    if (set < 0 || set > 8)
        return;
    for (auto& object : list_)
        if (onLayer(*object)) {
            // Each object of the layer is set or cleared, so the recalled set replaces the
            // selection there. A code of 20005 has the sets part 5, binary 101, and is selected by
            // sets 0 and 2.
            object->Selected = (SetsOf(object->GroupCode) >> set) & 1;
            if (object->Selected)
                state_.HasSelection = 1;
        }
}

bool TVecObjectEditor::HasSelectionSet(int set) const
{
    if (set < 0 || set > 8)
        return false;
    return std::any_of(list_.begin(), list_.end(),
        [&](const auto& object) { return onLayer(*object) && ((SetsOf(object->GroupCode) >> set) & 1); });
}

void TVecObjectEditor::LockSelected(bool unlock)
{
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        // Unlocking takes the locked objects of the layer whether selected or not, since locking
        // removes them from the selection.
        if (!onLayer(object) || !(unlock ? object.Locked : object.Selected))
            continue;
        // Already locked: nothing to record, but the object must still leave the selection.
        if (!unlock && object.Locked) {
            object.Selected = 0;
            continue;
        }
        record(UndoModify, int32_t(i));
        object.Locked = unlock ? 0 : 1;
        if (!unlock)
            object.Selected = 0;
        touch(object);
    }
    state_.HasLockedObjects = unlock ? 0 : 1;
    if (!unlock)
        state_.HasSelection = 0;
}

// ---- groups -------------------------------------------------------------------

void TVecObjectEditor::GroupSelected()
{
    // A single object makes no group. CountSelected also refreshes the state on the way, but runs
    // only if a selection is noted.
    if (!state_.HasSelection || CountSelected() == 1)
        return;
    // The counter advances by whole GroupSteps, so the sets part of the number stays 0 and can be
    // added separately.
    groupCounter_ += GroupStep;
    setSelectedGroup(groupCounter_);
}

void TVecObjectEditor::UngroupSelected()
{
    setSelectedGroup(0);
}

void TVecObjectEditor::setSelectedGroup(int32_t group)
{
    // The quick selection sets an object belongs to stay.
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        // With group 30000 a code of 20005 becomes 30005; with group 0 it becomes 5.
        const int32_t code = group + SetsOf(object.GroupCode);
        if (!onLayer(object) || !object.Selected || object.GroupCode == code)
            continue;
        record(UndoModify, int32_t(i));
        object.GroupCode = code;
    }
}

bool TVecObjectEditor::IsSelectionGrouped()
{
    if (!state_.HasSelection)
        return false;
    // Asks whether the selected objects are in some group, not whether they share the same one.
    for (const auto& object : list_)
        if (onLayer(*object) && object->Selected && GroupOf(object->GroupCode) == 0)
            return false;
    return true;
}

// ---- order ----------------------------------------------------------------------

int TVecObjectEditor::moveTo(std::vector<TVecData*>& order, int from, int to, bool apply)
{
    if (from == to)
        return to;
    // The target index counts after the removal: in [A, B, C, D], moving 0 to 2 gives [B, C, A,
    // D]. A trial run stops once order has changed, leaving the list and undo alone.
    TVecData* object = order[size_t(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, object);
    if (!apply)
        return to;
    const bool forward = to > from;
    const int top = int(list_.size()) - 1;
    // A forward move to the top is recorded with target 0. This cannot be mistaken for a position,
    // because a forward move ends at 1 or higher.
    record(forward ? UndoOrderForward : UndoOrderBack, from, forward && to == top ? 0 : to);
    auto owned = std::move(list_[size_t(from)]);
    list_.erase(list_.begin() + from);
    list_.insert(list_.begin() + to, std::move(owned));
    touch(*list_[size_t(to)]);
    return to;
}

void TVecObjectEditor::orderStep(std::vector<TVecData*>& order, int p, bool toFront, bool oneStep, bool apply)
{
    const int top = int(order.size()) - 1;
    // A path and its text count as a pair only when the text lies directly above the path;
    // otherwise the path moves by itself.
    const bool pair = order[size_t(p)]->PathOwner && p + 1 <= top && order[size_t(p + 1)] == order[size_t(p)]->PathOwner;
    const int last = pair ? p + 1 : p;
    int current = -1;
    if (toFront && oneStep) {
        if (last >= top)
            return;
        // The text must go first to clear the way: [P, T, X] becomes [P, X, T], then [X, P, T].
        // Moving P first would just swap it with its own text.
        if (pair)
            moveTo(order, p + 1, p + 2, apply);
        moveTo(order, p, p + 1, apply);
        current = p + 1;
    } else if (toFront) {
        moveTo(order, p, top, apply);
        // Once the path has left, its text has slid down to p, so the same move is repeated: [P,
        // T, X] becomes [T, X, P], then [X, P, T].
        if (pair)
            moveTo(order, p, top, apply);
        current = pair ? top - 1 : top;
    } else {
        const int to = oneStep ? p - 1 : 0;
        if (p == 0 || to < 0)
            return;
        moveTo(order, p, to, apply);
        // The path went below p, so the text is still at p + 1 and lands right above the path
        // again.
        if (pair)
            moveTo(order, p + 1, to + 1, apply);
        current = to;
    }
    if (apply)
        state_.CurrentObjectIndex = current;
}

void TVecObjectEditor::ChangeOrder(bool toFront, bool oneStep)
{
    // The units to move, bottom first: each selected object but a text
    // that follows a path (it moves with its path).
    std::vector<const TVecData*> moving;
    for (const auto& object : list_)
        if (onLayer(*object) && !followsPath(*object)
            && (object->Selected || (object->PathOwner && object->PathOwner->Selected)))
            moving.push_back(object.get());
    // Bring to front and one step back walk from the bottom, the others
    // from the top, so that the moved objects keep their relative order.
    if (toFront == oneStep)
        std::reverse(moving.begin(), moving.end());
    std::vector<TVecData*> before;
    for (const auto& object : list_)
        before.push_back(object.get());
    // Both runs start from the same order, and objects are looked up by pointer because earlier
    // moves shift positions. The trial compares final orders, not moves, since a pair already on
    // top is moved twice only to end where it began.
    const auto walk = [&](bool apply) {
        std::vector<TVecData*> order = before;
        for (const TVecData* object : moving) {
            const auto at = std::find(order.begin(), order.end(), object);
            if (at != order.end())
                orderStep(order, int(at - order.begin()), toFront, oneStep, apply);
        }
        return order;
    };
    // Objects already where the command would put them (the top one
    // brought to the front) make no step.
    if (walk(false) == before)
        return;
    bundleOpen_ = false;
    walk(true);
}

// ---- deletion -------------------------------------------------------------------

void TVecObjectEditor::DeleteSelected(bool recordUndo)
{
    if (!state_.HasSelection)
        return;
    bundleOpen_ = false;
    int dropped = 0;
    for (int i = 0; i < int(list_.size()); ++i) {
        TVecData& object = *list_[size_t(i)];
        // A path carrying a text is not deleted on its own turn; it goes when the loop reaches
        // that text.
        if (!onLayer(object) || object.PathOwner)
            continue;
        TVecData* path = textPathOf(object);
        // An unselected text is still deleted if the separate path it follows is selected. Other
        // objects depend on their own selection.
        const bool doomed = object.Words && !object.Selected ? path && path->Selected : object.Selected != 0;
        if (!doomed)
            continue;
        // One step is recorded for the text; the path removed with it gets none of its own. It is
        // recorded before either leaves the list, while the index is still valid.
        if (recordUndo)
            record(object.Words ? UndoTextDelete : UndoDelete, i);
        else
            ++dropped;
        touch(object);
        object.ImageBitmap.reset();
        if (path) {
            const int at = indexOf(list_, path);
            if (at >= 0) {
                list_.erase(list_.begin() + at);
                // Removing a path below the text shifts the text down by one. With the text at 5
                // and the path at 3, the text is erased at 4, and the loop resumes at 4 with the
                // object that was at 6.
                if (at < i)
                    --i;
            }
        }
        list_.erase(list_.begin() + i);
        --i;
    }
    state_.HasSelection = 0;
    state_.CurrentObjectIndex = -1;
    if (!recordUndo && undo_)
        if (auto* vector = dynamic_cast<VQVectorUndo*>(undo_))
            vector->DropUndoData(dropped);
}

void TVecObjectEditor::DeleteEmptyObjects()
{
    std::erase_if(list_, [this](const std::unique_ptr<TVecData>& object) {
        // Path texts are kept whatever their Count, and so is a path with a text, as the text's
        // Words still point to it.
        return onLayer(*object) && object->Count == 0 && object->Kind != VecPathText && !object->PathOwner;
    });
}

// ---- colour and movement --------------------------------------------------------

void TVecObjectEditor::ApplyColorToSelection(bool fill)
{
    const uint32_t colour = tool_.PenColor();
    bundleOpen_ = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!onLayer(object) || !object.Selected || (fill && object.PathOwner))
            continue;
        record(UndoModify, int32_t(i));
        if (fill) {
            // Pattern and gradient are dropped first, so they go even when the fill is then
            // switched off.
            object.HasPattern = 0;
            object.HasGradient = 0;
            object.ImageBitmap.reset();
            object.PatternImage.reset();
            object.PatternTile.reset();
            object.PatternMask.reset();
            if (tool_.PaletteSlot() == 1)
                object.Filled = 0;
            else if (object.Filled && object.FillColor == colour)
                object.WindingFill = !object.WindingFill;
            else {
                object.FillColor = colour;
                object.Filled = 1;
                object.WindingFill = 0;
            }
        } else {
            object.LineColor = colour;
            TVecData* text = object.PathOwner;
            if (text) {
                // The text is a list object of its own, so it needs its own step, taken before its
                // glyphs change.
                const int at = indexOf(list_, text);
                if (at >= 0)
                    record(UndoTextModify, at);
            }
            // Covers the text on a recoloured path as well as a text that is itself selected; null
            // entries are skipped.
            for (TVecData* withGlyphs : { text, object.Kind == VecPathText ? &object : nullptr })
                if (withGlyphs && withGlyphs->Words)
                    for (int l = 0; l < withGlyphs->Words->LineCount(); ++l)
                        for (auto& glyph : withGlyphs->Words->GetLine(l)->Glyphs)
                            glyph->GlyphColor = colour;
        }
        touch(object);
    }
}

void TVecObjectEditor::moveOne(TVecData& object, int dx, int dy)
{
    const QPointF by(dx, dy);
    if (object.Kind == VecPathText) {
        object.TextOrigin += QPoint(dx, dy);
        object.TextCentre += QPoint(dx, dy);
        for (QPointF& p : object.Points)
            p += by;
        // The box is shifted, not recalculated, as a pure move keeps its size.
        object.Bounds = { object.Bounds.left + dx, object.Bounds.top + dy, object.Bounds.right + dx,
            object.Bounds.bottom + dy };
        return;
    }
    for (QPointF& p : object.Points)
        p += by;
    if (object.IsCurve())
        object.UpdateBounds();
    else
        object.Bounds = { object.Bounds.left + dx, object.Bounds.top + dy, object.Bounds.right + dx,
            object.Bounds.bottom + dy };
}

TVecReachSpan TVecObjectEditor::SelectionSpan() const
{
    TVecReachSpan span;
    for (const auto& object : list_)
        if (onLayer(*object) && object->Selected && !followsPath(*object)
            && (object->IsCurve() || object->Kind == VecPathText))
            for (const QPointF& p : object->Points)
                span.Add(p);
    return span;
}

void TVecObjectEditor::MoveSelected(int dx, int dy)
{
    bundleOpen_ = false;
    // The limit is worked out once for the whole selection, so its objects keep their distances
    // when the move is cut short.
    const QPoint by = SelectionSpan().HeldMove(dx, dy);
    if (by.isNull())
        return;
    dx = by.x();
    dy = by.y();
    for (size_t i = 0; i < list_.size(); ++i) {
        TVecData& object = *list_[i];
        if (!onLayer(object) || !object.Selected || followsPath(object))
            continue;
        // The area is added before and after the move, so that both the old and the new place are
        // repainted.
        touch(object);
        if (object.PathOwner)
            UniteArea(Dirty, GetObjectExtent(*object.PathOwner));
        record(object.Kind == VecPathText ? UndoTextModify : UndoModify, int32_t(i));
        moveOne(object, dx, dy);
        object.PatternSuspended = 1;
        touch(object);
        // A text along the path goes with it.
        if (object.PathOwner) {
            // Has to follow moveOne, because the text is laid out from the path's new points.
            LayoutTextOnPath(*object.PathOwner);
            UniteArea(Dirty, GetObjectExtent(*object.PathOwner));
        }
    }
}

// ---- style summary --------------------------------------------------------------

TStyleFlags TVecObjectEditor::GetSelectionStyleFlags(const TVecList& list, bool selectedOnly)
{
    TStyleFlags flags {};
    // A bit says that at least one of the objects has the property, not that they share it. There
    // is no layer test here; the list is taken as given.
    for (const auto& each : list) {
        const TVecData& o = *each;
        if (selectedOnly && !o.Selected)
            continue;
        setBit(flags, 1 + o.Kind);
        if (o.PathOwner)
            setBit(flags, 7);
        if (o.DashStyle <= 5)
            setBit(flags, 21 + o.DashStyle);
        // The fraction is cut off first: a count of 4.5 becomes 4 and sets bit 33. Other whole
        // numbers set no bit.
        const int dashes = int(std::trunc(o.DashCount));
        if (dashes == 0 || dashes == 2 || dashes == 4 || dashes == 6)
            setBit(flags, 31 + dashes / 2);
        if (o.SpareStyleA <= 2)
            setBit(flags, 41 + o.SpareStyleA);
        if (o.SpareStyleB <= 2)
            setBit(flags, 44 + o.SpareStyleB);
        const std::pair<bool, int> present[] = { { o.ArrowFlags[0] > 0 || o.ArrowFlags[1] > 0, 47 },
            { o.RoundCaps != 0, 51 }, { o.Filled != 0, 61 }, { o.HasPattern != 0, 62 }, { o.WindingFill != 0, 63 },
            { o.HasGradient != 0, 64 }, { o.Selected != 0, 71 }, { o.Closed != 0, 72 }, { o.Locked != 0, 73 },
            { o.PatternSuspended != 0, 74 }, { o.AntiAlias == 1, 75 } };
        for (const auto& [on, bit] : present)
            if (on)
                setBit(flags, bit);
    }
    return flags;
}

bool TVecObjectEditor::PenChangedSinceLast()
{
    if (list_.empty())
        return false;
    const TVecData& last = *list_.back();
    if (last.LineColor != tool_.PenColor() || last.RoundCaps == tool_.PenTip() || last.LineWidth != tool_.PenWidth()
        || last.Kind > VecBezier || !onLayer(last))
        state_.StartNewObject = 1;
    // StartNewObject is raised here but not cleared, so one set earlier also gives true.
    return state_.StartNewObject != 0;
}

// ---- floating objects ------------------------------------------------------------

TileRect TVecObjectEditor::PlaceFloatingObjects(int x, int y, bool noClamp, bool previewOnly, const TileRect& frame,
    int imageWidth, int imageHeight)
{
    TileRect result = frame;
    if (!state_.FloatingActive || list_.empty())
        return result;
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    int ox = x - w / 2, oy = y - h / 2;
    if (!noClamp) {
        // In an image 100 wide, a frame 40 wide centred on 95 would start at 75 and is held at 60.
        // If the frame is wider than the image the upper limit is negative and wins: a width of
        // 140 starts at -40.
        ox = std::min(std::max(ox, 0), imageWidth - w);
        oy = std::min(std::max(oy, 0), imageHeight - h);
    }
    // Worked out from the unmoved bounds plus the offset, so it must come before moveOne, or the
    // offset would count twice.
    for (const auto& object : list_) {
        if (!onLayer(*object) || !object->Selected)
            continue;
        const int margin = object->ArrowCap ? StrokeMargin(*object) : int(std::trunc(object->LineWidth + 100));
        const TileRect& b = object->Bounds;
        UniteArea(result, GrownRect({ b.left + ox, b.top + oy, b.right + ox, b.bottom + oy }, margin));
    }
    if (previewOnly) {
        // The preview leaves the objects in place and only notes the offset; FloatingActive stays
        // set.
        state_.FloatOffsetX = ox;
        state_.FloatOffsetY = oy;
        return result;
    }
    for (const auto& object : list_)
        if (onLayer(*object) && object->Selected && !followsPath(*object))
            moveOne(*object, ox, oy);
    state_.FloatingActive = 0;
    state_.FloatOffsetX = 0;
    state_.FloatOffsetY = 0;
    return result;
}

void TVecObjectEditor::DiscardFloatingObjects()
{
    if (!state_.FloatingActive)
        return;
    // Relies on the floating objects being the selected ones. DeleteSelected does nothing unless
    // HasSelection is set.
    DeleteSelected(false);
    DeselectAll();
    state_.FloatingActive = 0;
}

// ---- list helpers -----------------------------------------------------------------

namespace {

bool rangeOf(const TVecList& list, int start, int end, int& from, int& to)
{
    const int count = int(list.size());
    // The range is half open: in a list of 5, start -1 and end 3 cover positions 0 to 2. An empty
    // range passes.
    from = start == -1 ? 0 : start;
    to = end == -1 ? count : end;
    return start >= -1 && end >= -1 && from <= count && to <= count && from <= to;
}

} // namespace

bool CopyObjects(TVecList& dst, const TVecList& src, bool includeText, bool includePatterned, bool selectedOnly,
    int end, int start, int insertAt)
{
    int from = 0, to = 0;
    if (!rangeOf(src, start, end, from, to))
        return false;
    // Without insertAt, copies go to the end only if start is also left out; an explicit start
    // puts them at the front. Advancing at keeps their order.
    const bool append = start == -1 && insertAt == -1;
    size_t at = append ? dst.size() : size_t(std::clamp(insertAt == -1 ? 0 : insertAt, 0, int(dst.size())));
    for (int i = from; i < to; ++i) {
        const TVecData& object = *src[size_t(i)];
        if ((selectedOnly && !object.Selected) || (!includeText && (object.Kind == VecPlainText || object.Kind == VecPathText))
            || (!includePatterned && object.HasPattern))
            continue;
        auto copy = CopyOf(object, object.GetLayerKey());
        copy->Selected = object.Selected;
        dst.insert(dst.begin() + long(at++), std::move(copy));
    }
    return true;
}

bool MoveObjects(TVecList& dst, TVecList& src, int end, int start, int insertAt)
{
    int from = 0, to = 0;
    // A list cannot be moved into itself: inserting would shift the very positions being read and
    // erased.
    if (!rangeOf(src, start, end, from, to) || &dst == &src)
        return false;
    const bool append = start == -1 && insertAt == -1;
    size_t at = append ? dst.size() : size_t(std::clamp(insertAt == -1 ? 0 : insertAt, 0, int(dst.size())));
    for (int i = from; i < to; ++i)
        dst.insert(dst.begin() + long(at++), std::move(src[size_t(i)]));
    // The moved-out slots hold null pointers by now and have to go before the list is used again.
    src.erase(src.begin() + from, src.begin() + to);
    return true;
}

bool DeleteObjects(TVecList& list, int start, bool selectedOnly, int end)
{
    int from = 0, to = 0;
    if (!rangeOf(list, start, end, from, to) || from >= int(list.size()))
        return false;
    // Runs backwards so that an erased object does not shift those still to be looked at.
    for (int i = to - 1; i >= from; --i)
        if (!selectedOnly || list[size_t(i)]->Selected)
            list.erase(list.begin() + i);
    return true;
}

TileRect AddMirrorRect(const TileRect& rect, int mode, int axisX, int axisY)
{
    TileRect result = rect;
    // Left and right trade places in the mirror: with the axis at 50, 10 to 30 becomes 70 to 90,
    // and the result spans 10 to 90.
    if (mode == 1)
        UniteArea(result, { 2 * axisX - rect.right, rect.top, 2 * axisX - rect.left, rect.bottom });
    else if (mode == 2)
        UniteArea(result, { rect.left, 2 * axisY - rect.bottom, rect.right, 2 * axisY - rect.top });
    return result;
}

void LoadDashLengths(const TVecData& object, std::array<double, 6>& lengths)
{
    const double w = object.LineWidth;
    switch (object.DashStyle) {
    case 1:
        lengths[0] = 3 * w;
        lengths[1] = w;
        break;
    case 2:
        lengths[0] = lengths[1] = w;
        break;
    case 3:
    case 4: {
        lengths[0] = 3 * w;
        // Style 3 fills four entries and style 4 six; with width 2, style 3 gives 6, 2, 2, 2.
        const size_t count = object.DashStyle == 3 ? 4 : 6;
        for (size_t i = 1; i < count; ++i)
            lengths[i] = w;
        break;
    }
    case 5:
        for (size_t i = 0; i < lengths.size(); ++i)
            lengths[i] = w * object.DashLengths[i];
        break;
    default:
        break;
    }
}

void RefreshSelectionState(const TVecList& list, int32_t layerKey, TVecDocumentState& state)
{
    // Both flags are built afresh from the objects, so values left from before the undo step do
    // not survive.
    bool selected = false, locked = false;
    for (const auto& object : list)
        if (object->IsOnLayer(layerKey)) {
            selected = selected || object->Selected;
            locked = locked || object->Locked;
        }
    state.HasSelection = selected ? 1 : 0;
    state.HasLockedObjects = locked ? 1 : 0;
}
