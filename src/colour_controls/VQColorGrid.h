// A grid of colour cells. When the cells fit at 18 pixels they share the
// control evenly; otherwise they shrink to 14 pixels and the grid scrolls by
// Pos cells. The layout is worked out when the cell count changes.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QMouseEvent;

class VQColorGrid : public QWidget {
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(QObject* sender, QMouseEvent* event)>;

    explicit VQColorGrid(QWidget* parent = nullptr);

    uint32_t GetBackColor() const { return BackColor; }
    int GetColorCount() const { return ColorCount; }
    int GetPos() const { return Pos; }
    bool GetOutline() const { return Outline; }
    int GetOutlinedCell() const { return outlined_; }
    bool IsScrolling() const { return scrolling_; }
    int GetMaxPos() const { return maxPos_; }
    int GetColumns() const { return columns_; }
    int GetRows() const { return rows_; }
    QSize GetCellSize() const { return QSize(cellWidth_, cellHeight_); }
    // COLORREF of a cell; BackColor for a cell the grid holds no colour for.
    uint32_t GetCellColor(int index) const;

    void SetColorCount(int n);
    void SetBackColor(uint32_t colorRef);
    void SetOutline(bool flag);
    void SetPos(int p);
    void ReDrawCell(int index, uint32_t colorRef);
    void DrawNullSquare();
    int GetColorIndex(int x, int y);
    void InitGrid();

    // The rectangle cell index occupies at the current Pos.
    QRect CellRect(int index) const;

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void CalculateWidHei();
    void DrawSquare(QPainter& painter, int index);

    uint32_t BackColor = 0xFFFFFF;
    int ColorCount = 0;
    int Pos = 0;
    bool Outline = false;
    std::vector<uint32_t> colors_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int outlined_ = -1;
    bool scrolling_ = false;
    int maxPos_ = 0;
};
