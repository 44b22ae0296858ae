/*
 * Draws rows of thumbnail cells and turns mouse and key input into a current cell plus callbacks.
 * Pictures are asked for through Picture at each paint, so the grid keeps no images of its own. A
 * press on a cell or an arrow key sets the current cell before OnClick runs, so the handler can
 * read Current().
 */
#include "vectortool/MotiveGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

MotiveGrid::MotiveGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // The right button's menu comes with the context menu request, at the
    // cell it points at.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (const int cell = CellAt(at); cell >= 0)
            SetCurrent(cell);
        if (OnRightClick)
            OnRightClick(mapToGlobal(at));
    });
}

QSize MotiveGrid::sizeHint() const
{
    // The extra pixel holds the right and bottom lines of the last cells: six columns of 44 need
    // 265 pixels.
    return QSize(ColCount * CellSize + 1, rowCount_ * CellSize + 1);
}

void MotiveGrid::SetRowCount(int rows)
{
    rowCount_ = std::max(1, rows);
    setFixedSize(sizeHint());
    // With fewer rows the current cell may lie past the end; SetCurrent brings it back to the last
    // one.
    SetCurrent(current_);
    update();
}

void MotiveGrid::SetCurrent(int index)
{
    current_ = std::clamp(index, 0, ColCount * rowCount_ - 1);
    update();
}

int MotiveGrid::CellAt(const QPoint& point) const
{
    const int col = point.x() / CellSize, row = point.y() / CellSize;
    // The sign is tested on the point because division truncates: -5 / 44 is 0 and would pass for
    // the first column.
    if (point.x() < 0 || point.y() < 0 || col >= ColCount || row >= rowCount_)
        return -1;
    return row * ColCount + col;
}

QRect MotiveGrid::CellRect(int index) const
{
    return QRect((index % ColCount) * CellSize, (index / ColCount) * CellSize, CellSize, CellSize);
}

void MotiveGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < ColCount * rowCount_; ++i) {
        const QRect cell = CellRect(i);
        const QImage picture = Picture ? Picture(i) : QImage();
        if (!picture.isNull())
            p.drawImage(cell.adjusted(2, 2, -1, -1), picture);
        p.setPen(palette().mid().color());
        p.drawRect(cell);
    }
    p.setPen(QPen(palette().highlight().color(), 2));
    p.drawRect(CellRect(current_).adjusted(1, 1, -1, -1));
}

void MotiveGrid::mousePressEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position().toPoint());
    if (cell >= 0)
        SetCurrent(cell);
    if (event->button() == Qt::LeftButton && cell >= 0 && OnClick)
        OnClick();
}

void MotiveGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a press before the double click, so the cell is already current here.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint()) >= 0 && OnDblClick)
        OnDblClick();
}

void MotiveGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (OnDblClick)
            OnDblClick();
        return;
    case Qt::Key_Left: SetCurrent(current_ - 1); break;
    case Qt::Key_Right: SetCurrent(current_ + 1); break;
    // Clamping can change the column: Up from cell 3 asks for -3 and lands on cell 0.
    case Qt::Key_Up: SetCurrent(current_ - ColCount); break;
    case Qt::Key_Down: SetCurrent(current_ + ColCount); break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (OnClick)
        OnClick();
}
