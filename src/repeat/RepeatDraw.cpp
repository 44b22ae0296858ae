/*
 * Carries drawing in one repeat unit over to its copies in the surrounding window. A span is
 * tracked at four places held in Copies: itself, one unit across, one unit down and both. Through
 * the line iterator, created beforehand, the two rows concerned are read, merged and written back.
 * BeginSpan sets the places from Span; within a row they advance by NextColumn or are merged in
 * runs by MergeRow. As NextColumn shifts the places, BeginRow must restore them before ReadRows,
 * MergeRow or WriteRows works out its runs.
 */
#include "repeat/RepeatDraw.h"

#include "repeat/RepeatGeometry.h"

#include <algorithm>

void RepeatDraw::SetSpan(const TileRect& span)
{
    Span = span;
    SpanWidth = span.right - span.left;
}

NormalRepeatDraw::NormalRepeatDraw(int32_t left, int32_t top, int32_t width, int32_t height, const TileRect& window)
{
    const int32_t L = left, T = top, R = left + width, B = top + height;
    const int32_t x0 = window.left, y0 = window.top, x1 = window.right, y1 = window.bottom;
    Unit = TileRect { L, T, R, B };
    Window = window;
    // The cells run in reading order with the unit at index 4. Right and bottom are exclusive, so
    // neighbours share an edge without overlapping.
    Cells[0] = { x0, y0, L, T };
    Cells[1] = { L, y0, R, T };
    Cells[2] = { R, y0, x1, T };
    Cells[3] = { x0, T, L, B };
    Cells[4] = { L, T, R, B };
    Cells[5] = { R, T, x1, B };
    Cells[6] = { x0, B, L, y1 };
    Cells[7] = { L, B, R, y1 };
    Cells[8] = { R, B, x1, y1 };
}

TileRect NormalRepeatDraw::MapToUnit(const TileRect& rect) const
{
    const int32_t w = Unit.right - Unit.left, h = Unit.bottom - Unit.top;
    // Only the corner is folded and the size is kept, so the result may reach past the unit. With
    // a unit from 100 to 200, left 250 becomes 150.
    const int32_t left = Unit.left + FloorMod(rect.left - Unit.left, w);
    const int32_t top = Unit.top + FloorMod(rect.top - Unit.top, h);
    return TileRect { left, top, left + rect.right - rect.left, top + rect.bottom - rect.top };
}

void NormalRepeatDraw::CreateIterator(TUnionBitmap& target, TUnionBitmap* layerMask, bool mask)
{
    Iterator = MakeLineIterator(target, layerMask, mask);
}

void NormalRepeatDraw::BeginSpan()
{
    const int32_t w = Unit.right - Unit.left, h = Unit.bottom - Unit.top;
    // The copy lies one unit onward or, where that leaves the window, one unit back. With unit 100
    // to 200 and window 50 to 250, 120 pairs with 220, but 160 gives 260 and then 60.
    int32_t x = Span.left + w, y = Span.top + h;
    if (y >= Window.bottom)
        y -= 2 * h;
    if (x >= Window.right)
        x -= 2 * w;
    Copies[0] = QPoint(Span.left, Span.top);
    Copies[1] = QPoint(x, Span.top);
    Copies[2] = QPoint(Span.left, y);
    Copies[3] = QPoint(x, y);
}

void NormalRepeatDraw::BeginRow()
{
    const int32_t w = Unit.right - Unit.left;
    int32_t x = Span.left + w;
    if (x >= Window.right)
        x -= 2 * w;
    Copies[0].setX(Span.left);
    Copies[2].setX(Span.left);
    Copies[1].setX(x);
    Copies[3].setX(x);
}

void NormalRepeatDraw::copyRuns(int32_t& first, int32_t& firstCount, int32_t& restCount) const
{
    // In that window a span at 140, 20 wide, has its copy at 240: 10 dots fit and 10 go on from
    // the left edge at 50, matching 150 onward. This relies on the window being two units wide.
    first = Copies[1].x();
    firstCount = std::min(SpanWidth, Window.right - first);
    restCount = SpanWidth - firstCount;
}

void NormalRepeatDraw::spanRuns(int32_t y, int slot, bool write)
{
    int32_t first, firstCount, restCount;
    copyRuns(first, firstCount, restCount);
    const auto run = [&](int32_t x, int32_t count) {
        if (count <= 0)
            return;
        if (write)
            Iterator->WriteSpan(y, x, slot, count);
        else
            Iterator->ReadSpan(y, x, slot, count);
    };
    run(Span.left, SpanWidth);
    run(first, firstCount);
    run(Window.left, restCount);
}

void NormalRepeatDraw::ReadRows()
{
    spanRuns(Copies[0].y(), 0, false);
    spanRuns(Copies[2].y(), 1, false);
    Iterator->SetCopyPosition(Copies[0].x(), 0, 0);
    Iterator->SetCopyPosition(Copies[0].x(), 1, 1);
    Iterator->SetCopyPosition(Copies[1].x(), 0, 2);
    Iterator->SetCopyPosition(Copies[1].x(), 1, 3);
}

void NormalRepeatDraw::WriteRows()
{
    spanRuns(Copies[0].y(), 0, true);
    spanRuns(Copies[2].y(), 1, true);
}

void NormalRepeatDraw::NextColumn()
{
    Copies[0].rx() += 1;
    Copies[2].rx() += 1;
    Copies[1].rx() += 1;
    Copies[3].rx() += 1;
    Iterator->Advance();
    if (Copies[1].x() == Window.right) {
        Copies[1].setX(Window.left);
        Copies[3].setX(Window.left);
        Iterator->SetCopyPosition(Window.left, 0, 2);
        Iterator->SetCopyPosition(Window.left, 1, 3);
    }
}

void NormalRepeatDraw::MergeRow()
{
    int32_t first, firstCount, restCount;
    copyRuns(first, firstCount, restCount);
    Iterator->MergeRun(firstCount);
    if (restCount <= 0)
        return;
    // Past the window's right edge the source continues where the first run stopped, while its
    // copy restarts at the left edge.
    Iterator->SetCopyPosition(Span.left + firstCount, 0, 0);
    Iterator->SetCopyPosition(Span.left + firstCount, 1, 1);
    Iterator->SetCopyPosition(Window.left, 0, 2);
    Iterator->SetCopyPosition(Window.left, 1, 3);
    Iterator->MergeRun(restCount);
}

void NormalRepeatDraw::NextRow()
{
    for (QPoint& copy : Copies)
        copy.ry() += 1;
    // The lower copies wrap to the top of the window, as NextColumn does sideways.
    if (Copies[2].y() == Window.bottom) {
        Copies[2].setY(Window.top);
        Copies[3].setY(Window.top);
    }
}
