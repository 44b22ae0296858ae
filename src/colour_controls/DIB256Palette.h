// The palette grid: a scrollable grid of colour cells, one per palette index
// from 2 to 251, over a TPalette it does not own. Clicking a cell chooses the
// current (foreground) colour; entry 1 is the background colour.
//
// TopIndex, the index shown in the first cell, is always the scroll
// position x XSquares + 2. Choosing an index at or above the palette's
// ColorCount grows the count so the chosen entry always counts as in use.
//
// The control is split by concern: attaching, colours and the choice rules
// here and in DIB256Palette.cpp, painting in DIB256PalettePaint.cpp, mouse and
// keyboard in DIB256PaletteInput.cpp.
#pragma once

// The event types are complete here so that handlers can connect to the
// input signals without further includes.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>

class QPainter;
class QScrollBar;
class TColorData;
class TPalette;

class TDIB256Palette : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ClickEnablesColor READ GetClickEnablesColor WRITE SetClickEnablesColor)
    Q_PROPERTY(bool UseSelectionColor READ GetUseSelectionColor WRITE SetUseSelectionColor)
    Q_PROPERTY(int Tab READ GetTab WRITE SetTab)
    Q_PROPERTY(int XSquares READ GetXSquares WRITE SetNumXSquares)
    Q_PROPERTY(int YSquares READ GetYSquares WRITE SetNumYSquares)
    Q_PROPERTY(int SelectionWidth READ GetSelectionWidth WRITE SetSelectionWidth)
    Q_PROPERTY(uint DiagonalColor READ GetDiagonalColor WRITE SetDiagonalColor)
    Q_PROPERTY(uint DiagonalBorderColor READ GetDiagonalBorderColor WRITE SetDiagonalBorderColor)
    Q_PROPERTY(uint SelectionColor READ GetSelectionColor WRITE SetSelectionColor)

public:
    static constexpr int ScrollBarWidth = 15;
    static constexpr int FirstIndex = 2;
    // The last index a click can choose; entries 252-254 lie outside the grid.
    static constexpr int LastIndex = 251;
    static constexpr int ShownCount = LastIndex - FirstIndex + 1;
    static constexpr uint32_t White = 0xFFFFFF;
    static constexpr uint32_t Silver = 0xC0C0C0;

    explicit TDIB256Palette(QWidget* parent = nullptr);
    ~TDIB256Palette() override;

    // Attaching and files.
    void SetPalette(TPalette* palette);
    TPalette* GetPalette() const { return palette_; }
    // Loads into the attached palette; false without one or when the file
    // cannot be opened. With a palette the grid refreshes and notifies
    // whether or not the file was read.
    bool LoadFromFile(const QString& path);
    // TPalette::SaveToFile of the attached palette; false without one.
    bool SaveToFile(const QString& path) const;

    // Colours: foreground = ChoiceIndex, background = entry 1, cursor =
    // CursorIndex. COLORREF values hold red in the low byte; without a
    // palette every colour reads 0.
    uint32_t GetFGColor() const { return ColorRefOf(choiceIndex_); }
    uint32_t GetBGColor() const { return ColorRefOf(1); }
    uint32_t GetCursorColor() const { return ColorRefOf(cursorIndex_); }
    // The entry's four colour bytes as one value (0x00RRGGBB).
    uint32_t GetForegroundRgb() const;
    uint32_t GetBackgroundRgb() const;
    // PALETTEINDEX form (0x01000000 + index) for 8 bits per pixel, else the
    // entry's COLORREF.
    uint32_t GetFGCOLORREF(int bitsPerPixel) const;
    uint32_t GetBGCOLORREF(int bitsPerPixel) const;
    int GetUseColor() const;
    int GetColorCount() const;

    // Choice and cursor.
    int GetChoiceIndex() const { return choiceIndex_; }
    int GetPreviousChoice() const { return previousChoice_; }
    int GetCursorIndex() const { return cursorIndex_; }
    int GetTopIndex() const;
    void SetChoiceIndex(uint8_t p);
    void SetCursorIndex(uint8_t p);
    void SetUseColor(uint8_t value);
    // The palette index under a client point, at most LastIndex.
    int MouseCoord(int x, int y) const;
    // Scrolls by delta rows.
    void SetPosition(int delta);

    // Entry setters: write entry index, ColorChange, and grow ColorCount by
    // one when index is not below it.
    void SetNormal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
    void SetPrinterColor(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantone1000(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneDezudez(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQStandardColor(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQDezudezColor(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneColor(uint8_t index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetUserColor(uint8_t index, uint16_t unused, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
        uint8_t blue, const QString* fileName, const QString* colorName, const QString* unused2 = nullptr,
        const QString* unused3 = nullptr);
    void SetUserColor(uint8_t index, const TColorData& color);
    void SetPantoneColor2(uint8_t index, const TColorData& color);
    // Copies color into the entry; ColorCount becomes at least index + 1.
    void Copy(uint8_t index, const TColorData& color);
    void SetColor(uint8_t index) { SetNormal(index, 100, 0, 0); }
    void LeaveUseColorOnly();
    void ClearAll();

    // Appearance.
    bool GetClickEnablesColor() const { return clickEnablesColor_; }
    void SetClickEnablesColor(bool value) { clickEnablesColor_ = value; }
    bool GetUseSelectionColor() const { return useSelectionColor_; }
    void SetUseSelectionColor(bool value) { useSelectionColor_ = value; }
    int GetTab() const { return tab_; }
    void SetTab(int value);
    int GetXSquares() const { return xSquares_; }
    void SetNumXSquares(int value);
    int GetYSquares() const { return ySquares_; }
    void SetNumYSquares(int value);
    int GetSelectionWidth() const { return selectionWidth_; }
    void SetSelectionWidth(int value) { selectionWidth_ = value; }
    uint32_t GetDiagonalColor() const { return diagonalColor_; }
    void SetDiagonalColor(uint32_t colorRef) { diagonalColor_ = colorRef; }
    uint32_t GetDiagonalBorderColor() const { return diagonalBorderColor_; }
    void SetDiagonalBorderColor(uint32_t colorRef) { diagonalBorderColor_ = colorRef; }
    uint32_t GetSelectionColor() const { return selectionColor_; }
    void SetSelectionColor(uint32_t colorRef) { selectionColor_ = colorRef; }

    // Geometry, at least one pixel so the hit test never divides by zero.
    int CellWidth() const;
    int CellHeight() const;
    // The colour rectangle of visible cell k (row k / XSquares, column
    // k % XSquares).
    QRect ColorRect(int k) const;
    int ScrollMaximum() const;
    QScrollBar* ScrollBar() const { return scrollBar_; }

    // The change notification: OnColorChange, then a repaint.
    virtual void ColorChange();

signals:
    void OnChoiceIndexChange(TDIB256Palette* sender);
    void OnColorChange(TDIB256Palette* sender);
    void OnCursorIndexChange(TDIB256Palette* sender);
    void OnUseColorChange(TDIB256Palette* sender);
    // The ordinary input events; a mouse-down arrives after a left press has
    // chosen the cell under the pointer.
    void OnClick(TDIB256Palette* sender);
    void OnDblClick(TDIB256Palette* sender);
    void OnMouseDown(TDIB256Palette* sender, QMouseEvent* event);
    void OnMouseMove(TDIB256Palette* sender, QMouseEvent* event);
    void OnMouseUp(TDIB256Palette* sender, QMouseEvent* event);
    // A handler that accepts the event keeps it from the parent.
    void OnMouseWheel(TDIB256Palette* sender, QWheelEvent* event);
    void OnKeyDown(TDIB256Palette* sender, QKeyEvent* event);
    void OnKeyPress(TDIB256Palette* sender, QKeyEvent* event);
    void OnKeyUp(TDIB256Palette* sender, QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    uint32_t ColorRefOf(int index) const;
    void EntryWritten(uint8_t index);
    using BookEntrySetter = void (TPalette::*)(int, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t);
    void SetBookEntry(BookEntrySetter set, uint8_t index, uint16_t page, uint8_t number, uint8_t red,
        uint8_t green, uint8_t blue);
    void PlaceScrollBar();
    void UpdateScrollRange();
    void ScrollToRow(int row);
    void PaintCell(QPainter& painter, int k) const;
    void PaintChosenCell(QPainter& painter, const QRect& r, const TColorData& entry) const;
    void HandlePress(QMouseEvent* event);

    QScrollBar* scrollBar_ = nullptr;
    TPalette* palette_ = nullptr;
    uint8_t choiceIndex_ = 1;
    uint8_t previousChoice_ = 1;
    uint8_t cursorIndex_ = 1;
    bool clickEnablesColor_ = false;
    bool useSelectionColor_ = false;
    int tab_ = 2;
    int xSquares_ = 8;
    int ySquares_ = 6;
    int selectionWidth_ = 1;
    uint32_t diagonalColor_ = 0xEAEAEA;
    uint32_t diagonalBorderColor_ = 0xDCDCDC;
    uint32_t selectionColor_ = 0x0000FF;
    bool leftPressed_ = false;
};
