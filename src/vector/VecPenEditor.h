// The pen of the selected objects of the current layer: width (set or
// stepped), dash style, custom dash, arrow caps, line ends and smoothing. Every
// operation records one undo bundle of modify steps of the objects it
// changes, none when it changes nothing; the area to repaint grows in Dirty.
#pragma once

#include "imaging/TileRect.h"
#include "vector/ArrowCap.h"
#include "vector/VecData.h"

#include <array>
#include <climits>
#include <cstdint>

class VQAbstractUndo;

// The width codes of SetPenWidth that step instead of setting.
constexpr double PenWidthStepDown = -1;
constexpr double PenWidthStepUp = -2;
// The pen style items: 0 to 4 the dash styles, then the arrow line.
constexpr int PenStyleArrow = 5;

// A selected object's width stepped one place: 0.25, 0.5, 0.75 and 1 step
// along that table (0.25 the smallest), other widths by a whole pixel.
double StepPenWidth(double width, bool up);
// The step of a width box: down from above 1 by a whole pixel, 1 to 0.75
// to 0.5, anything else to 0.25; up from 1 by a whole pixel, 0.25 to 0.5 to
// 0.75 to 1, anything else to 0.25.
double StepWidthBox(double width, bool up);

// A custom dash of count entries of lengths (image pixels) stored in pen
// widths (a width of 0 counting as 1); counts other than 2, 4 and 6 set
// only the style.
void SetCustomDash(TVecData& object, int count, const std::array<double, 6>& lengths);

class TVecPenEditor {
public:
    TVecPenEditor(TVecList& list, int32_t layerKey, VQAbstractUndo* undo);

    // allSelected: every selected object takes width, or the step codes
    // step each from its own width; otherwise only the object at index.
    // A width of exactly 0 becomes 1.
    void SetPenWidth(bool allSelected, double width, int index = -1);
    // Styles 0 to 4 set the dash style and drop any arrow heads; the arrow
    // style gives a solid line heads of cap.
    void SetLineStyle(int style, const TArrowCap& cap);
    // The selected objects with heads take the cap's values; both ends
    // follow its Both.
    void SetArrowCapParams(const TArrowCap& cap);
    // The selected objects get a custom dash of count entries of lengths
    // (image pixels); counts other than 2, 4 and 6 set only the style.
    void ApplyCustomDash(int count, const std::array<double, 6>& lengths);
    // Round or flat line ends and joins; anti-aliased or not.
    void SetLineCapsRound(bool round);
    void ApplySmoothingToSelection(bool smooth);

    TileRect Dirty { INT_MAX, INT_MAX, 0, 0 };

private:
    template <typename Change> void eachSelected(Change change);
    // The object at index takes change, recorded first, when change alters
    // its pen.
    template <typename Change> void changePen(int32_t index, Change change);
    void record(int32_t index);
    void touch(const TVecData& object, int by);

    TVecList& list_;
    int32_t layerKey_;
    VQAbstractUndo* undo_;
    bool bundleOpen_ = false;
};
