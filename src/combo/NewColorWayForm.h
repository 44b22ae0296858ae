// The colour-way editor: the design (or its work area) shown through a
// working palette, the chips of its used colours, and the strip of kept
// colour ways. Recolouring changes palette entries only, never a pixel.
#pragma once

#include "combo/ColorWayBook.h"
#include "combo/ColorWayRun.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class TColorSelector;
class TChipBox;
class TColorWayView;
class TWayStrip;

class TNewColorWayForm : public QWidget {
    Q_OBJECT
public:
    explicit TNewColorWayForm(QWidget* owner);
    ~TNewColorWayForm() override;

    // The working state from the active design; false without an 8-bit one.
    bool InitColorWay();
    // The view and chips follow WorkPalette.
    void ApplyWorkPalette();
    // Target marks: index's chip marked (add) or unmarked.
    void MarkChip(int index, bool highlight, bool add);
    void MarkAllChips(bool on);
    // Marks exactly the chips whose colours are in the pool.
    void MarkPoolChips();
    // Pool picks on the view: the colours of the bitmap rectangle join the
    // pool, or leave it with "Insert Color" down.
    void PickRect(const QRect& bitmapRect);
    // The close box's question, asked only while ways are unsaved; true on
    // OK or when nothing would be lost.
    bool FormCloseQuery();
    // Whether the ways differ from those last saved or read (none at start).
    bool WaysUnsaved() const;
    // Keeps the working colouring as a way ("Select", double click).
    void PopupSelectClick();
    void LoadWay(int i);
    void PopupReFreshClick();
    // The run: targets in chip order, the pool from the selector.
    bool StartAutoColorWays(int poolCount);
    void NextAutoColorWay(uint8_t direction);
    std::vector<int> Targets() const;

    TMessageCode SaveToFile(const QString& path, uint8_t storage);
    TMessageCode ReadColorWays(const QString& path);

    TColorWayBook Book;
    QImage WorkImage;  // 8-bit, the design's indices
    std::vector<bool> TargetMarks;  // by chip
    int HighlightedChip = -1;
    int TargetCount = 0;
    int SelectedWay = -1;
    std::vector<bool> SelectedTiles;
    TColorWayRun Run;
    bool Initialised = false;
    QString FileName;

    TColorSelector* Selector = nullptr;  // the tool bar's pool
    std::function<bool()> RunActive;  // the tool bar's "Exit" is enabled
    std::function<bool()> BlockColors;  // a pick takes one colour, not a band
    std::function<bool()> InsertColor;  // picked colours leave the pool
    std::function<void()> OnClosed;  // the close box was answered OK
    TColorWayView* View = nullptr;
    TChipBox* Chips = nullptr;
    TWayStrip* Strip = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showWorkPalette();
    // The colours of every way, in order: what a save keeps of them.
    QByteArray waysFingerprint() const;

    QByteArray savedWays_;
};

// The design through the working palette: left click picks the entry, a
// middle click ("Block Colors" down) or a middle drag picks pool colours,
// double click keeps a way.
class TColorWayView : public QWidget {
    Q_OBJECT
public:
    explicit TColorWayView(TNewColorWayForm* editor);
    QPoint BitmapPoint(const QPoint& at) const;
    QRect ImageRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TNewColorWayForm* editor_;
    // The band of a pool pick, in view points, while the middle button drags.
    bool banding_ = false;
    QPoint bandFrom_, bandTo_;
};

// The chips of the used colours, 22 a row: left click picks, middle click
// marks or unmarks a target.
class TChipBox : public QWidget {
    Q_OBJECT
public:
    explicit TChipBox(TNewColorWayForm* editor);
    static QRect ChipRect(int k, int columns);
    int Columns() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TNewColorWayForm* editor_;
};

// The numbered way tiles: a click selects, a double click loads the way.
class TWayStrip : public QWidget {
    Q_OBJECT
public:
    explicit TWayStrip(TNewColorWayForm* editor);
    QRect TileRect(int t) const;
    int TileAt(const QPoint& at) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TNewColorWayForm* editor_;
};
