/*
 * Prints a layer's vector objects over a grid of repeat cells. The grid is worked out first as a
 * list of cells, each with its own document origin and a clip in device pixels; then the whole
 * layer is drawn once per cell with settings made for that origin. The object painter knows a
 * single zoom, taken from the x resolution, so a different y resolution is added as a scale on the
 * QPainter. That scale and the clip are undone after each cell.
 */
#include "vector/VecPrint.h"

#include "vector/VecMotif.h"
#include "vector/VecPainter.h"

#include <QPainter>

#include <cmath>

namespace {

int32_t truncated(double v)
{
    return int32_t(std::trunc(v));
}

// Draws one object (or a motif path's copies, by the print count rule).
void printObject(TVecPainter& painter, TVecData& object, int32_t layerKey)
{
    if (object.Children.empty())
        painter.Draw(object);
    else
        DrawMotifCopies(painter, object, layerKey, 0, TMotifCountRule::Print);
}

// The first drawing of a print runs twice more before it, over a stand-in
// of the object whose points alternate (0, 0) and (1, 0), the second time
// in the background colour; the object itself is not touched.
void warmUp(TVecPainter& painter, const TVecData& object, uint32_t background)
{
    // Motif paths, objects with a path owner and anything that is not a curve get no warm-up.
    if (!object.IsCurve() || !object.Children.empty() || object.PathOwner)
        return;
    TVecData standIn(object.LayerKey);
    standIn.Assign(object);
    for (size_t i = 0; i < standIn.Points.size(); ++i)
        standIn.Points[i] = QPointF(double(i % 2), 0);
    standIn.UpdateBounds();
    painter.Draw(standIn);
    standIn.LineColor = background;
    painter.Draw(standIn);
}

void applyYRatio(QPainter& painter, const TPrintMapping& mapping)
{
    // The settings already scale both axes by Mx, so only the ratio is missing: 600 by 1200 dots
    // per inch stretches y by 2.
    if (mapping.My != mapping.Mx && mapping.Mx > 0)
        painter.scale(1.0, double(mapping.My) / mapping.Mx);
}

} // namespace

QPoint PrintPoint(const TPrintMapping& m, const QPointF& point)
{
    // The fraction is dropped towards zero: with Mx 600, divisor 300 and origin 0, x = 10.3 gives
    // 20.6 and prints at 20.
    return QPoint(truncated(m.Mx * (point.x() - m.OriginX) / m.Divisor),
        truncated(m.My * (point.y() - m.OriginY) / m.Divisor));
}

TVecPaintSettings PrintPaintSettings(const TPrintMapping& m)
{
    TVecPaintSettings s;
    s.ScrollX = m.OriginX;
    s.ScrollY = m.OriginY;
    // The painter scales by a ratio of whole numbers: a divisor with a
    // fraction is taken to a thousandth.
    const bool whole = m.Divisor == std::trunc(m.Divisor) && m.Divisor >= 1 && m.Divisor < 1e6;
    s.ZoomIn = whole ? m.Mx : m.Mx * 1000;
    s.ZoomOut = whole ? int32_t(m.Divisor) : std::max(1, int32_t(std::llround(m.Divisor * 1000)));
    s.SolidAsDash = true;
    s.NativeStrokes = true;
    s.RestoreClipAfterFill = true;
    return s;
}

std::vector<TPrintCell> RepeatPrintCells(const TPrintMapping& m, int32_t X0, int32_t Y0, int32_t W, int32_t H,
    int32_t columns, int32_t rows, int mode)
{
    std::vector<TPrintCell> cells;
    // The shifted rows or columns start half a cell early, so one more cell is needed to fill the
    // far edge.
    if (mode == 1)
        ++columns;
    else if (mode == 2)
        ++rows;
    const double cellW = m.Mx * double(W) / m.Divisor, cellH = m.My * double(H) / m.Divisor;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            TPrintCell cell;
            // Moving the origin back by whole cells moves the copy forward on the page. With W
            // 100, Mx 600, divisor 300 and X0 0, column 1 is clipped to device pixels 200 to 399.
            cell.CopyX = m.OriginX - W * j;
            cell.CopyY = m.OriginY - H * i;
            if (mode == 1 && i % 2 == 1)
                cell.CopyX += W / 2;
            if (mode == 2 && j % 2 == 1)
                cell.CopyY += H / 2;
            int32_t left = truncated(m.Mx * double(m.OriginX - cell.CopyX - X0) / m.Divisor);
            int32_t top = truncated(m.My * double(m.OriginY - cell.CopyY - Y0) / m.Divisor);
            // The far edges are taken before the near ones are clamped to 0; otherwise a cell cut
            // off at the page's start would come out too wide.
            int32_t right = truncated(left + cellW);
            int32_t bottom = truncated(top + cellH);
            left = std::max(left, 0);
            top = std::max(top, 0);
            if (mode == 1 && j == columns - 1) {
                if (i % 2 == 0)
                    continue;
                // With two columns of 200 device pixels, the third cell of an odd row spans 300 to
                // 500 and is cut to 400, where the even rows end.
                right = truncated(right - cellW * 0.5);
            }
            if (mode == 2 && i == rows - 1) {
                if (j % 2 == 0)
                    continue;
                bottom = truncated(bottom - cellH * 0.5);
            }
            // QRect built from two points includes its bottom right one, hence the minus one;
            // neighbouring cells do not overlap.
            cell.Clip = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            cells.push_back(cell);
        }
    return cells;
}

void PrintObjectsRepeated(QPainter& painter, TVecList& list, int32_t layerKey, TPrintMapping mapping,
    const TRepeatPrint& repeat)
{
    // The unshifted origin is kept for the clips. Only the drawing origin moves to the selection's
    // corner, so that corner prints where the first cell begins.
    const int32_t X0 = mapping.OriginX, Y0 = mapping.OriginY;
    if (repeat.CellIsSelection) {
        mapping.OriginX += repeat.Cell.left;
        mapping.OriginY += repeat.Cell.top;
    }
    const std::vector<TPrintCell> cells = RepeatPrintCells(mapping, X0, Y0, repeat.Cell.width(), repeat.Cell.height(),
        repeat.Columns, repeat.Rows, repeat.Mode);
    for (const TPrintCell& cell : cells) {
        TPrintMapping copy = mapping;
        copy.OriginX = cell.CopyX;
        copy.OriginY = cell.CopyY;
        // The document origin is part of the settings, so each copy needs its own object painter.
        TVecPainter objectPainter(painter, PrintPaintSettings(copy));
        painter.save();
        // The clip is in device pixels already: it is set before the y
        // ratio, which only the drawing takes.
        painter.setClipRect(cell.Clip);
        applyYRatio(painter, mapping);
        for (const auto& object : list) {
            if (!object->IsOnLayer(layerKey))
                continue;
            // This holds at most once per print, in the first cell, and only if the list's first
            // object is on the layer.
            if (&cell == &cells.front() && object == list.front())
                warmUp(objectPainter, *object, repeat.Background);
            printObject(objectPainter, *object, layerKey);
        }
        // Without this the y scale would build up from cell to cell.
        painter.restore();
    }
}
