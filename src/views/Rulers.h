// A one-strip ruler: a horizontal or vertical graduated bar numbered in
// dots, inches or centimetres, scrolled and zoomed with a view beside it,
// with an inverting dotted position mark. Tick spacing, levels and labels
// are the canvas ruler's; the strip fills the control, with bevel lines
// along its long edges and ticks growing from the edge next to the view
// (the bottom of a horizontal ruler, the right of a vertical one).
//
// The mark is drawn by inverting pixels, so drawing it twice removes it;
// every setter that changes a value forgets the mark, because the repaint
// that follows wipes it. A zoom or DPI of 0 or less draws the bevels only.
#pragma once

#include "foundation/Vqutils.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <vector>

enum TROrientations { soRVert = 0, soRHori = 1, soBVert = 2 };

class TRuler : public QWidget {
    Q_OBJECT
public:
    explicit TRuler(QWidget* parent = nullptr);
    ~TRuler() override;

    // Nothing when equal (the zoom compared exactly); else store, forget
    // the mark and repaint in the next paint cycle.
    void SetStart(int value);
    void SetOrientations(TROrientations value);
    void SetDPI(int value);
    void SetZoom(double value);
    void SetUnit(TUnit value);
    bool GetVisible() const { return isVisible(); }
    void SetVisible(bool value);

    // Draws the strip into the control's buffer.
    void Paint();
    // Moves the position mark to bitmap coordinate p.
    void PositionBar(int p);

    // The control's pixels as last drawn, marks included.
    const QImage& pixels();
    // Where the labels were drawn at the last paint, in control pixels.
    const std::vector<QRect>& LabelRects() const { return labelRects_; }

    int FDPI = 160;
    TROrientations FOrientations = soRHori;
    int FStart = 0;
    TUnit FUnit = uDot;
    double FZoom = 1.0;
    bool bDraw = false;
    int Pos = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    void drawBevels();
    void drawTicks();
    void invertMark(int p);
    bool bufferCurrent() const;

    QImage image_;
    std::vector<QRect> labelRects_;
    bool stale_ = true;
};
