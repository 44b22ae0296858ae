/*
 * Shows the chosen palette colours as a scrolling grid of squares and lets a mouse press remove
 * one. The choice itself lives in choice_; adding, deleting, clearing and loading change it there,
 * then refit the scroll bar and ask for a repaint. Painting and hit testing both derive a position
 * from the same cell sizes and scroll row, so a change to one must be matched in the other. With a
 * palette set, colours are looked up in it by code at each paint; without one, the copies held in
 * choice_ are used.
 */
#include "colour_controls/ColorSelector.h"

#include "colour/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

TColorSelector::TColorSelector(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background for an opaque widget, so paintEvent has to fill the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    resize(96, 96);
    UpdateScrollBar();
}

TColorSelector::~TColorSelector() = default;

// The pointer is kept and read at every paint, so the palette must stay valid until another one,
// or null, is set. The copies in choice_ are renewed here, so after a later null the squares still
// show the last palette's colours.
void TColorSelector::SetPalette(TPalette* palette)
{
    palette_ = palette;
    if (palette_) {
        for (int i = 0; i < choice_.Count; ++i)
            if (TColorData* item = choice_.GetItem(i))
                item->Assign(palette_->GetColorData(choice_.Codes[size_t(i)]));
    }
    UpdateScrollBar();
    Change();
}

void TColorSelector::AddColor(int p)
{
    if (!palette_ || !choice_.Add(*palette_, p))
        return;
    UpdateScrollBar();
    Repaint();
}

// With block set, adds the colours between the two picks and then index itself, in the direction
// of the pick: previous 3 and index 6 add 4, 5, 6, while 6 and 3 add 5, 4, 3. previous is left
// out, and a negative previous adds index alone.
void TColorSelector::AddPick(int previous, int index, bool block)
{
    if (block && previous >= 0 && previous != index) {
        const int step = index > previous ? 1 : -1;
        for (int k = previous + step; k != index; k += step)
            AddColor(k);
    }
    AddColor(index);
}

// p is a colour code, not a position in the grid; mousePressEvent translates the position first.
void TColorSelector::DeleteColor(int p)
{
    if (!choice_.Delete(p))
        return;
    UpdateScrollBar();
    Repaint();
}

void TColorSelector::Initial()
{
    choice_.Clear();
    UpdateScrollBar();
    Repaint();
}

void TColorSelector::Invalid() { Repaint(); }

// The bound is MaxCount and not Count, so slots past the chosen colours can be read too; outside
// the table the answer is 255.
int TColorSelector::GetCode(int i) const
{
    return i >= 0 && i < TChoiceColor::MaxCount ? choice_.Codes[size_t(i)] : 255;
}

int TColorSelector::GetNumber(int p) const
{
    return p >= 0 && p < TChoiceColor::MaxCount ? choice_.Numbers[size_t(p)] : 255;
}

// Keeps the low 8 bits of value and does not repaint; Invalid can be called for that.
void TColorSelector::SetCode(int i, int value)
{
    if (i >= 0 && i < TChoiceColor::MaxCount)
        choice_.Codes[size_t(i)] = uint8_t(value);
}

void TColorSelector::SetNumber(int p, int value)
{
    if (p >= 0 && p < TChoiceColor::MaxCount)
        choice_.Numbers[size_t(p)] = uint8_t(value);
}

bool TColorSelector::LoadFromFile(const QString& iniPath, const QString& section)
{
    const bool ok = choice_.LoadFromIni(iniPath, section);
    // Done whether or not loading succeeded, so the view matches whatever choice_ now holds.
    UpdateScrollBar();
    Repaint();
    return ok;
}

bool TColorSelector::SaveToFile(const QString& iniPath, const QString& section) const
{
    return choice_.SaveToIni(iniPath, section);
}

int TColorSelector::SquareFromPos(int x, int y) const
{
    if (x > width() - 1)
        x = width() - 16;
    if (x < 0)
        x = 0;
    y = std::clamp(y, 0, std::max(0, height() - 1));
    // The scroll position counts whole rows. With 4 columns, cells of 20 by 24 and scroll position
    // 2, the point (45, 30) is column 2, row 1 + 2, hence position 2 + 4 * 3 = 14.
    return x / CellWidth() + xSquares_ * (y / CellHeight() + ScrollPosition());
}

void TColorSelector::SetTab(int value)
{
    if (value < 1 || value > 6 || value == tab_)
        return;
    tab_ = value;
    Repaint();
}

void TColorSelector::SetXSquares(int value)
{
    // The lower limit of 1 matters because CellWidth and UpdateScrollBar divide by this value.
    if (value < 1 || value > 16 || value == xSquares_)
        return;
    xSquares_ = value;
    Repaint();
}

void TColorSelector::SetYSquares(int value)
{
    if (value < 1 || value > 16 || value == ySquares_)
        return;
    ySquares_ = value;
    Repaint();
}

void TColorSelector::Change()
{
    emit OnChange(this);
    Repaint();
}

// Cell sizes follow the current size, also while the control is hidden and
// its resize event is still pending.
int TColorSelector::CellWidth() const { return std::max(1, (width() - 16) / xSquares_); }
// The floor of 1 keeps SquareFromPos from dividing by zero in a very small control: height 3 with
// 4 rows would give 0.
int TColorSelector::CellHeight() const { return std::max(1, height() / ySquares_); }

void TColorSelector::UpdateScrollBar()
{
    scrollBar_->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
    scrollBar_->setPageStep(ySquares_);
    const int count = choice_.Count;
    // The last row that can be scrolled to the top. In a 4 by 4 grid, 16 colours give 15 / 4 - 4 +
    // 1 = 0 and 17 give 16 / 4 - 4 + 1 = 1. When the range shrinks, Qt pulls the scroll value back
    // into it.
    const int maximum = count < xSquares_ * ySquares_ ? 0 : (count - 1) / xSquares_ - ySquares_ + 1;
    scrollBar_->setRange(0, maximum);
}

void TColorSelector::Repaint()
{
    UpdateScrollBar();
    update();
}

int TColorSelector::ScrollPosition() const { return scrollBar_->value(); }

void TColorSelector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    const int cellWidth = CellWidth();
    const int cellHeight = CellHeight();
    const int w = cellWidth - 2 * tab_;
    const int h = cellHeight - 2 * tab_;
    const int first = xSquares_ * ScrollPosition();
    for (int row = 0; row < ySquares_; ++row) {
        for (int column = 0; column < xSquares_; ++column) {
            const int position = first + row * xSquares_ + column;
            const int x = column * cellWidth + tab_;
            const int y = row * cellHeight + tab_;
            if (position >= choice_.Count || position >= TChoiceColor::MaxCount) {
                painter.fillRect(x, y, w + 1, h + 1, Qt::white);
                continue;
            }
            const TColorData* colour = palette_ ? &palette_->GetColorData(choice_.Codes[size_t(position)])
                                                : choice_.GetItem(position);
            painter.setBrush(colour ? QColor(colour->Red, colour->Green, colour->Blue) : QColor(Qt::white));
            // A one-pixel pen draws one pixel more than the size given, so w - 1 covers w pixels:
            // a cell of 20 with tab_ 2 gets a 16-pixel square and a margin of 2 on each side.
            painter.drawRect(x, y, w - 1, h - 1);
        }
    }
}

void TColorSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScrollBar();
}

void TColorSelector::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    const int position = SquareFromPos(p.x(), p.y());
    // Removal happens on the press, so a slot on OnClick, sent at release, already sees the choice
    // without this colour.
    if (position >= 0 && position < choice_.Count)
        DeleteColor(choice_.Codes[size_t(position)]);
    // The constructor sets NoFocus, so this applies only if the policy is changed later.
    if (focusPolicy() & Qt::TabFocus)
        setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    event->accept();
}

void TColorSelector::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A click needs both the press and the release inside the control; dragging out before letting
    // go sends no OnClick.
    const bool clicked = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (clicked)
        emit OnClick(this);
}
