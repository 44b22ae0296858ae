// A table whose cells are elements (Rect relative to the chart), with
// draggable inner column and row lines. ColumnPos and RowPos hold c + 1 and
// r + 1 boundaries; the last is always the chart's width (height), the inner
// ones keep their places when the chart is resized.
#pragma once

#include "print/VQDocText.h"

#include <memory>
#include <vector>

class VQDocChart : public VQDocText {
public:
    VQDocChart(VQDocObject* owner, uint8_t align, uint8_t cellKind, uint8_t computed, uint32_t gridColor, int32_t rows,
        int32_t columns, const TDocRect& rect);

    void DrawTracking(QPainter& dc, const ViewStatus& view) override;
    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;
    bool PtIn(int32_t x, int32_t y) override;
    uint8_t HitHandle(int32_t x, int32_t y) override;
    void Track(int32_t x, int32_t y) override;
    void BeginTrack(int32_t x, int32_t y) override;
    void EndTrack() override;

    VQDocElement* CellAt(int32_t row, int32_t column) const;
    VQDocElement* CurrentCell() const { return CellAt(CurrentRow, CurrentColumn); }

    int32_t Columns = 1;
    int32_t Rows = 1;
    std::vector<int32_t> ColumnPos;
    std::vector<int32_t> RowPos;
    int32_t DragLine = 0;
    int32_t DragPos = 0;
    int32_t CurrentColumn = 0;
    int32_t CurrentRow = 0;
    int32_t Serial = 0;
    uint32_t GridColor = 0;
    uint8_t Computed = 0;
    std::vector<std::unique_ptr<VQDocElement>> Cells;

protected:
    void DrawMarks(QPainter& dc, const TDocRect& rect) override;

private:
    void makeCells(uint8_t cellKind);
    void placeCells();
    void drawGrid(QPainter& dc, const TDocRect& r) const;
    void paintComputed(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view);
    void rebuildExpression(int32_t row, int32_t column, int32_t baseColumn);
};
