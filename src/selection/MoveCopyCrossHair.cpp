/*
 * Counts the crosses drawn to decide what each follow step must erase. Begin runs before the
 * floating image moves and reports the erasing; End runs after it and makes the current point the
 * previous one. The other methods restart the count at 0 or 1.
 */
#include "selection/MoveCopyCrossHair.h"

TMoveCopyCrossHair::TBegin TMoveCopyCrossHair::Begin(const TMcViewRecord& view, TMcPoint screen, bool lineOn)
{
    TBegin begin;
    View = view;
    Screen = screen;
    // The cross drawn since the count went back to nothing is gone with the
    // repaint that the count waited for.
    if (RepaintDue && DrawCount > 0) {
        begin.EraseAll = true;
        RepaintDue = false;
        return begin;
    }
    // After a zoom or scroll, drawing again at the old screen point would not cancel the old
    // cross.
    begin.ErasePrevious = View == PreviousView && lineOn && ErasePending;
    return begin;
}

bool TMoveCopyCrossHair::End(bool lineOn)
{
    if (lineOn) {
        // Counting from 0, the second cross arms the erase, as the repaint takes the first; from
        // 1, the first cross arms it.
        if (DrawCount++ == 1)
            ErasePending = true;
    } else {
        DrawCount = 1;
        ErasePending = false;
        RepaintDue = false;
    }
    PreviousScreen = Screen;
    PreviousView = View;
    return lineOn;
}

bool TMoveCopyCrossHair::Placed()
{
    // ExpansionToggled spares the count for one placement only.
    const bool kept = ExpansionToggled;
    if (!kept)
        countFrom(0);
    ExpansionToggled = false;
    return kept;
}

void TMoveCopyCrossHair::TypeChosen(bool again, bool expansionOn)
{
    if (expansionOn)
        ExpansionToggled = true;
    countFrom(again ? 1 : 0);
}

void TMoveCopyCrossHair::ExpansionClicked(bool checked)
{
    if (checked) {
        countFrom(KeyMoved ? 1 : 0);
        ExpansionToggled = true;
        KeyMoved = false;
    } else {
        countFrom(KeyMoved ? 0 : 1);
        ExpansionToggled = false;
    }
}

void TMoveCopyCrossHair::KeyPressed()
{
    if (!ExpansionToggled)
        KeyMoved = true;
}

void TMoveCopyCrossHair::Reset()
{
    *this = TMoveCopyCrossHair();
    // The defaults leave RepaintDue false; this sets it.
    countFrom(0);
}

void TMoveCopyCrossHair::countFrom(int32_t count)
{
    DrawCount = count;
    ErasePending = false;
    RepaintDue = count == 0;
}
