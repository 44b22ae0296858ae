// The combo form: the shown region of the design four times, each slot in
// its own palette, with the slot's colour selector beneath it. A click on a
// slot makes it current; a middle click (or Shift + left) picks pool colours:
// the one colour under the mouse with the tool bar's "Block Colors" down,
// else every colour of the band dragged out. Stepping swaps each free slot's colour table; no pixel is touched.
#pragma once

#include "combo/ComboSheet.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;
class QToolButton;
class TColorSelector;
class TComboForms;

// The colours of one slot for the region's used colours, 36 shapes of
// 25 x 20 in two rows; a click marks or unmarks a shape as a run target.
class TComboSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int ShapeCount = 36;
    TComboSelector(TComboForms* form, int slot);
    QRect ShapeRect(int i) const;
    int ShapeAt(const QPoint& at) const;  // 0-based, -1 outside
    void ToggleShape(int number);  // 1-based, without the range test
    int MarkedCount() const;
    double Scale = 1;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TComboForms* form_;
    int slot_;
};

// One slot's picture, stretched to fit and keeping its aspect.
class TComboSlotView : public QWidget {
    Q_OBJECT
public:
    TComboSlotView(TComboForms* form, int slot);
    QRect ImageRect() const;
    QPoint BitmapPoint(const QPoint& at) const;  // unclipped

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TComboForms* form_;
    int slot_;
};

class TComboForms : public QWidget {
    Q_OBJECT
public:
    static constexpr int ReferenceWidth = 1280, ReferenceHeight = 1024;
    static constexpr int ViewWidth = 486, ViewHeight = 368;

    explicit TComboForms(QWidget* owner);

    // Sets the sheet up for the active design (its work area when there is
    // one); false, after the message, above 12 used colours.
    bool InitCombo();
    // The reserved block and the slot pictures from the slot palettes.
    void SetComboImage();
    // The run state from the pool and the current slot's marks.
    void PrepareRun();
    bool NextCombo();
    void CopySlotToPalette(int k);
    // The palette window changed design entry a.
    void PaletteChanged(int a);
    void SelectSlot(int k);
    void FixClick(int k);
    void ReleaseFixes();
    void ShowPageEdits(bool show);
    void PageEditEntered(int k);
    void ClearMarks();
    // Marks, in every slot, the shapes of the pool's colours.
    void MarkPoolShapes();
    void ShapeClicked(int k, int shape);
    // Pool picks on a slot: the colours of the bitmap rectangle join the pool
    // while it holds at most 12, or leave it with "Insert Color" down.
    void PickRect(const QRect& bitmapRect);
    // The close box's question; true on OK.
    bool FormCloseQuery();
    // The slot's picture takes its palette's colours; view and selector
    // repaint.
    void RefreshSlot(int k);
    void FitToScreen();
    std::vector<const TColorData*> PoolColours() const;

    TComboSheet Sheet;
    QRect ComboRegion;
    std::array<QImage, TComboSheet::SlotCount> SlotImages;  // 8-bit, the region's indices
    std::array<TComboSlotView*, TComboSheet::SlotCount> Views {};
    std::array<TComboSelector*, TComboSheet::SlotCount> SlotSelectors {};
    std::array<QToolButton*, TComboSheet::SlotCount> FixButtons {};
    std::array<QLineEdit*, TComboSheet::SlotCount> PageEdits {};
    // The band of a pool pick: its slot (-1 none) and corners in view points.
    int BandSlot = -1;
    QPoint BandFrom, BandTo;
    // Takes a band off the screen without picking.
    void EndBand();

    // What the tool bar lends the form.
    TColorSelector* Pool = nullptr;
    std::function<bool()> HueMode;  // the hue sub-mode is chosen
    std::function<bool()> RunActive;  // a run is under way
    std::function<bool()> BlockColors;  // a pick takes one colour, not a band
    std::function<bool()> InsertColor;  // picked colours leave the pool
    std::function<uint8_t()> Direction;  // the play bar's: 2 forward, 1 backward
    // After PrepareRun: true when a run can be stepped.
    std::function<void(bool)> OnPrepared;
    // The screen the layout scales to.
    std::function<QSize()> ScreenSize;
    // The tool palette's width, -1 without one; with one the form fills the
    // frame's client area beside it.
    std::function<int()> ToolPaletteWidth;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    std::function<void()> OnClosed;  // the form was closed by its close box

private:
    void recordLayout();
    QRect slotFrame(int k) const;
    struct LayoutRecord {
        QWidget* widget;
        QRect at;
    };
    std::vector<LayoutRecord> layout_;
    double scale_ = 1;
};
