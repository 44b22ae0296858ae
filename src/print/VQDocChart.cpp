/*
 * Lays out a table of child elements, paints it, lets its lines be dragged and can fill in
 * formulas from a base column. ColumnPos and RowPos hold the boundaries as offsets from the
 * chart's corner, one more than there are columns or rows, and Cells holds the children row by
 * row. The cells' rectangles are derived from the boundaries, so placeCells must follow a change
 * to them. For a grid line, HitHandle sets DragLine, BeginTrack and Track work on DragPos, and
 * EndTrack stores it. PtIn records the current cell, which decides what a computed chart
 * recalculates when painted.
 */
#include "print/VQDocChart.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocColorChip.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

VQDocChart::VQDocChart(VQDocObject* owner, uint8_t align, uint8_t cellKind, uint8_t computed, uint32_t gridColor,
    int32_t rows, int32_t columns, const TDocRect& rect)
    : VQDocText(owner, dkChart, rect, align), Columns(std::max(columns, 1)), Rows(std::max(rows, 1)),
      Serial(++DocSerials.Chart), GridColor(gridColor), Computed(computed)
{
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    ColumnPos.resize(size_t(Columns) + 1);
    RowPos.resize(size_t(Rows) + 1);
    // Whole-number division leaves a remainder, which the last column takes by ending at w: a
    // width of 100 in 3 columns gives 0, 33, 66, 100. Rows work the same way.
    for (int32_t j = 0; j < Columns; ++j)
        ColumnPos[size_t(j)] = (w / Columns) * j;
    ColumnPos[size_t(Columns)] = w;
    for (int32_t i = 0; i < Rows; ++i)
        RowPos[size_t(i)] = (h / Rows) * i;
    RowPos[size_t(Rows)] = h;
    makeCells(cellKind);
}

// Needs the boundaries in place. Another kind than these four leaves Cells empty, and CellAt then
// returns null.
void VQDocChart::makeCells(uint8_t cellKind)
{
    for (int32_t i = 0; i < Rows; ++i)
        for (int32_t j = 0; j < Columns; ++j) {
            const TDocRect r { ColumnPos[size_t(j)], RowPos[size_t(i)], ColumnPos[size_t(j) + 1], RowPos[size_t(i) + 1] };
            std::unique_ptr<VQDocElement> cell;
            switch (cellKind) {
            case dkColorChip: cell = std::make_unique<VQDocColorChip>(this, 0, 0xFFFFFF, QByteArray(), r); break;
            case dkNumber: cell = std::make_unique<VQDocNumber>(this, 5, QByteArray(), 0, 0, r); break;
            case dkFormula:
                cell = std::make_unique<VQDocFormula>(this, 5, QByteArray(), QByteArray(), 0, 0, r);
                break;
            case dkEdit: cell = std::make_unique<VQDocEdit>(this, 4, QByteArray(), r); break;
            default: return;
            }
            Cells.push_back(std::move(cell));
        }
}

// Null outside the grid or where no cell exists, so callers must test it. With 4 columns, row 2
// and column 1 give index 9.
VQDocElement* VQDocChart::CellAt(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= Rows || column >= Columns)
        return nullptr;
    const size_t at = size_t(row) * size_t(Columns) + size_t(column);
    return at < Cells.size() ? Cells[at].get() : nullptr;
}

void VQDocChart::placeCells()
{
    for (int32_t i = 0; i < Rows; ++i)
        for (int32_t j = 0; j < Columns; ++j)
            if (VQDocElement* cell = CellAt(i, j))
                cell->Rect = { ColumnPos[size_t(j)], RowPos[size_t(i)], ColumnPos[size_t(j) + 1], RowPos[size_t(i) + 1] };
}

void VQDocChart::drawGrid(QPainter& dc, const TDocRect& r) const
{
    const QColor c = DocColor(GridColor);
    DrawFrame(dc, r, c);
    for (int32_t j = 1; j < Columns; ++j) {
        // After the chart is narrowed an inner boundary may lie at or past the right edge; such a
        // line is skipped. Rows are treated alike below.
        const int32_t x = r.Left + ColumnPos[size_t(j)];
        if (x < r.Right)
            DrawLine(dc, { x, r.Top }, { x, r.Bottom }, c);
    }
    for (int32_t i = 1; i < Rows; ++i) {
        const int32_t y = r.Top + RowPos[size_t(i)];
        if (y < r.Bottom)
            DrawLine(dc, { r.Left, y }, { r.Right, y }, c);
    }
    DrawOwnBorder(dc, r);
}

void VQDocChart::PaintPage(QPainter& dc)
{
    drawGrid(dc, PageRect());
    for (const auto& cell : Cells)
        cell->PaintPage(dc);
}

// Column marks sit halfway down the first row and row marks halfway across the first column.
// HitHandle tests these same spots, so the two must change together.
void VQDocChart::DrawMarks(QPainter& dc, const TDocRect& r)
{
    DrawEightMarks(dc, r);
    for (int32_t j = 1; j < Columns; ++j)
        if (r.Left + ColumnPos[size_t(j)] < r.Right)
            DrawHandleMark(dc, r.Left + ColumnPos[size_t(j)], r.Top + RowPos[1] / 2);
    for (int32_t i = 1; i < Rows; ++i)
        if (r.Top + RowPos[size_t(i)] < r.Bottom)
            DrawHandleMark(dc, r.Left + ColumnPos[1] / 2, r.Top + RowPos[size_t(i)]);
}

void VQDocChart::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    drawGrid(dc, r);
    for (const auto& cell : Cells)
        cell->PaintDesign(dc, view, false);
    const TDocFont& font = DrawFont();
    // The first row is labelled A1, B1, C1 and so on, and the first column goes on with A2, A3.
    // The second loop starts at 1 because A1 is already done.
    for (int32_t j = 0; j < Columns; ++j) {
        const int32_t x = r.Left + ColumnPos[size_t(j)];
        if (x < r.Right)
            DrawText(dc, font, QByteArray(1, char('A' + j)) + "1", 2,
                { x, r.Top, r.Left + ColumnPos[size_t(j) + 1], r.Top + RowPos[1] });
    }
    for (int32_t i = 1; i < Rows; ++i) {
        const int32_t y = r.Top + RowPos[size_t(i)];
        if (y < r.Bottom)
            DrawText(dc, font, "A" + QByteArray::number(i + 1), 2,
                { r.Left, y, r.Left + ColumnPos[1], r.Top + RowPos[size_t(i) + 1] });
    }
    const int h = QFontMetrics(dc.font()).height();
    DrawText(dc, font, "C" + QByteArray::number(Serial), 6, { r.Left, r.Top - h, r.Right, r.Top });
}

void VQDocChart::PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
    const ViewStatus& view)
{
    VQDocElement* first = CellAt(1, 0);
    // paintComputed casts the cell at row 1, column 0 to an edit without a test, so this condition
    // must keep checking its kind.
    if (Computed && Rows != 1 && Columns >= 4 && first && first->Kind == dkEdit) {
        paintComputed(context, dc, language, selected, printing, view);
        return;
    }
    for (const auto& cell : Cells)
        cell->PaintContent(context, dc, language, selected, printing, view);
}

void VQDocChart::paintComputed(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
    const ViewStatus& view)
{
    // The text in row 1, column 0 names the base column: d is the first column from 2 on whose
    // heading equals it. With headings S, M, L in columns 2 to 4 and the text M, d is 3. It stays
    // -1 if the text is empty or nothing matches, and no expression is built then.
    const QByteArray base = static_cast<VQDocEdit*>(CellAt(1, 0))->GetText();
    int32_t d = -1;
    if (!base.isEmpty())
        for (int32_t j = 2; j < Columns && d < 0; ++j)
            if (VQDocElement* head = CellAt(0, j); head && head->Kind == dkEdit
                && static_cast<VQDocEdit*>(head)->GetText() == base)
                d = j;
    // Expressions last for one paint: all are cleared first, so a formula that isn't rebuilt below
    // has none.
    for (const auto& cell : Cells)
        if (cell->Kind == dkFormula)
            static_cast<VQDocFormula*>(cell.get())->Expression.clear();
    for (int32_t j = 0; j < Columns; ++j)
        if (VQDocElement* cell = CellAt(0, j))
            cell->PaintContent(context, dc, language, selected, printing, view);
    const bool currentInside = CellAt(CurrentRow, CurrentColumn) != nullptr;
    for (int32_t i = 1; i < Rows; ++i)
        for (int32_t j = 0; j < Columns; ++j) {
            VQDocElement* cell = CellAt(i, j);
            if (!cell)
                continue;
            if (cell->Kind == dkFormula && j >= 2) {
                auto* formula = static_cast<VQDocFormula*>(cell);
                // With a current cell in the chart, a formula is rebuilt only if that cell can
                // affect it: the base name affects all rows, while the base column and column 1
                // affect their own row. With none, KeepValue stays as it was.
                if (currentInside) {
                    formula->KeepValue = 1;
                    if ((CurrentRow == 1 && CurrentColumn == 0)
                        || (CurrentRow == i && (CurrentColumn == d || CurrentColumn == 1)))
                        formula->KeepValue = 0;
                }
                if (formula->KeepValue == 0)
                    rebuildExpression(i, j, d);
            }
            cell->PaintContent(context, dc, language, selected, printing, view);
        }
}

// The cell at (i, j) must be a formula, which the caller has checked. The base column itself is
// left alone, since the others in the row refer to it. A missing base value, heading or numeric
// step also leaves the expression empty.
void VQDocChart::rebuildExpression(int32_t i, int32_t j, int32_t d)
{
    if (j == d || d < 0)
        return;
    auto* baseCell = CellAt(i, d);
    auto* head = CellAt(0, j);
    auto* stepCell = CellAt(i, 1);
    if (!baseCell || baseCell->Kind != dkFormula || static_cast<VQDocFormula*>(baseCell)->ValueText.isEmpty())
        return;
    if (!head || head->Kind != dkEdit || static_cast<VQDocEdit*>(head)->GetText().isEmpty())
        return;
    if (!stepCell || stepCell->Kind != dkNumber)
        return;
    const QByteArray step = static_cast<VQDocNumber*>(stepCell)->ValueText;
    if (step.isEmpty() || !ParseNumber(step))
        return;
    // k is the signed distance from the base column and can't be 0 here. With d = 3, base serial
    // 12 and step 0.5, column 5 gives "F12+I2*I0.5" and column 2 gives "F12-I1*I0.5".
    const int32_t k = j - d;
    static_cast<VQDocFormula*>(CellAt(i, j))->Expression = "F" + QByteArray::number(static_cast<VQDocFormula*>(baseCell)->Serial)
        + (k >= 1 ? "+I" : "-I") + QByteArray::number(std::abs(k)) + "*I" + step;
}

bool VQDocChart::PtIn(int32_t x, int32_t y)
{
    if (!VQDocElement::PtIn(x, y))
        return false;
    // A hit also makes the cell under the point current. The first boundary beyond x closes its
    // column: with 0, 33, 66, 100 an offset of 40 stops at j = 2, so column 1. A miss leaves the
    // current cell unchanged.
    for (int32_t j = 1; j <= Columns; ++j)
        if (x < Rect.Left + ColumnPos[size_t(j)]) {
            CurrentColumn = j - 1;
            break;
        }
    for (int32_t i = 1; i <= Rows; ++i)
        if (y < Rect.Top + RowPos[size_t(i)]) {
            CurrentRow = i - 1;
            break;
        }
    return true;
}

uint8_t VQDocChart::HitHandle(int32_t x, int32_t y)
{
    const TDocRect& r = Rect;
    // Grid lines are tested before the outer handles, so they win where both are in reach.
    // DragLine is set here for the drag that follows and is an inner line, from 1 to the count
    // less 1.
    for (int32_t j = 1; j < Columns; ++j) {
        const int32_t xj = r.Left + ColumnPos[size_t(j)];
        if (xj < r.Right && InHandleWindow(xj, x) && InHandleWindow(r.Top + RowPos[1] / 2, y)) {
            DragLine = j;
            return hcSplitVertical;
        }
    }
    for (int32_t i = 1; i < Rows; ++i) {
        const int32_t yi = r.Top + RowPos[size_t(i)];
        if (yi < r.Bottom && InHandleWindow(r.Left + ColumnPos[1] / 2, x) && InHandleWindow(yi, y)) {
            DragLine = i;
            return hcSplitHorizontal;
        }
    }
    return VQDocElement::HitHandle(x, y);
}

void VQDocChart::BeginTrack(int32_t x, int32_t y)
{
    // DragPos starts at the line's present place, so a drag that ends without a Track call changes
    // nothing.
    if (HandleCode == hcSplitVertical)
        DragPos = ColumnPos[size_t(DragLine)];
    else if (HandleCode == hcSplitHorizontal)
        DragPos = RowPos[size_t(DragLine)];
    VQDocElement::BeginTrack(x, y);
}

void VQDocChart::Track(int32_t x, int32_t y)
{
    const auto limit = [](int32_t p, const std::vector<int32_t>& pos, int32_t line) {
        p = std::min(p, pos[size_t(line) + 1] - 3);
        return std::max(p, pos[size_t(line) - 1] + 3);  // the lower limit wins
    };
    if (HandleCode == hcSplitVertical)
        DragPos = limit(x - Rect.Left, ColumnPos, DragLine);
    else if (HandleCode == hcSplitHorizontal)
        DragPos = limit(y - Rect.Top, RowPos, DragLine);
    else
        VQDocElement::Track(x, y);
}

void VQDocChart::EndTrack()
{
    if (HandleCode == hcSplitVertical) {
        ColumnPos[size_t(DragLine)] = DragPos;
    } else if (HandleCode == hcSplitHorizontal) {
        RowPos[size_t(DragLine)] = DragPos;
    } else {
        VQDocElement::EndTrack();
        // A resize moves the outer boundaries alone; inner lines keep their offsets, so the last
        // column and row take up the change.
        ColumnPos[size_t(Columns)] = Rect.Width();
        RowPos[size_t(Rows)] = Rect.Height();
    }
    placeCells();
}

void VQDocChart::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    VQDocElement::DrawTracking(dc, view);
    const TDocRect& t = TrackRect;
    for (int32_t j = 1; j < Columns; ++j) {
        // Just the dragged line is taken from DragPos; the others come from the stored boundaries,
        // which don't change until EndTrack.
        const int32_t x = t.Left + (HandleCode == hcSplitVertical && j == DragLine ? DragPos : ColumnPos[size_t(j)]);
        if (x < t.Right) {
            const TDocPoint a = view.ToScreen({ x, t.Top });
            const TDocPoint b = view.ToScreen({ x, t.Bottom });
            DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
        }
    }
    for (int32_t i = 1; i < Rows; ++i) {
        const int32_t y = t.Top + (HandleCode == hcSplitHorizontal && i == DragLine ? DragPos : RowPos[size_t(i)]);
        if (y < t.Bottom) {
            const TDocPoint a = view.ToScreen({ t.Left, y });
            const TDocPoint b = view.ToScreen({ t.Right, y });
            DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
        }
    }
}

bool VQDocChart::LoadFromFile(TFstReader& file, uint32_t version)
{
    Cells.clear();
    ReadTextPart(file);
    Serial = file.i32();
    const int32_t c = file.i32();
    const int32_t r = file.i32();
    GridColor = file.u32();
    Computed = file.u8();
    // Checked before the counts size anything; the product is taken in 64 bits so that two large
    // counts can't overflow and pass.
    if (!file.ok() || c < 1 || r < 1 || int64_t(c) * r > FstMaxChartCells)
        return false;
    Columns = c;
    Rows = r;
    ColumnPos.assign(size_t(c) + 1, 0);
    RowPos.assign(size_t(r) + 1, 0);
    for (int32_t j = 1; j < c; ++j)
        ColumnPos[size_t(j)] = file.i32();
    for (int32_t i = 1; i < r; ++i)
        RowPos[size_t(i)] = file.i32();
    // The outer boundaries aren't in the file; they come from the chart's own rectangle.
    ColumnPos[size_t(c)] = Rect.Width();
    RowPos[size_t(r)] = Rect.Height();
    // Inner boundaries rise from 0; the last may lie before them after a resize.
    for (int32_t j = 1; j < c; ++j)
        if (ColumnPos[size_t(j)] <= ColumnPos[size_t(j) - 1])
            return false;
    for (int32_t i = 1; i < r; ++i)
        if (RowPos[size_t(i)] <= RowPos[size_t(i) - 1])
            return false;
    for (int64_t n = 0; n < int64_t(c) * r && file.ok(); ++n) {
        const uint8_t kind = file.u8();
        const TDocRect rect = file.rect();
        // A chart is not among the accepted kinds, so charts can't nest and loading can't recurse
        // through them.
        if (kind != dkColorChip && kind != dkNumber && kind != dkFormula && kind != dkLabel && kind != dkEdit
            && kind != dkImage)
            return false;
        std::unique_ptr<VQDocElement> cell = CreateDocElement(kind, this, rect);
        if (!cell || !cell->LoadFromFile(file, version))
            return false;
        Cells.push_back(std::move(cell));
    }
    return file.ok();
}

// Only the inner boundaries are written, because loading sets the first to 0 and takes the last
// from Rect. Each cell's kind and rectangle precede its own data, as LoadFromFile needs them to
// create the cell.
bool VQDocChart::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.i32(Serial);
    file.i32(Columns);
    file.i32(Rows);
    file.u32(GridColor);
    file.u8(Computed);
    for (int32_t j = 1; j < Columns; ++j)
        file.i32(ColumnPos[size_t(j)]);
    for (int32_t i = 1; i < Rows; ++i)
        file.i32(RowPos[size_t(i)]);
    for (const auto& cell : Cells) {
        file.u8(cell->Kind);
        file.rect(cell->Rect);
        if (!cell->SaveToFile(file))
            return false;
    }
    return file.ok();
}
