/*
 * Shows the entries of an attached TPalette as a scrollable grid and holds the chosen and the
 * cursor index. The palette stores the colours and counts; writes go through to it, then
 * ColorChange tells listeners and asks for a repaint. Without a palette, colour reads give 0 and
 * the entry setters do nothing. The scroll bar's value is the first shown row, from which
 * GetTopIndex, MouseCoord and SetChoiceIndex derive the visible indices, so a change of columns or
 * rows must be followed by UpdateScrollRange.
 */
#include "colour_controls/DIB256Palette.h"

#include "colour/Palette.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

TDIB256Palette::TDIB256Palette(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the background with this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(ySquares_);
    scrollBar_->setRange(0, 0);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    resize(100, 100);
    // A hidden widget gets its resize event only when shown, so the bar is placed by hand here.
    PlaceScrollBar();
}

TDIB256Palette::~TDIB256Palette() = default;

// ---- attaching and files ----

void TDIB256Palette::SetPalette(TPalette* palette)
{
    // Another palette (another design's) starts at its first entries: a
    // short one scrolled past its end would show only empty cells.
    const bool another = palette != palette_;
    palette_ = palette;
    if (palette_) {
        // Entries from the count up to 251 turn white, as does 255: with a count of 10 that is 10
        // to 251. Entries 252 to 254 are not written here.
        for (int i = palette_->GetColorCount(); i <= LastIndex; ++i)
            palette_->SetRGB(i, 255, 255, 255);
        palette_->SetRGB(255, 255, 255, 255);
    }
    UpdateScrollRange();
    if (another)
        scrollBar_->setValue(0);
    update();
    if (!palette_)
        return;
    ColorChange();
    emit OnCursorIndexChange(this);
    emit OnUseColorChange(this);
}

bool TDIB256Palette::LoadFromFile(const QString& path)
{
    if (!palette_)
        return false;
    const bool loaded = palette_->LoadFromFile(path);
    UpdateScrollRange();
    update();
    ColorChange();
    emit OnCursorIndexChange(this);
    emit OnUseColorChange(this);
    return loaded;
}

bool TDIB256Palette::SaveToFile(const QString& path) const
{
    return palette_ && palette_->SaveToFile(path);
}

// ---- colours ----

uint32_t TDIB256Palette::ColorRefOf(int index) const
{
    return palette_ ? palette_->GetColorRef(index) : 0;
}

uint32_t TDIB256Palette::GetForegroundRgb() const
{
    return palette_ ? palette_->GetColorData(choiceIndex_).GetRGBQuad() : 0;
}

uint32_t TDIB256Palette::GetBackgroundRgb() const
{
    return palette_ ? palette_->GetColorData(1).GetRGBQuad() : 0;
}

uint32_t TDIB256Palette::GetFGCOLORREF(int bitsPerPixel) const
{
    return bitsPerPixel == 8 ? 0x01000000u + choiceIndex_ : GetFGColor();
}

uint32_t TDIB256Palette::GetBGCOLORREF(int bitsPerPixel) const
{
    return bitsPerPixel == 8 ? 0x01000001u : GetBGColor();
}

int TDIB256Palette::GetUseColor() const { return palette_ ? palette_->GetUseColor() : 0; }

int TDIB256Palette::GetColorCount() const { return palette_ ? palette_->GetColorCount() : 0; }

// ---- choice, cursor and scrolling ----

int TDIB256Palette::GetTopIndex() const { return scrollBar_->value() * xSquares_ + FirstIndex; }

void TDIB256Palette::SetChoiceIndex(uint8_t p)
{
    if (!palette_ || p == choiceIndex_)
        return;
    previousChoice_ = choiceIndex_;
    if (p >= palette_->GetColorCount())
        palette_->SetColorCount(uint16_t(p + 1));
    choiceIndex_ = p;
    const int top = GetTopIndex();
    // A visible choice does not scroll. Otherwise its row goes near the middle: with 8 columns and
    // 6 rows, 100 gives 99 / 8 - 3 = 9, so the grid then starts at 9 * 8 + 2 = 74. Indices 0 and 1
    // lie before the first cell and bring the grid to row 0.
    if (p < top || p >= top + xSquares_ * ySquares_)
        ScrollToRow((p - 1) / xSquares_ - ySquares_ / 2);
    // Raised before the signal, so listeners find choice, count and UseColor already up to date.
    if (palette_->GetUseColor() < p)
        palette_->SetUseColor(p);
    emit OnChoiceIndexChange(this);
    update();
}

void TDIB256Palette::SetCursorIndex(uint8_t p)
{
    if (p == cursorIndex_)
        return;
    cursorIndex_ = p;
    emit OnCursorIndexChange(this);
}

void TDIB256Palette::SetUseColor(uint8_t value)
{
    // A UseColor of 0 is left alone here, while SetChoiceIndex writes to the palette directly and
    // can raise it from 0.
    if (!palette_ || palette_->GetUseColor() == 0)
        return;
    palette_->SetUseColor(value);
    emit OnUseColorChange(this);
}

// Rows and columns are held to the visible grid, so a point in the margin
// right of the last column or below the last row gives the nearest cell
// rather than one of another row.
int TDIB256Palette::MouseCoord(int x, int y) const
{
    if (x > width() - 1)
        x = width() - 16;
    // Comes second because width - 16 is negative in a widget narrower than 16 pixels.
    if (x < 0)
        x = 0;
    y = std::clamp(y, 0, std::max(0, height() - 1));
    const int column = std::min(x / CellWidth(), xSquares_ - 1);
    const int row = std::min(y / CellHeight(), ySquares_ - 1);
    // With 8 by 6 cells in 100 by 100 pixels, a cell is 10 by 16. Point (84, 99) gives column 8
    // and row 6, held to 7 and 5, so 5 * 8 + 7 + 2 = 49 when unscrolled. Scrolled to row 26 the
    // same cell would be 257, hence the limit at 251.
    return std::min(row * xSquares_ + column + GetTopIndex(), LastIndex);
}

void TDIB256Palette::SetPosition(int delta)
{
    ScrollToRow(scrollBar_->value() + delta);
    update();
}

void TDIB256Palette::ScrollToRow(int row)
{
    scrollBar_->setValue(std::clamp(row, 0, ScrollMaximum()));
}

int TDIB256Palette::ScrollMaximum() const { return scrollBar_->maximum(); }

// ---- entry setters ----

void TDIB256Palette::EntryWritten(uint8_t index)
{
    // Listeners are told before the count grows, so in OnColorChange they still see the old count.
    ColorChange();
    if (palette_ && index >= palette_->GetColorCount())
        palette_->SetColorCount(uint16_t(palette_->GetColorCount() + 1));
}

// The six colour-book setters differ only in the TPalette method they pass as a member pointer;
// the null check and the notification are shared here.
void TDIB256Palette::SetBookEntry(BookEntrySetter set, uint8_t index, uint16_t page, uint8_t number,
    uint8_t red, uint8_t green, uint8_t blue)
{
    if (!palette_)
        return;
    (palette_->*set)(index, page, number, red, green, blue);
    EntryWritten(index);
}

void TDIB256Palette::SetNormal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (!palette_)
        return;
    palette_->SetRGB(index, red, green, blue);
    EntryWritten(index);
}

void TDIB256Palette::SetPrinterColor(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetPrinterColor, index, page, number, red, green, blue);
}

void TDIB256Palette::SetPantone1000(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetPantone1000, index, page, number, red, green, blue);
}

void TDIB256Palette::SetPantoneDezudez(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetPantoneDezudez, index, page, number, red, green, blue);
}

void TDIB256Palette::SetVQStandardColor(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetVQStandardColor, index, page, number, red, green, blue);
}

void TDIB256Palette::SetVQDezudezColor(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetVQDezudezColor, index, page, number, red, green, blue);
}

void TDIB256Palette::SetPantoneColor(
    uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    SetBookEntry(&TPalette::SetPantoneColor, index, page, number, red, green, blue);
}

void TDIB256Palette::SetUserColor(uint8_t index, uint16_t unused, uint16_t page, uint8_t number, uint8_t red,
    uint8_t green, uint8_t blue, const QString* fileName, const QString* colorName, const QString* unused2,
    const QString* unused3)
{
    if (!palette_)
        return;
    palette_->SetUserColor(index, unused, page, number, red, green, blue, fileName, colorName, unused2, unused3);
    EntryWritten(index);
}

void TDIB256Palette::SetUserColor(uint8_t index, const TColorData& color)
{
    if (!palette_)
        return;
    palette_->SetUserColor(index, color);
    EntryWritten(index);
}

void TDIB256Palette::SetPantoneColor2(uint8_t index, const TColorData& color)
{
    if (!palette_)
        return;
    palette_->SetPantoneColor2(index, color);
    EntryWritten(index);
}

void TDIB256Palette::Copy(uint8_t index, const TColorData& color)
{
    if (!palette_)
        return;
    palette_->AssignColor(index, color);
    ColorChange();
    // Unlike EntryWritten this jumps straight past the index: a count of 10 becomes 21 after a
    // copy to 20, where EntryWritten would make it 11.
    if (index >= palette_->GetColorCount())
        palette_->SetColorCount(uint16_t(index + 1));
}

void TDIB256Palette::LeaveUseColorOnly()
{
    if (!palette_)
        return;
    const int useColor = palette_->GetUseColor();
    for (int i = useColor + 1; i <= LastIndex; ++i)
        SetNormal(uint8_t(i), 255, 255, 255);
    // Comes after the loop because each SetNormal may grow the count. With a UseColor of 5,
    // entries 6 to 251 are white and the count ends at 6.
    palette_->SetColorCount(uint16_t(useColor + 1));
    update();
}

void TDIB256Palette::ClearAll()
{
    if (!palette_)
        return;
    for (int i = 0; i <= LastIndex; ++i)
        SetNormal(uint8_t(i), 255, 255, 255);
    update();
}

// ---- appearance and geometry ----

void TDIB256Palette::SetTab(int value)
{
    if (value < 1 || value > 6 || value == tab_)
        return;
    tab_ = value;
    update();
}

void TDIB256Palette::SetNumXSquares(int value)
{
    // The lower limit matters most: xSquares_ divides in CellWidth, ColorRect, SetChoiceIndex and
    // UpdateScrollRange, so 0 must not get in.
    if (value < 1 || value > 16 || value == xSquares_)
        return;
    xSquares_ = value;
    UpdateScrollRange();
    update();
}

void TDIB256Palette::SetNumYSquares(int value)
{
    if (value < 1 || value > 16 || value == ySquares_)
        return;
    ySquares_ = value;
    UpdateScrollRange();
    update();
}

// Cell sizes follow the current size, also while the control is hidden and
// its resize event is still pending.
int TDIB256Palette::CellWidth() const { return std::max(1, (width() - 16) / xSquares_); }

int TDIB256Palette::CellHeight() const { return std::max(1, (height() - 4) / ySquares_); }

QRect TDIB256Palette::ColorRect(int k) const
{
    const int cellWidth = CellWidth();
    const int cellHeight = CellHeight();
    // At 100 by 100 pixels with 8 by 6 cells and tab_ 2, cell 9 is column 1, row 1: left 10 + 4 =
    // 14, top 16 + 4 = 20, size 6 by 12.
    return QRect((k % xSquares_) * cellWidth + 2 + tab_, (k / xSquares_) * cellHeight + 2 + tab_,
        cellWidth - 2 * tab_, cellHeight - 2 * tab_);
}

void TDIB256Palette::PlaceScrollBar()
{
    scrollBar_->setGeometry(width() - ScrollBarWidth, 0, ScrollBarWidth, height());
}

// Rows of the indices 2 to 251, less the rows shown at once.
void TDIB256Palette::UpdateScrollRange()
{
    PlaceScrollBar();
    // Rows are rounded up: 250 cells in 8 columns are 31 full rows and one of 2, so 32 - 6 leaves
    // a maximum of 26. With 16 by 16 cells everything fits and it is 0.
    int maximum = ShownCount / xSquares_ - ySquares_;
    if (ShownCount % xSquares_ != 0)
        ++maximum;
    scrollBar_->setRange(0, std::max(0, maximum));
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(ySquares_);
}

void TDIB256Palette::ColorChange()
{
    emit OnColorChange(this);
    update();
}

void TDIB256Palette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceScrollBar();
}

void TDIB256Palette::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        update();
}
