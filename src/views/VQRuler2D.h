// The two-axis ruler around a document's image view: a horizontal and a
// vertical graduated strip numbered in dots, inches or centimetres of the
// design, scrolled and zoomed with the view, with inverting dotted marks at
// the pointer position.
//
// Every setter that changes a value repaints at once and forgets the marks
// (the repaint wiped them); drawing the same marks twice restores the
// pixels, which is how PositionBar moves them.
#pragma once

#include "foundation/Vqutils.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

// Tick spacing of one paint: Step screen pixels and Value base units (an
// inch, a centimetre or a hundred dots) between neighbouring ticks.
struct TRulerScale {
    long double Step = 0;
    long double Value = 0;
    int Divisions = 10;  // M: ticks per labelled tick
    int Divisor = 4;  // Z: tick lengths are multiples of Thick / Z
};

// One tick: its number and its distance from the strip's origin in pixels.
struct TRulerTick {
    int64_t Number = 0;
    long double Offset = 0;
};

class VQRuler2D : public QWidget {
    Q_OBJECT
public:
    // DPI a design may have; others (0 has no scale) are refused.
    static constexpr int MinDPI = 1;
    static constexpr int MaxDPI = 65535;

    explicit VQRuler2D(QWidget* parent = nullptr);
    ~VQRuler2D() override;

    void SetDPI(int value);
    void SetCoordinateSystem(TCoordinateSystem value);
    void SetStartX(int value);
    void SetStartY(int value);
    void SetThick(int value);
    void SetUnit(TUnit value);
    void SetZoom(double value);
    void SetDegree(bool value);

    // Draws both strips completely into the control.
    void Paint();
    // Setters called between BeginUpdate and the matching EndUpdate repaint
    // once, at EndUpdate, if any of them changed a value.
    void BeginUpdate();
    void EndUpdate();
    // Moves the position marks to bitmap point p.
    void PositionBar(const QPoint& p);

    // The parts of a paint, for any unit, DPI and zoom. Ticks stay at least
    // a screen pixel apart, so a strip never draws more ticks than pixels.
    static TRulerScale ScaleFor(TUnit unit, int dpi, double zoom);
    // The ticks of a strip whose origin shows bitmap coordinate start, in
    // order, while their offset stays below limit.
    static std::vector<TRulerTick> TicksFor(const TRulerScale& scale, int start, double zoom, long double limit);
    // 0 the longest tick, 1 and 2 shorter, 3 the shortest.
    static int TickLevel(TUnit unit, int64_t number);
    // The label of a tick, or an empty text for a tick without one.
    static QString TickLabel(TUnit unit, const TRulerScale& scale, int64_t number);

    // The control's pixels as last drawn.
    const QImage& pixels() const { return image_; }

    int DPI = 160;
    TCoordinateSystem CoordinateSystem = csTopLeft;
    int StartX = 0;
    int StartY = 0;
    int Thick = 24;
    TUnit AUnit = uDot;
    double Zoom = 1.0;
    bool Degree = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void repaintNow();
    void drawStrip(QPainter& painter, bool horizontal, const TRulerScale& scale);
    void drawMarks(const QPoint& p);
    void invertLine(QPoint from, QPoint to);
    QImage& image();

    void clearDrawn(QRgb face);

    QPoint lastMark_;
    bool markShown_ = false;
    int updateDepth_ = 0;
    bool paintHeld_ = false;
    QImage image_;
    // What the last paint and the marks may have drawn on; every other
    // pixel holds drawnOn_'s button face (none while it is 0).
    std::vector<QRect> drawn_;
    QRgb drawnOn_ = 0;
};

// The ruler's repaints held for a scope: one repaint when it ends.
class TRulerUpdate {
public:
    explicit TRulerUpdate(VQRuler2D* ruler) : ruler_(ruler)
    {
        if (ruler_)
            ruler_->BeginUpdate();
    }
    ~TRulerUpdate()
    {
        if (ruler_)
            ruler_->EndUpdate();
    }
    TRulerUpdate(const TRulerUpdate&) = delete;
    TRulerUpdate& operator=(const TRulerUpdate&) = delete;

private:
    VQRuler2D* ruler_;
};
