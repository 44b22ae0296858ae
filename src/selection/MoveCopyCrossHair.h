// The cross-hair the move/copy tool draws through the followed point while
// the view's cross line is on. The canvas inverts its cross lines, so a
// second drawing at the same view point takes the first away; this record
// knows when the previous cross is still there to be taken away, and when a
// repaint of the whole view has already taken it.
#pragma once

#include "selection/MoveCopyFigures.h"

#include <cstdint>

// The view's zoom pair and scroll position when a point was followed.
struct TMcViewRecord {
    int32_t ZoomIn = 0;
    int32_t ZoomOut = 0;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    bool operator==(const TMcViewRecord&) const = default;
};

class TMoveCopyCrossHair {
public:
    // What a follow step's start asks of the canvas.
    struct TBegin {
        bool EraseAll = false;  // the crosses are gone with a repaint of the whole view
        bool ErasePrevious = false;  // draw the cross at PreviousScreen again
    };

    // Before the floating image moves: the view and the followed point's
    // screen point recorded.
    TBegin Begin(const TMcViewRecord& view, TMcPoint screen, bool lineOn);
    // After it moved: true when a cross is to be drawn at Screen.
    bool End(bool lineOn);
    // A place step. False when the count went back to nothing (the view is
    // repainted whole: no cross of ours stays).
    bool Placed();
    // A type button: `again` when Normal was chosen right after Normal with
    // no keyboard placement between.
    void TypeChosen(bool again, bool expansionOn);
    // The Expansion box clicked.
    void ExpansionClicked(bool checked);
    // A key reached the tool.
    void KeyPressed();
    void Reset();

    TMcPoint Screen;
    TMcPoint PreviousScreen;
    TMcViewRecord View;
    TMcViewRecord PreviousView;
    int32_t DrawCount = 0;
    bool ErasePending = false;
    bool ExpansionToggled = false;
    bool KeyMoved = false;
    // The count was set to nothing: the view is repainted whole before the
    // next cross can be taken away, and takes the first one drawn with it.
    bool RepaintDue = false;

private:
    void countFrom(int32_t count);
};
