// The operations on a document's object list as a whole: selecting (by
// click, frame or quick selection set), groups, locks, stacking order,
// deleting, colouring and moving the selection, its style summary and the
// floating objects of a paste. Only objects of the current layer take part
// unless said otherwise. Every change is recorded in the vector undo, one
// bundle per operation; the area to repaint grows in Dirty.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"
#include "vector/VecDocumentState.h"
#include "vector/VecReach.h"
#include "vector/VecToolValues.h"

#include <array>
#include <cstdint>
#include <vector>

class VQAbstractUndo;

// groupId = G * 10000 + S: G the group number, S the quick selection sets.
constexpr int32_t GroupStep = 10000;
inline int32_t GroupOf(int32_t groupId) { return groupId / GroupStep; }
inline int32_t SetsOf(int32_t groupId) { return groupId % GroupStep; }

// A 256-bit set of the properties present among objects.
using TStyleFlags = std::array<uint8_t, 32>;
inline bool HasStyle(const TStyleFlags& flags, int bit) { return (flags[size_t(bit / 8)] >> (bit % 8)) & 1; }

class TVecObjectEditor {
public:
    TVecObjectEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, TVecDocumentState& state,
        int32_t& groupCounter, TVecToolValues& tool);

    // ---- selection ----
    int CountSelected();
    void SelectAll();
    void DeselectAll();
    // The union of the selected bounds grown by the widest pen; (INT_MAX,
    // INT_MAX, 0, 0) for none.
    TileRect GetSelectionBounds() const;
    // The topmost object of the layer under the point (stroke or fill), or -1.
    int ObjectAt(int x, int y) const;
    // A click: selects the object under the point (its group with it unless
    // single), else clears the selection; with add, toggles it instead.
    // True when the selection changed.
    bool ClickSelect(int x, int y, bool add, bool single);
    // Selects (adds to the selection) the objects inside the frame (flag 4)
    // or touching it (flag 2).
    void SelectInRect(const TileRect& frame, int flags, bool add);
    bool IsSelected(int index) const;
    void StoreSelectionSet(int set);
    void RecallSelectionSet(int set);
    // An object of the layer belongs to the quick selection set.
    bool HasSelectionSet(int set) const;
    void LockSelected(bool unlock);

    // ---- groups ----
    void GroupSelected();
    void UngroupSelected();
    bool IsSelectionGrouped();

    // ---- order, deletion, colour, movement ----
    void ChangeOrder(bool toFront, bool oneStep);
    void DeleteSelected(bool recordUndo);
    void DeleteEmptyObjects();
    void ApplyColorToSelection(bool fill);
    // The move stops where a point would leave what the design's reader
    // takes back; held to nothing, it records no step.
    void MoveSelected(int dx, int dy);
    // The points of the selection as the design writes them (a text along
    // a path is written with its path).
    TVecReachSpan SelectionSpan() const;

    // ---- style summary, new-object test ----
    static TStyleFlags GetSelectionStyleFlags(const TVecList& list, bool selectedOnly);
    bool PenChangedSinceLast();

    // ---- floating objects ----
    // Moves the floating objects centred on (x, y), the frame's top-left
    // held inside the image unless noClamp; with previewOnly only the area
    // they would cover is given. The result joins (l, t, r, b).
    TileRect PlaceFloatingObjects(int x, int y, bool noClamp, bool previewOnly, const TileRect& frame,
        int imageWidth, int imageHeight);
    // Removes the floating objects and their create steps.
    void DiscardFloatingObjects();

    TileRect Dirty { INT32_MAX, INT32_MAX, 0, 0 };

private:
    bool onLayer(const TVecData& object) const { return object.IsOnLayer(layerKey_); }
    bool followsPath(const TVecData& object) const;
    void record(int32_t kind, int32_t index, int32_t target = 0);
    void touch(const TVecData& object, int grow = 5);
    void selectGroupOf(int index, uint8_t value);
    void setSelectedGroup(int32_t group);
    void moveOne(TVecData& object, int dx, int dy);
    // One unit's move in order, the list's objects by position; with apply
    // the list moves alike and each move is recorded.
    void orderStep(std::vector<TVecData*>& order, int p, bool toFront, bool oneStep, bool apply);
    int moveTo(std::vector<TVecData*>& order, int from, int to, bool apply);

    TVecList& list_;
    int32_t layerKey_;
    VQAbstractUndo* undo_;
    TVecDocumentState& state_;
    int32_t& groupCounter_;
    TVecToolValues& tool_;
    bool bundleOpen_ = false;
};

// The area grown to hold more (its corners in any order).
void UniteArea(TileRect& area, const TileRect& more);
TileRect GrownRect(const TileRect& r, int by);
// The stroke margin an object's repaint area grows by.
int StrokeMargin(const TVecData& object);

// List helpers on any list; start -1 = 0, end -1 = the count.
bool CopyObjects(TVecList& dst, const TVecList& src, bool includeText, bool includePatterned, bool selectedOnly,
    int end = -1, int start = -1, int insertAt = -1);
bool MoveObjects(TVecList& dst, TVecList& src, int end = -1, int start = -1, int insertAt = -1);
// False, changing nothing, for a range not inside the list.
bool DeleteObjects(TVecList& list, int start, bool selectedOnly, int end);
// HasSelection and HasLockedObjects as the objects of the layer now stand
// (after an undo step put back selections and locks).
void RefreshSelectionState(const TVecList& list, int32_t layerKey, TVecDocumentState& state);
// The dash and gap lengths in image pixels of the object's pen style and
// width: the ratios of the standard dash styles, or the custom pattern;
// solid and unknown styles leave lengths unchanged, as do entries beyond
// the style's.
void LoadDashLengths(const TVecData& object, std::array<double, 6>& lengths);
// The rectangle widened by its mirror image about the axis (1 vertical at
// axisX, 2 horizontal at axisY); unchanged for other modes.
TileRect AddMirrorRect(const TileRect& rect, int mode, int axisX, int axisY);
