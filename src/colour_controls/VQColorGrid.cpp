/*
 * Lays out a number of colour cells in a grid, paints them and maps points back to cell indexes.
 * SetColorCount sizes the colour store and runs CalculateWidHei, which chooses between a grid that
 * fits and one that scrolls; CellRect then turns that layout and Pos into rectangles for both
 * painting and hit testing. Mouse events go straight to the owner's callbacks, and an owner
 * wanting the cell calls GetColorIndex.
 */
#include "colour_controls/VQColorGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr int FitCell = 18; // a cell and its gap when the grid need not scroll
constexpr int ScrollCell = 14;
constexpr int Gap = 4;

QColor gridFromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Rounds up, for a non-negative a and a positive b: 10 cells in 8 columns need 2 rows.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

} // namespace

VQColorGrid::VQColorGrid(QWidget* parent)
    : QWidget(parent)
{
    resize(200, 100);
}

uint32_t VQColorGrid::GetCellColor(int index) const
{
    return index >= 0 && size_t(index) < colors_.size() ? colors_[size_t(index)] : BackColor;
}

void VQColorGrid::SetColorCount(int n)
{
    n = std::max(n, 0);
    if (n == ColorCount)
        return;
    // Growing keeps the existing colours and gives new cells the present BackColor; shrinking
    // drops the colours at the end.
    colors_.resize(size_t(n), BackColor);
    ColorCount = n;
    // A count of zero must not reach the layout, which would end up dividing by zero columns or
    // rows.
    if (n != 0)
        CalculateWidHei();
    update();
}

void VQColorGrid::SetBackColor(uint32_t colorRef)
{
    // Colours already stored are not touched, even those that were filled from the former
    // BackColor.
    BackColor = colorRef;
    update();
}

void VQColorGrid::SetOutline(bool flag)
{
    if (flag == Outline)
        return;
    Outline = flag;
    update();
}

void VQColorGrid::SetPos(int p)
{
    // Positions out of range are ignored rather than clamped, and a grid that fits does not move
    // at all.
    if (!scrolling_ || p < 0 || p > maxPos_ || p == Pos)
        return;
    Pos = p;
    update();
}

void VQColorGrid::ReDrawCell(int index, uint32_t colorRef)
{
    if (index < 0 || size_t(index) >= colors_.size())
        return;
    colors_[size_t(index)] = colorRef;
    update();
}

void VQColorGrid::DrawNullSquare()
{
    std::fill(colors_.begin(), colors_.end(), BackColor);
    update();
}

int VQColorGrid::GetColorIndex(int x, int y)
{
    // Points in the gaps between cells match nothing and give -1, which also clears the outline
    // when Outline is on.
    int hit = -1;
    for (int i = 0; i < ColorCount; ++i) {
        if (CellRect(i).contains(x, y)) {
            hit = i;
            break;
        }
    }
    if (Outline) {
        outlined_ = hit;
        update();
    }
    return hit;
}

// The cell colours go; the count stays, and cells without a colour show BackColor.
void VQColorGrid::InitGrid()
{
    colors_.clear();
    outlined_ = -1;
    update();
}

void VQColorGrid::CalculateWidHei()
{
    const int w = width(), h = height();
    const int fw = w / FitCell, fh = h / FitCell;
    // Starting again at 0 keeps Pos within the new maxPos_.
    Pos = 0;
    // With a positive count, a side under 18 pixels makes the product zero and leads here, so the
    // divisions by w and h further down never meet a zero.
    if (fw * fh < ColorCount) {
        // A control too small for even one 18-pixel cell keeps one row or column.
        scrolling_ = true;
        columns_ = std::max(fw, 1);
        rows_ = std::max(fh, 1);
        cellWidth_ = columns_ == 1 ? w - Gap : ScrollCell;
        cellHeight_ = rows_ == 1 ? h - Gap : ScrollCell;
        maxPos_ = std::max(0, ceilDiv(ColorCount, rows_) - columns_);
        return;
    }
    scrolling_ = false;
    maxPos_ = 0;
    // Columns are the aspect ratio times the rounded-up square root of the count. At 200 by 100,
    // 10 cells give 2 * 4 = 8 columns and 2 rows, with cells of 21 by 46. For 50 cells, 16 columns
    // would be only 12 pixels apart, so the count falls back to 11 columns and 5 rows.
    const int b = int(std::ceil(std::sqrt(double(ColorCount))));
    if (h < w) {
        const int c = w / h;
        if (ColorCount > c) {
            columns_ = c * b;
            if (w / columns_ < FitCell)
                columns_ = w / FitCell;
            rows_ = ceilDiv(ColorCount, columns_);
        } else {
            columns_ = ColorCount;
            rows_ = 1;
        }
    } else {
        const int c = h / w;
        if (ColorCount > c) {
            rows_ = c * b;
            if (h / rows_ < FitCell)
                rows_ = h / FitCell;
            columns_ = ceilDiv(ColorCount, rows_);
        } else {
            rows_ = ColorCount;
            columns_ = 1;
        }
    }
    cellWidth_ = w / columns_ - Gap;
    cellHeight_ = h / rows_ - Gap;
}

QRect VQColorGrid::CellRect(int index) const
{
    if (columns_ <= 0)
        return QRect();
    // Cells before Pos get a negative j and land left of or above the control, where neither
    // painting nor a point inside the control meets them.
    const int j = index - Pos;
    int x, y;
    if (rows_ > 1) {
        x = (j % columns_) * (cellWidth_ + Gap) + 2;
        y = (j / columns_) * (cellHeight_ + Gap) + 2;
    } else {
        // A single row does not wrap; cells past the last column run on beyond the right edge.
        x = j * (cellWidth_ + Gap) + 2;
        y = 2;
    }
    return QRect(x, y, cellWidth_, cellHeight_);
}

void VQColorGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), gridFromColorRef(BackColor));
    if (ColorCount == 0) {
        colors_.clear();
        outlined_ = -1;
        return;
    }
    for (int i = 0; i < ColorCount; ++i)
        DrawSquare(painter, i);
}

// The outlined cell gets a 3-pixel frame, the others a 1-pixel one.
void VQColorGrid::DrawSquare(QPainter& painter, int index)
{
    const QRect cell = CellRect(index);
    if (!cell.intersects(rect()))
        return;
    const bool outlined = index == outlined_;
    // The larger inset makes up for the thicker pen: in a 14-pixel cell both frames end on the
    // same 12-pixel outer square.
    const int shrink = outlined ? 2 : 1;
    const QRect box(cell.left() + shrink, cell.top() + shrink, cell.width() - 2 * shrink, cell.height() - 2 * shrink);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter.setBrush(gridFromColorRef(GetCellColor(index)));
    if (outlined) {
        painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void VQColorGrid::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(this, event);
}

// Qt delivers moves only while a button is held unless mouse tracking is switched on for the
// widget.
void VQColorGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(this, event);
}
