// The motif list's grid: six columns of thumbnail cells, row-major (cell i
// shows motif i), a current cell, and the mouse and keys of the list.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class MotiveGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int ColCount = 6;
    static constexpr int MinRowCount = 6;
    static constexpr int CellSize = 44;

    explicit MotiveGrid(QWidget* parent = nullptr);

    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    // The index of the current cell.
    int Current() const { return current_; }
    void SetCurrent(int index);
    // The cell under a point of the widget, or -1.
    int CellAt(const QPoint& point) const;
    QRect CellRect(int index) const;

    // The picture of cell i; a null image for an empty cell.
    std::function<QImage(int index)> Picture;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    // The context menu asked for over a cell, which became current.
    std::function<void(const QPoint& globalPos)> OnRightClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rowCount_ = MinRowCount;
    int current_ = 0;
};
